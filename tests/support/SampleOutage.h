#pragma once

#include <QByteArray>

namespace kapparo::test {

// A reply of the outage lookup service for all 25 groups, in UTF-8, updated at the given Unix
// time: schedule texts such as "グループ1-A 9時20分～13時00分", and "-" for the groups that
// have no outage planned (3-E, 4-D, 5-C and 5-E).
QByteArray sampleOutageReply(qint64 unixSeconds);

} // namespace kapparo::test
