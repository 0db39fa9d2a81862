// Window1's steps of the refresh: demand figures, usage display and check time.
#include "ui/Window1.h"

#include "demand/DemandDownload.h"
#include "demand/DemandParser.h"
#include "demand/DemandReading.h"
#include "demand/UsageEvaluation.h"
#include "ui/Widgets.h"

namespace kapparo {

void Window1::clearUsageLabels() {
    for (TextLabel *label : {StaticTextPer, StaticText1, StaticText2, Message})
        label->setText(QString());
    // An area with no figure yet says that it waits for its file, not a blank.
    if (!m_area.isLegacy() && !m_shownFigures)
        showFigures(awaitedUsageView(m_area.label));
}

DemandReading Window1::readDemand(const QDateTime &checkTime) {
    const QDateTime japanNow = japanTime(checkTime);
    const auto read = [&](QDate day) {
        return downloadDemand(m_area, day, m_services.endpoints, PrefSet,
                              m_services.downloadDeadlineMs, m_services.todayAreaDeadlineMs);
    };
    const DemandReading today = read(japanNow.date());
    if (m_quitting || !wantsPreviousDay(today, m_area, japanNow))
        return today;
    return preferredReading(today, read(japanNow.date().addDays(-1)));
}

void Window1::showDemand(const DemandParse &parse, const QDateTime &checkTime) {
    // A file of today's layout with no published row yet leaves the previous figures in place.
    const bool rowShown = showsRow(parse);
    const QString mode = rowShown ? PrefSet[17] : QString();
    // Only what the file provides replaces what an earlier file gave.
    if (parse.capacity)
        Max = *parse.capacity;
    if (parse.stampDate) {
        BasicData[0] = *parse.stampDate;
        BasicData[1] = parse.stampTime.value_or(QString());
    }
    if (rowShown) {
        BasicData[10] = parse.rowDemand;
        BasicData[11] = parse.rowTime;
    }

    TepcoMessage->setText(companyMessage(parse, japanTime(checkTime)));
    keepSolarShare(parse);
    if (awaitsFigure(parse)) {
        // A file without a published figure is no figure: the last ones stay, all together.
        showFigures(m_shownFigures.value_or(unpublishedUsageView()));
        m_figureAwaited = !m_shownFigures;
        StaticTextDATE->setText(stampText(BasicData[0], BasicData[1]));
        return;
    }
    m_figureAwaited = false;
    const UsageView view =
        evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime, Max, wariai);
    // A mode that chooses no row leaves both figure lines as they are.
    showFigures(view, rowShown);
    if (rowShown) {
        m_shownFigures = view;
        m_shownUsageTime = usageTimeText(mode, parse.rowTime, parse.rowDateTime);
    }

    if (lastdate != BasicData[11]) {
        if (PrefSet[2] == u"1" && Systemmode == u"Mac")
            PushGrowl(notificationTitle(parse.rowDateTime, StaticTextPer->text()),
                      notificationBody(BasicData[10], StaticText2->text()));
        lastdate = BasicData[11];
    }
    StaticTextDATE->setText(stampText(BasicData[0], BasicData[1]));
    keepForChart(parse, mode);
}

void Window1::showFigures(const UsageView &view, bool withLines) {
    if (withLines) {
        StaticText1->setText(view.usageLine);
        StaticText2->setText(view.supplyLine);
    }
    wariai = view.wariai;
    StaticTextPer->setText(view.percentText);
    RectangleBar->setGeometry(view.barLeft, RectangleBar->y(), view.barWidth,
                              RectangleBar->height());
    BarColor = view.barColor;
    Message->setText(view.message);
    RectangleBar->setFillColor(BarColor);
}

void Window1::showConnectionError() {
    m_figureAwaited = false;
    StaticTextPer->setText(QStringLiteral("Error"));
    Message->setText(connectionErrorMessage());
}

void Window1::showCheckTime(const QDateTime &checkTime) {
    StaticTextPush->setText(checkTimeText(checkTime));
}

} // namespace kapparo
