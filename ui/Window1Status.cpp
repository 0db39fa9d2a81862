// Window1's status for other programs: what the window shows, as the status document's values.
#include "ui/Window1.h"

#include "api/StatusDocument.h"
#include "core/Areas.h"
#include "demand/TodayDemandParser.h"
#include "ui/Widgets.h"

namespace kapparo {

StatusInput Window1::statusInput() const {
    StatusInput input;
    const QDateTime now = m_services.clock->now();
    input.areaKey = m_area.key;
    input.areaLabel = m_area.label;
    input.japanNow = japanTime(now);
    input.stampDate = BasicData.value(0);
    input.stampTime = BasicData.value(1);
    // Stale exactly while the message panel shows the note on the file's stamp.
    DemandParse stamp;
    stamp.stampDate = input.stampDate;
    stamp.stampTime = input.stampTime;
    const QString frozen =
        m_lastCheck.isValid() ? frozenStampNote(stamp, japanTime(m_lastCheck)) : QString();
    input.stale = !frozen.isEmpty() && TepcoMessage->text().contains(frozen);
    input.demandFailed = StaticTextPer->text() == u"Error";
    // A figure is known while the window shows it (not "Error", not 未発表).
    if (m_shownFigures && !m_figureAwaited &&
        StaticTextPer->text() == m_shownFigures->percentText) {
        input.usagePercent = m_shownFigures->wariai;
        input.usageTime = m_shownUsageTime;
        bool isNumber = false;
        const int demand = BasicData.value(10).trimmed().toInt(&isNumber);
        if (isNumber)
            input.demand = demand;
        if (Max > 0)
            input.supply = Max;
    }
    if (m_lastCheck.isValid()) {
        input.outlook = currentOutlook(now);
        input.reserve = currentReserve(now);
    }
    input.prices = pricesOfDay(m_prices, input.japanNow.date());
    input.plan = m_plan;
    input.solar = m_solarShare;
    input.solarDay = m_shownDay.isValid() ? m_shownDay : input.japanNow.date();
    if (!m_area.isLegacy() && m_mixAsked) {
        input.mix = mixStatus(m_mix, input.japanNow);
        input.mixLine = mixLine(m_mix, input.japanNow);
        input.curtailmentLine = curtailmentLine(m_mix, input.japanNow);
    }
    return input;
}

} // namespace kapparo
