#include "demand/DemandReading.h"

#include "demand/TodayDemandParser.h"

namespace kapparo {

namespace {

bool hasRow(const DemandReading &reading) {
    return reading.kind == DemandReading::Kind::Read && hasPublishedRow(reading.parse);
}

} // namespace

DemandReading readDemandText(const QString &text, const QString &tepcomode, bool legacyArea) {
    DemandReading reading;
    if (text.isEmpty())
        return reading;
    reading.parse = parseAnyDemand(text, tepcomode, legacyArea);
    if (reading.parse.fatal)
        reading.kind = DemandReading::Kind::Fatal;
    else if (reading.parse.layout != DemandLayout::Unknown)
        reading.kind = DemandReading::Kind::Read;
    if (reading.kind == DemandReading::Kind::Read)
        reading.outlook = readDemandOutlook(text);
    return reading;
}

bool wantsPreviousDay(const DemandReading &today, const Area &area, const QDateTime &japanNow) {
    if (!area.namesTheDay() || japanNow.time().hour() >= kMidnightGraceHours)
        return false;
    return today.kind == DemandReading::Kind::Failed || !hasRow(today);
}

DemandReading preferredReading(const DemandReading &today, const DemandReading &previous) {
    if (hasRow(today))
        return today;
    if (hasRow(previous))
        return previous;
    return today.kind == DemandReading::Kind::Read ? today : previous;
}

DemandOutlook outlookOfDay(const DemandReading &reading, QDate japanToday) {
    if (reading.kind != DemandReading::Kind::Read || reading.parse.hourly.isEmpty())
        return {};
    // The day of the file is the day of its hourly table.
    const QDate day =
        QDate::fromString(reading.parse.hourly.first().value(0), QStringLiteral("yyyy/M/d"));
    if (day == japanToday)
        return reading.outlook;
    DemandOutlook shifted;
    if (day.isValid() && day.addDays(1) == japanToday)
        shifted.today = reading.outlook.tomorrow;
    return shifted;
}

bool showsRow(const DemandParse &parse) {
    if (parse.layout != DemandLayout::Today)
        return parse.rowChosen;
    return parse.rowChosen && hasPublishedRow(parse);
}

QString companyMessage(const DemandParse &parse, const QDateTime &japanNow) {
    if (parse.layout != DemandLayout::Today)
        return parse.message;
    return frozenStampNote(parse, japanNow);
}

} // namespace kapparo
