/*
 * Reads test input files by path or by name under the fixture and test data directories, and ends
 * the run with qFatal when one cannot be opened.
 */
#include "tests/support/Fixtures.h"

#include "core/WebRetrieval.h"

#include <QFile>
#include <QtGlobal>

namespace kapparo::test {

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray fixtureBytes(const QString &name) {
    // The macro must expand to a string literal, because it is joined to "/" at compile time.
    return readFile(QStringLiteral(KAPPARO_FIXTURES_DIR "/") + name);
}

QString realFile(const QString &name) {
    const QByteArray bytes = fixtureBytes(name);
    // The test is only whether "utf8" appears anywhere in the name, case-sensitively.
    return name.contains(u"utf8") ? QString::fromUtf8(bytes) : decodeShiftJis(bytes);
}

QByteArray testData(const QString &name) {
    return readFile(QStringLiteral(KAPPARO_TEST_DATA_DIR "/") + name);
}

} // namespace kapparo::test
