#pragma once

#include <QByteArray>
#include <QString>

namespace kapparo::test {

// The bytes of a file the tests need; a file that cannot be read ends the test run.
QByteArray readFile(const QString &path);

// A real demand file of tests/fixtures, as bytes.
QByteArray fixtureBytes(const QString &name);

// A real demand file of tests/fixtures as the refresh gets it: the collector's UTF-8 copies
// (named "utf8") read as UTF-8, every other file decoded from Shift_JIS; line ends as stored.
QString realFile(const QString &name);

// A file of tests/data, as bytes.
QByteArray testData(const QString &name);

} // namespace kapparo::test
