// Window1's steps of the refresh: demand figures, usage display and check time.
#include "ui/Window1.h"

#include "demand/DemandParser.h"
#include "demand/UsageEvaluation.h"
#include "ui/Widgets.h"

namespace kapparo {

void Window1::clearUsageLabels() {
    for (TextLabel *label : {StaticTextPer, StaticText1, StaticText2, Message})
        label->setText(QString());
}

bool Window1::showDemand(const QString &text) {
    const QString mode = PrefSet[17];
    const DemandParse parse = parseDemand(text, mode);
    if (parse.fatal) {
        m_services.messages->showMessage(kFatalFormatMessage);
        quitApplication(0);
        return false;
    }
    // Only what the file provides replaces what an earlier file gave.
    if (parse.capacity)
        Max = *parse.capacity;
    if (parse.stampDate) {
        BasicData[0] = *parse.stampDate;
        BasicData[1] = parse.stampTime.value_or(QString());
    }
    if (parse.rowChosen) {
        BasicData[10] = parse.rowDemand;
        BasicData[11] = parse.rowTime;
    }

    TepcoMessage->setText(parse.message);
    const UsageView view =
        evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime, Max, wariai);
    if (parse.rowChosen) {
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

    if (lastdate != BasicData[11]) {
        if (PrefSet[2] == u"1" && Systemmode == u"Mac")
            PushGrowl(notificationTitle(parse.rowDateTime, StaticTextPer->text()),
                      notificationBody(BasicData[10], StaticText2->text()));
        lastdate = BasicData[11];
    }
    StaticTextDATE->setText(stampText(BasicData[0], BasicData[1]));
    keepForChart(parse, mode);
    return true;
}

void Window1::showConnectionError() {
    StaticTextPer->setText(QStringLiteral("Error"));
    Message->setText(connectionErrorMessage());
}

void Window1::showCheckTime(const QDateTime &checkTime) {
    StaticTextPush->setText(checkTimeText(checkTime));
}

} // namespace kapparo
