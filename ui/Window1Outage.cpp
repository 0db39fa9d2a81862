// Window1's outage query and display.
#include "ui/Window1.h"

#include "outage/OutageDisplay.h"
#include "outage/OutageQuery.h"
#include "ui/Widgets.h"

namespace kapparo {

void Window1::LoadTeidenAPI() {
    TeidenYotei = unknownOutageTexts();
    const QByteArray reply = download(Resource::OutageSchedule);
    TeidenLastupdate = 0;
    const OutageResult result = parseOutageReply(QString::fromUtf8(reply));
    TeidenYotei = result.texts;
    TeidenLastupdate = result.lastUpdate;
    // Quitting while the reply was awaited ends the refresh without a message.
    if (result.missingGroup != 0 && !m_quitting)
        services().messages->showMessage(kOutageErrorMessage);
}

void Window1::showOutage() {
    // Today's areas have no rolling outages: the panel holds their supply outlook.
    if (!m_area.isLegacy()) {
        showOutlookPanel(m_lastCheck);
        return;
    }
    placeOutlookLines(false);
    StaticText3->setText(outageHeading(TeidenLastupdate));
    StaticText4->setText(kOutageFootnote);
    PictureCanvas *const icons[] = {Canvas3, Canvas4, Canvas5};
    for (PictureCanvas *icon : icons) {
        icon->setPicture({});
        icon->setToolTip(QString());
        icon->setAccessibleName(QString());
    }
    for (TextLabel *line : {StaticTextA1, StaticTextA2, StaticTextA3}) {
        line->setFont(osakaFont());
        line->setToolTip(QString());
    }
    StaticText3->setToolTip(QString());
    TextLabel *const lines[] = {StaticTextA1, StaticTextA2, StaticTextA3};
    for (int place = 0; place < 3; ++place) {
        // Use slots 7..9; name and group slots in pairs from 10.
        const OutageLine line = outageLine(PrefSet[7 + place], PrefSet[10 + 2 * place],
                                           PrefSet[11 + 2 * place], TeidenYotei);
        icons[place]->setVisible(line.iconVisible);
        lines[place]->setText(line.text);
    }
}

int Window1::groupIDout(const QString &label) {
    return kapparo::groupIDout(label);
}

} // namespace kapparo
