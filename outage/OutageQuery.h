#pragma once

#include <QString>
#include <QStringList>

namespace kapparo {

inline constexpr int kOutageGroupCount = 25; // groups 1..25; entry 0 stands for no group

// Shown once per query, at the first group whose marker the reply lacks.
inline const QString kOutageErrorMessage = QStringLiteral("停電情報の取得エラーが生じました。");

// Seconds from 1904-01-01 00:00 to 1970-01-01 00:00, and from UTC to Japan's clock.
inline constexpr double kSeconds1904To1970 = 2082844800.0;
inline constexpr double kJapanOffsetSeconds = 32400.0;

struct OutageResult {
    QStringList texts;     // 26 schedule texts indexed by group number
    double lastUpdate = 0; // seconds since 1904-01-01 on Japan's clock, zone-less; 0 unknown
    int missingGroup = 0;  // first group whose marker is absent (the query stopped there), or 0
};

// What a query holds before it has read anything: "なし" for group 0, "不明" for 1..25.
QStringList unknownOutageTexts();

// Reads the service's reply: the update time from "PowerCutTimeData" and, for groups 1..25 in
// order, the text of the first "<All>" element at or after the group's marker, without any "-".
// Stops at the first missing marker. An empty reply gives unknown texts and no missing group.
OutageResult parseOutageReply(const QString &reply);

// The number of a group label: "1A" 1 ... "5E" 25; "なし" and labels shorter than two
// characters 0. Only the first two characters count, so odd labels give odd numbers ("2F" 5,
// "XA" -4).
int groupIDout(const QString &label);

} // namespace kapparo
