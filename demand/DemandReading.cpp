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
