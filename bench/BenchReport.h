#pragma once
// One line per measured figure, as a row of the table that tools/bench gathers from every
// benchmark: "| figure | target | measured |". Benchmarks may print more around it.

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <ctime>

namespace kapparo::bench {

inline void reportFigure(const QString &figure, const QString &target, const QString &measured) {
    std::printf("| %s | %s | %s |\n", qPrintable(figure), qPrintable(target), qPrintable(measured));
    std::fflush(stdout);
}

// This process's CPU time so far, in milliseconds.
inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// This process's resident memory in MB, -1 when it cannot be read.
inline double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// A "Field:  N kB" line of /proc/<pid>/<file> (status, smaps_rollup), in kB; 0 when it cannot be
// read.
inline qint64 procFieldKb(qint64 pid, const char *file, const char *field) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression re(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                QRegularExpression::MultilineOption);
    const auto match = re.match(QString::fromLatin1(f.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

} // namespace kapparo::bench
