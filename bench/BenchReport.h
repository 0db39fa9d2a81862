#pragma once
// One line per measured figure, as a row of the table that tools/bench gathers from every
// benchmark: "| figure | target | measured |". Benchmarks may print more around it.

#include <QString>

#include <cstdio>

namespace kapparo::bench {

inline void reportFigure(const QString &figure, const QString &target, const QString &measured) {
    std::printf("| %s | %s | %s |\n", qPrintable(figure), qPrintable(target), qPrintable(measured));
    std::fflush(stdout);
}

} // namespace kapparo::bench
