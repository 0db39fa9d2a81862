/*
 * Turns one decoded demand reply into a DemandReading and answers the refresh's questions about
 * it. readDemandText parses with parseAnyDemand, then marks the reading Fatal, or Read when the
 * layout is known and isWholeDemandFile holds, or leaves it Failed; only a Read reading gets its
 * outlook. Just after midnight, wantsPreviousDay asks for the previous day's file as well, and
 * preferredReading picks between the two readings. fileDay and outlookForDay then move the chosen
 * file's outlook onto Japan's day, and companyMessage joins the 2011 message with the stamp note.
 */
#include "demand/DemandReading.h"

#include "demand/TodayDemandParser.h"

#include <algorithm>

namespace kapparo {

namespace {

// Only a Read reading counts, so a Failed or Fatal reading's parse is never consulted.
bool hasRow(const DemandReading &reading) {
    return reading.kind == DemandReading::Kind::Read && hasPublishedRow(reading.parse);
}

const QString kMessageSuffix = QStringLiteral(" [東京電力より]");

// The 2011 message line is "<number>,<text>": a number alone ("0,") or nothing says nothing.
bool isEmptyMessage(const QString &message) {
    // The suffix comes off first, so that a line holding only the suffix is empty too.
    QStringView body(message);
    if (body.endsWith(kMessageSuffix))
        body.chop(kMessageSuffix.size());
    // Only the part before the first comma is tested; an all-digit part (an empty one counts too)
    // is dropped. Example: "0, [東京電力より]" becomes "0,", then "", which is empty. "注意,節電" keeps all
    // of its text, because "注意" is not digits.
    const qsizetype comma = body.indexOf(u',');
    if (comma >= 0) {
        const QStringView number = body.first(comma).trimmed();
        const bool numbered =
            std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
        if (numbered)
            body = body.sliced(comma + 1);
    }
    return body.trimmed().isEmpty();
}

// Whether the text has a second "DATE,TIME," table of actual figures: the five-minute one.
bool hasFiveMinuteHeading(const QString &text) {
    int headings = 0;
    // A match counts only at a line's start and only when its line contains 当日実績. The first such
    // heading is taken for the hourly table, so true comes on the second.
    for (qsizetype at = text.indexOf(u"DATE,TIME,"); at >= 0;
         at = text.indexOf(u"DATE,TIME,", at + 1)) {
        const qsizetype end = text.indexOf(u'\n', at);
        const QStringView line = QStringView(text).sliced(at, (end < 0 ? text.size() : end) - at);
        if ((at == 0 || text[at - 1] == u'\n') && line.contains(u"当日実績") && ++headings == 2)
            return true;
    }
    return false;
}

} // namespace

DemandReading readDemandText(const QString &text, const QString &tepcomode, bool legacyArea) {
    DemandReading reading;
    // An empty text is a failed download: kind stays Failed and parse keeps its defaults.
    if (text.isEmpty())
        return reading;
    reading.parse = parseAnyDemand(text, tepcomode, legacyArea);
    // Fatal is tested first. An Unknown layout or a reply cut short leaves the reading Failed.
    if (reading.parse.fatal)
        reading.kind = DemandReading::Kind::Fatal;
    else if (reading.parse.layout != DemandLayout::Unknown &&
             isWholeDemandFile(text, reading.parse))
        reading.kind = DemandReading::Kind::Read;
    if (reading.kind == DemandReading::Kind::Read)
        reading.outlook = readDemandOutlook(text);
    return reading;
}

bool isWholeDemandFile(const QString &text, const DemandParse &parse) {
    // The text needs a final newline and 24 hourly rows. A five-minute table is required in 2011
    // files, where rows were read, or where the heading exists. Example: 287 five-minute rows
    // gives false.
    if (!text.endsWith(u'\n') || parse.hourly.size() < kHoursPerDay)
        return false;
    const bool fiveMinuteTable = parse.layout == DemandLayout::Y2011 ||
                                 !parse.fiveMinute.isEmpty() || hasFiveMinuteHeading(text);
    return !fiveMinuteTable || parse.fiveMinute.size() >= kFiveMinutesPerDay;
}

int demandDeadlineMs(const Area &area, int legacyDeadlineMs, int todayDeadlineMs) {
    return area.isLegacy() ? legacyDeadlineMs : todayDeadlineMs;
}

bool wantsPreviousDay(const DemandReading &today, const Area &area, const QDateTime &japanNow) {
    // Example: at 2:59 Japan time this can ask for the previous day's file; from 3:00 on it never
    // does.
    if (!area.namesTheDay() || japanNow.time().hour() >= kMidnightGraceHours)
        return false;
    return today.kind == DemandReading::Kind::Failed || !hasRow(today);
}

DemandReading preferredReading(const DemandReading &today, const DemandReading &previous) {
    if (hasRow(today))
        return today;
    if (hasRow(previous))
        return previous;
    // When neither reading has a row, today's is kept if it was Read; otherwise previous is
    // returned, even if it failed too.
    return today.kind == DemandReading::Kind::Read ? today : previous;
}

QDate fileDay(const DemandReading &reading) {
    if (reading.kind != DemandReading::Kind::Read || reading.parse.hourly.isEmpty())
        return {};
    // The day of the file is the day of its hourly table.
    return QDate::fromString(reading.parse.hourly.first().value(0), QStringLiteral("yyyy/M/d"));
}

DemandOutlook outlookForDay(const DemandOutlook &fileOutlook, QDate fileDay, QDate japanToday) {
    // Without a readable day, only the unavailable flag is carried over.
    if (!fileDay.isValid()) {
        DemandOutlook none;
        none.unavailable = fileOutlook.unavailable;
        return none;
    }
    if (fileDay == japanToday)
        return fileOutlook;
    DemandOutlook shifted;
    // Example: a file of 2/5 seen on 2/6 gives its tomorrow as today and leaves tomorrow unset.
    if (fileDay.addDays(1) == japanToday)
        shifted.today = fileOutlook.tomorrow;
    else
        shifted.otherDay = fileDay;
    return shifted;
}

DemandOutlook outlookOfDay(const DemandReading &reading, QDate japanToday) {
    return outlookForDay(reading.outlook, fileDay(reading), japanToday);
}

bool showsRow(const DemandParse &parse) {
    return parse.rowChosen && hasPublishedRow(parse);
}

bool awaitsFigure(const DemandParse &parse) {
    return parse.rowChosen && !hasPublishedRow(parse);
}

QString companyMessage(const DemandParse &parse, const QDateTime &japanNow) {
    // A message with no text is dropped, but the stamp note can still appear alone.
    const QString message = isEmptyMessage(parse.message) ? QString() : parse.message;
    const QString note = frozenStampNote(parse, japanNow);
    if (message.isEmpty() || note.isEmpty())
        return message + note;
    // The product's texts break lines with CR.
    return message + u'\r' + note;
}

} // namespace kapparo
