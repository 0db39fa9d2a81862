/*
 * Reads the outage service's reply into 26 schedule texts and an update time, and maps group
 * labels such as "3B" to their index in those texts; parseOutageReply fills the table that
 * groupIDout's numbers later index.
 */
#include "outage/OutageQuery.h"

#include "core/Extraction.h"
#include "core/Text.h"

namespace kapparo {

QStringList unknownOutageTexts() {
    // Group n sits at index n, so the list has 26 entries with index 0 for no group.
    QStringList texts(kOutageGroupCount + 1, QStringLiteral("不明"));
    texts[0] = QStringLiteral("なし");
    return texts;
}

OutageResult parseOutageReply(const QString &reply) {
    OutageResult result{unknownOutageTexts()};
    if (reply.isEmpty())
        return result;

    const QString stamp = StandardExtraction(reply, QStringLiteral("PowerCutTimeData"));
    if (!stamp.isEmpty())
        result.lastUpdate = leadingNumber(stamp) + kSeconds1904To1970 + kJapanOffsetSeconds;

    for (int n = 1; n <= kOutageGroupCount; ++n) {
        const QString marker = QStringLiteral("<GroupID>%1</GroupID>").arg(n);
        const qsizetype at = reply.indexOf(marker);
        if (at < 0) {
            // Groups from this one on keep "不明"; groups before it keep what they read.
            result.missingGroup = n;
            break;
        }
        QString text = StandardExtractionEXTENDED(reply, int(at) + 1, QStringLiteral("<All>"),
                                                  QStringLiteral("</All>"));
        // Removing every "-" means a schedule made only of dashes reads as "なし".
        text.remove(u'-');
        result.texts[n] = text.isEmpty() ? QStringLiteral("なし") : text;
    }
    return result;
}

int groupIDout(const QString &label) {
    const QList<uint> chars = label.toUcs4();
    if (chars.size() < 2 || label == u"なし")
        return 0;
    int letter = 0;
    switch (chars[1]) {
    case 'A':
        letter = 1;
        break;
    case 'B':
        letter = 2;
        break;
    case 'C':
        letter = 3;
        break;
    case 'D':
        letter = 4;
        break;
    case 'E':
        letter = 5;
        break;
    }
    const int digit = chars[0] >= '0' && chars[0] <= '9' ? int(chars[0] - '0') : 0;
    // For example "4D" gives (4-1)*5+4 = 19.
    return (digit - 1) * 5 + letter;
}

} // namespace kapparo
