/*
 * Builds a fixed XML reply for the outage lookup: a header carrying the given stamp, then one
 * group element for each of the 25 groups, numbered 1 to 5 and lettered A to E. A group whose
 * label is in the idle list gets "-" as its schedule. Every other group gets "グループN-L" followed by
 * the time slot of its number. The reply is assembled as one string and encoded to UTF-8 only at
 * the end.
 */
#include "tests/support/SampleOutage.h"

#include <QStringList>

namespace kapparo::test {

QByteArray sampleOutageReply(qint64 unixSeconds) {
    // Each group number shares one slot of the day.
    static const char16_t *const times[5] = {
        u"6時20分～10時00分",  u"9時20分～13時00分",  u"12時20分～16時00分",
        u"13時50分～17時30分", u"15時20分～19時00分",
    };
    // Labels are compared as built below, the number followed by the letter, so "3E" matches group
    // 3-E.
    static const QStringList idle = {QStringLiteral("3E"), QStringLiteral("4D"),
                                     QStringLiteral("5C"), QStringLiteral("5E")};

    // %1 takes the stamp as a plain integer, with no date formatting.
    QString reply = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<PowerCutTime>\n"
                                   "<PowerCutTimeData>%1</PowerCutTimeData>\n"
                                   "<Groups>\n")
                        .arg(unixSeconds);
    // Runs across both loops, so the id follows the order 1A=1, 1B=2, …, 1E=5, 2A=6, up to 5E=25.
    int id = 0;
    for (int number = 1; number <= 5; ++number) {
        for (char16_t letter = u'A'; letter <= u'E'; ++letter) {
            ++id;
            const QString label = QString::number(number) + QChar(letter);
            QString schedule;
            if (idle.contains(label)) {
                schedule = QStringLiteral("-");
            } else {
                // The slot is indexed by number − 1, because numbers start at 1. For example, 2
                // and C give "グループ2-C 9時20分～13時00分".
                schedule = QStringLiteral("グループ%1-%2 ").arg(number).arg(QChar(letter)) +
                           QString::fromUtf16(times[number - 1]);
            }
            // The two-argument arg fills %2 and %3 in a single pass, so a "%" inside the schedule
            // text is never substituted again.
            reply += QStringLiteral("<Group><GroupID>%1</GroupID><Name>%2</Name>"
                                    "<All>%3</All></Group>\n")
                         .arg(id)
                         .arg(label, schedule);
        }
    }
    reply += QStringLiteral("</Groups>\n</PowerCutTime>\n");
    return reply.toUtf8();
}

} // namespace kapparo::test
