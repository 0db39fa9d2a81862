/*
 * The preferences window: it lays out every control at a fixed position, fills them from the host
 * when Event_Open is called, and writes them back only when "設定" is pressed. The area pop-up
 * decides which rows can be changed; areaChosen sets that, and the threshold column's state is
 * kept in m_thresholdsCount. "設定" first checks and saves the threshold lines, then hands the form
 * and the added settings to the host and waits for the host's refresh. m_applying and m_closed
 * decide who deletes the instance: closeEvent does it, unless a refresh is still running, in which
 * case PushButton1_Action does it when the refresh ends.
 */
#include "ui/WindowPreference.h"

#include "core/OwnSettings.h"
#include "market/MarketPrice.h"
#include "outage/OutageQuery.h"
#include "prefs/PlanForm.h"
#include "prefs/PrefSlots.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kapparo {

namespace {
// Widened for the threshold notices' column; everything of the original layout keeps its place.
constexpr int kWidth = 830;
// Left edge of the threshold column. The widest row of the other controls, CheckBox42 at 362 +
// 146, ends at 508, so the column starts 12 px to the right of it. Its 290 px labels end at 810,
// inside kWidth.
constexpr int kLinesLeft = 520;
// The buttons sit at y 430 and are 20 px high, so they end at 450, inside this height.
constexpr int kHeight = 470;
// The rows added under the start-up choice stand right of the picture at the lower left, so that
// no control lies on it and every control of the original layout keeps its place.
constexpr int kAddedLabelLeft = 214;
// Each added label ends at 214 + 74 = 288, which leaves 4 px before its control.
constexpr int kAddedControlLeft = 292;
const QColor kColumnFill(0xFF, 0xFA, 0xD4);
// 「履歴の保存期間」's entries and the settings they stand for.
const QStringList kRetentionLabels{QStringLiteral("1年"), QStringLiteral("3年"),
                                   QStringLiteral("無期限")};
// Runs parallel to kRetentionLabels: pop-up entry i is saved as entry i of this list, and
// Event_Open finds the pop-up entry again with indexOf.
const QStringList kRetentionSettings{QStringLiteral("1y"), QStringLiteral("3y"), QString()};
} // namespace

// Because of CustomizeWindowHint, only the hints listed here are shown: title, system menu, close
// and minimise, with no maximise button.
WindowPreference::WindowPreference(PreferenceHost &host)
    : QDialog(host.preferencesParent(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinimizeButtonHint),
      m_host(host) {
    setObjectName(QStringLiteral("WindowPreference"));
    setWindowTitle(QStringLiteral("環境設定"));
    // Other windows stay usable while this one is open.
    setModal(false);
    resize(kWidth, kHeight);
    // Has to run after m_host is bound, because building the controls reads the host's area table
    // and resources folder.
    buildControls();
}

void WindowPreference::buildControls() {
    // Each helper takes a reference to the member pointer, so a single call both creates the
    // widget, parented to the window, and stores it in its field.
    const auto label = [this](TextLabel *&field, const char *name, QRect geometry,
                              const QString &text, Qt::Alignment alignment = Qt::AlignLeft) {
        field = new TextLabel(this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(geometry);
        field->setText(text);
        field->setAlignment(alignment | Qt::AlignVCenter);
        field->setTextInteractionFlags(Qt::NoTextInteraction);
    };
    const auto popup = [this](QComboBox *&field, const char *name, QRect geometry,
                              const QStringList &entries) {
        field = new QComboBox(this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(geometry);
        field->addItems(entries);
        // On an empty entry list the index stays -1. Event_Open replaces this starting choice
        // anyway.
        field->setCurrentIndex(0);
    };
    const auto checkBox = [this](QCheckBox *&field, const char *name, QRect geometry,
                                 const QString &caption, bool checked) {
        field = new QCheckBox(caption, this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(geometry);
        field->setChecked(checked);
    };
    const auto textField = [this](QLineEdit *&field, const char *name, QRect geometry) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(geometry);
        field->setFont(osakaFont(10));
        // Fields start disabled. setProxyControlsEnabled enables the proxy fields and
        // setThresholdRowsEnabled enables the threshold fields.
        field->setEnabled(false);
    };
    const auto button = [this](QPushButton *&field, const char *name, QRect geometry,
                               const QString &caption) {
        field = new QPushButton(caption, this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(geometry);
        // Return always presses "設定", whichever button has the focus.
        field->setAutoDefault(false);
    };

    // Back to front: the column, its picture below the section labels, then the controls.
    Rectangle1 = new FilledRect(kColumnFill, this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(0, 0, 169, 507);
    // The picture comes from the host's resources folder. At x −125 with a width of 333, only its
    // right 208 px show, and these end at x 208, left of kAddedLabelLeft.
    Canvas1 = new PictureCanvas(m_host.resourcesFolder(), QStringLiteral("prefart.png"), this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(-125, 324, 333, 195);

    // The section labels are right-aligned in a box from −7 to 158, so their text ends inside the
    // 169 px column.
    label(StaticText1, "StaticText1", {-7, 13, 165, 20}, QStringLiteral("自動更新間隔："),
          Qt::AlignRight);
    label(StaticText12, "StaticText12", {-7, 45, 165, 20}, QStringLiteral("電力情報："),
          Qt::AlignRight);
    label(StaticText6, "StaticText6", {-7, 78, 165, 20}, QStringLiteral("ネットワーク設定："),
          Qt::AlignRight);
    label(StaticText2, "StaticText2", {-7, 160, 165, 20}, QStringLiteral("Growl通知："),
          Qt::AlignRight);
    label(StaticText4, "StaticText4", {-7, 216, 165, 20}, QStringLiteral("グループ："),
          Qt::AlignRight);
    label(StaticText41, "StaticText41", {-7, 307, 165, 20}, QStringLiteral("モニタ表示："),
          Qt::AlignRight);

    popup(PopupMenu1, "PopupMenu1", {181, 9, 165, 20}, kPeriodEntries);
    popup(PopupMenu34, "PopupMenu34", {181, 41, 217, 20}, kTepcoModeEntries);
    checkBox(CheckBox1, "CheckBox1", {181, 75, 185, 20}, QStringLiteral("WEBプロキシ使用"), false);
    label(StaticText7, "StaticText7", {181, 103, 152, 20}, QStringLiteral("プロキシサーバー"));
    StaticText7->setEnabled(false);
    textField(TextField1, "TextField1", {318, 100, 170, 22});
    label(StaticText8, "StaticText8", {181, 127, 152, 20}, QStringLiteral("ポート"));
    StaticText8->setEnabled(false);
    textField(TextField2, "TextField2", {318, 124, 80, 22});
    label(StaticText3, "StaticText3", {183, 159, 131, 20}, QStringLiteral("東電更新時に速報"));
    popup(PopupMenu2, "PopupMenu2", {308, 154, 184, 20}, kGrowlOnEntries);
    label(StaticText5, "StaticText5", {181, 184, 118, 20}, QStringLiteral("通知方法"));
    popup(PopupMenu4, "PopupMenu4", {308, 180, 184, 20}, kGrowlModeEntries);

    // The three outage rows are 26 px apart (213, 239, 265). Each has a number label, a box, a
    // place and a group, and their order matches PrefForm's place arrays.
    label(StaticText9, "StaticText9", {189, 216, 20, 20}, QStringLiteral("①"));
    checkBox(CheckBox10, "CheckBox10", {221, 215, 25, 20}, QString(), true);
    popup(PopupMenu11, "PopupMenu11", {252, 213, 114, 20}, kPlaceLabels);
    popup(PopupMenu12, "PopupMenu12", {372, 213, 120, 20}, kGroupLabels);
    label(StaticText10, "StaticText10", {189, 242, 20, 20}, QStringLiteral("②"));
    checkBox(CheckBox20, "CheckBox20", {221, 241, 25, 20}, QString(), true);
    popup(PopupMenu21, "PopupMenu21", {252, 239, 114, 20}, kPlaceLabels);
    popup(PopupMenu22, "PopupMenu22", {372, 239, 120, 20}, kGroupLabels);
    label(StaticText11, "StaticText11", {189, 268, 20, 20}, QStringLiteral("③"));
    checkBox(CheckBox30, "CheckBox30", {221, 267, 25, 20}, QString(), true);
    popup(PopupMenu31, "PopupMenu31", {252, 265, 114, 20}, kPlaceLabels);
    popup(PopupMenu32, "PopupMenu32", {372, 265, 120, 20}, kGroupLabels);
    for (TextLabel *number : {StaticText9, StaticText10, StaticText11})
        number->setFont(osakaFont());

    popup(PopupMenu33, "PopupMenu33", {181, 303, 262, 20}, kWindowOnOffEntries);

    // The added rows, in the free space under the start-up choice: the area, the alerts'
    // threshold, how long the history is kept, then two check boxes side by side.
    // 「ログイン時に起動」 stands beside the refresh period.
    label(StaticText13, "StaticText13", {kAddedLabelLeft, 333, 74, 20}, QStringLiteral("エリア："),
          Qt::AlignRight);
    QStringList areaLabels;
    // Labels are kept in the table's order, so a pop-up index is also a table index. Event_Open,
    // areaChosen and PushButton1_Action all rely on this.
    for (const Area &area : m_host.areaTable())
        areaLabels << area.label;
    popup(PopupMenu35, "PopupMenu35", {kAddedControlLeft, 329, 200, 20}, areaLabels);
    label(StaticText14, "StaticText14", {kAddedLabelLeft, 357, 74, 20},
          QStringLiteral("需給警告："), Qt::AlignRight);
    // The pop-up index is cast to and from AlertThreshold, so the labels must be in the order of
    // that type's values.
    popup(PopupMenu36, "PopupMenu36", {kAddedControlLeft, 353, 200, 20}, alertThresholdLabels());
    label(StaticText15, "StaticText15", {kAddedLabelLeft, 381, 174, 20},
          QStringLiteral("履歴の保存期間："), Qt::AlignRight);
    // Starts right of its label, which ends at 214 + 174 = 388.
    popup(PopupMenu37, "PopupMenu37", {392, 377, 100, 20}, kRetentionLabels);
    checkBox(CheckBox41, "CheckBox41", {kAddedLabelLeft, 403, 146, 20},
             QStringLiteral("明日の市場価格を通知"), false);
    checkBox(CheckBox42, "CheckBox42", {362, 403, 146, 20}, QStringLiteral("再エネ出力制御を通知"),
             false);
    // Beside the refresh period: when the program runs.
    checkBox(CheckBox40, "CheckBox40", {360, 9, 140, 20}, QStringLiteral("ログイン時に起動"),
             false);

    // The threshold notices, right of the original layout.
    label(StaticText16, "StaticText16", {kLinesLeft, 13, 290, 20},
          QStringLiteral("単価・CO2の通知："));
    const char *lineNames[3][3] = {{"CheckBox43", "TextField43", "StaticText43"},
                                   {"CheckBox44", "TextField44", "StaticText44"},
                                   {"CheckBox45", "TextField45", "StaticText45"}};
    const QString lineCaptions[3][2] = {
        {QStringLiteral("単価が"), QStringLiteral("円以下になったら通知")},
        {QStringLiteral("単価が"), QStringLiteral("円以上になったら通知")},
        {QStringLiteral("CO2が"), QStringLiteral("g/kWh以下になったら通知")}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows fall at y 45, 73 and 101. Each field sits 1 px higher and is 2 px taller so its
        // text lines up with the box caption, and the caption ends at 520 + 140 + 166 = 826.
        const int y = 45 + int(i) * 28;
        checkBox(CheckBoxLine[i], lineNames[i][0], {kLinesLeft, y, 70, 20}, lineCaptions[i][0],
                 false);
        textField(TextFieldLine[i], lineNames[i][1], {kLinesLeft + 72, y - 1, 64, 22});
        TextFieldLine[i]->setAlignment(Qt::AlignRight);
        label(StaticTextLine[i], lineNames[i][2], {kLinesLeft + 140, y, 166, 20},
              lineCaptions[i][1]);
        // Re-applies the column's current state, so a field follows its own box without the
        // column's state changing.
        connect(CheckBoxLine[i], &QCheckBox::toggled, this,
                [this] { setThresholdRowsEnabled(m_thresholdsCount); });
    }
    // Occupies y 129 to 169, below the third line, which ends at 121.
    label(StaticText17, "StaticText17", {kLinesLeft, 129, 290, 40},
          QStringLiteral("単価は料金プランを設定するとその単価、しないと市場価格です。"));
    StaticText17->setWordWrap(true);
    StaticText17->setFont(osakaFont(10));

    button(PushButton2, "PushButton2", {250, 430, 116, 20}, QStringLiteral("Cancel"));
    button(PushButton1, "PushButton1", {372, 430, 116, 20}, QStringLiteral("設定"));
    // Return presses "設定", because no button is auto-default.
    PushButton1->setDefault(true);

    connect(CheckBox1, &QCheckBox::toggled, this, &WindowPreference::CheckBox1_Action);
    // This signal fires only when the index actually changes. That is why Event_Open also calls
    // areaChosen directly.
    connect(PopupMenu35, &QComboBox::currentIndexChanged, this, &WindowPreference::areaChosen);
    connect(PushButton1, &QPushButton::clicked, this, &WindowPreference::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &WindowPreference::PushButton2_Action);
}

void WindowPreference::Event_Open() {
    // formFromSlots reads the host's slots into a PrefForm, also writing groupIDout, and setForm
    // shows that form.
    setForm(formFromSlots(m_host.preferenceSlots(), &groupIDout));
    const AreaTable &areas = m_host.areaTable();
    // Selects the entry whose key matches the host's area. With no match, the pop-up keeps its
    // previous choice.
    for (qsizetype i = 0; i < areas.size(); ++i) {
        if (areas[i].key == m_host.areaKey())
            PopupMenu35->setCurrentIndex(int(i));
    }
    // The direct call is needed when the matching index was already current, since then no signal
    // fires.
    areaChosen(PopupMenu35->currentIndex());
    PopupMenu36->setCurrentIndex(int(m_host.alertThreshold()));
    // An unknown saved value gives indexOf −1, which qMax turns into entry 0 (1年).
    PopupMenu37->setCurrentIndex(
        int(qMax(0, kRetentionSettings.indexOf(m_host.historyRetention()))));
    CheckBox41->setChecked(m_host.announcesPrices());
    CheckBox42->setChecked(m_host.announcesCurtailment());
    CheckBox40->setChecked(m_host.startsAtLogin());
    const QString lineTags[] = {own::kNoticeBelow, own::kNoticeAbove, own::kNoticeCo2};
    for (std::size_t i = 0; i < 3; ++i) {
        const QString saved = readOwnSetting(m_host.preferencesFolder(), lineTags[i]);
        // A line counts as on when its setting holds any text.
        CheckBoxLine[i]->setChecked(!saved.isEmpty());
        TextFieldLine[i]->setText(saved);
    }
    // areaChosen ran before the boxes were loaded, so this call makes each field follow its newly
    // set box.
    setThresholdRowsEnabled(m_thresholdsCount);
}

void WindowPreference::setThresholdRowsEnabled(bool enabled) {
    // Stored so that saveThresholdLines and the boxes' toggled handler both see the column's
    // state.
    m_thresholdsCount = enabled;
    StaticText16->setEnabled(enabled);
    StaticText17->setEnabled(enabled);
    for (std::size_t i = 0; i < 3; ++i) {
        CheckBoxLine[i]->setEnabled(enabled);
        // A field is usable only while the column is enabled and its own box is checked.
        TextFieldLine[i]->setEnabled(enabled && CheckBoxLine[i]->isChecked());
        StaticTextLine[i]->setEnabled(enabled);
    }
}

bool WindowPreference::saveThresholdLines() {
    // With the column greyed, the saved lines are not read or changed, and "設定" carries on.
    if (!m_thresholdsCount)
        return true; // greyed: left as they were
    ThresholdForm lines;
    for (std::size_t i = 0; i < 3; ++i) {
        lines.on[i] = CheckBoxLine[i]->isChecked();
        lines.figures[i] = TextFieldLine[i]->text();
    }
    // thresholdSettings checks all three lines at once. A non-empty error means failure, and in
    // that case nothing is written.
    const ThresholdFormReading reading = thresholdSettings(lines);
    if (!reading.error.isEmpty()) {
        m_host.showPreferenceMessage(reading.error);
        for (std::size_t i = 0; i < 3; ++i) {
            // Focus goes to the first usable, checked field for which the reading gave no value.
            if (TextFieldLine[i]->isEnabled() && reading.values[i].isEmpty() && lines.on[i]) {
                TextFieldLine[i]->setFocus();
                break;
            }
        }
        return false;
    }
    // All three lines are written together, in the order Event_Open reads them back.
    writeOwnSettings(m_host.preferencesFolder(), {{own::kNoticeBelow, reading.values[0]},
                                                  {own::kNoticeAbove, reading.values[1]},
                                                  {own::kNoticeCo2, reading.values[2]}});
    return true;
}

void WindowPreference::areaChosen(int index) {
    const AreaTable &areas = m_host.areaTable();
    // The popup gives −1 when it has no entries. The && guards below keep areas[index] from being
    // read then, and such an index leaves the outage rows enabled and the other three groups
    // disabled.
    const bool known = index >= 0 && index < areas.size();
    // Outage rows can be changed only for the legacy area, or when no area is chosen.
    setOutageRowsEnabled(!known || areas[index].isLegacy());
    // The market has no price for the 2011 file's mode or for Okinawa.
    CheckBox41->setEnabled(known && !priceAreaName(areas[index].key).isEmpty());
    // The 2011 file's mode reads no generation results.
    CheckBox42->setEnabled(known && !areas[index].isLegacy());
    setThresholdRowsEnabled(known && !areas[index].isLegacy());
}

// Reads the original controls only. The added rows are applied directly in PushButton1_Action.
PrefForm WindowPreference::form() const {
    PrefForm form;
    form.period = PopupMenu1->currentIndex();
    form.tepcoMode = PopupMenu34->currentIndex();
    form.proxyOn = CheckBox1->isChecked();
    form.proxyServer = TextField1->text();
    form.proxyPort = TextField2->text();
    form.growlOn = PopupMenu2->currentIndex();
    form.growlMode = PopupMenu4->currentIndex();
    const QCheckBox *use[] = {CheckBox10, CheckBox20, CheckBox30};
    const QComboBox *name[] = {PopupMenu11, PopupMenu21, PopupMenu31};
    const QComboBox *group[] = {PopupMenu12, PopupMenu22, PopupMenu32};
    for (int place = 0; place < 3; ++place) {
        form.placeUse[place] = use[place]->isChecked();
        form.placeName[place] = name[place]->currentIndex();
        form.placeGroup[place] = group[place]->currentIndex();
    }
    form.windowOnOff = PopupMenu33->currentIndex();
    return form;
}

void WindowPreference::setForm(const PrefForm &form) {
    PopupMenu1->setCurrentIndex(form.period);
    PopupMenu2->setCurrentIndex(form.growlOn);
    PopupMenu4->setCurrentIndex(form.growlMode);
    CheckBox1->setChecked(form.proxyOn);
    // Called explicitly because setChecked emits toggled only when the state changes. Without this
    // call, the proxy controls could disagree with a box that already held the value.
    setProxyControlsEnabled(form.proxyOn);
    TextField1->setText(form.proxyServer);
    TextField2->setText(form.proxyPort);
    QCheckBox *use[] = {CheckBox10, CheckBox20, CheckBox30};
    QComboBox *name[] = {PopupMenu11, PopupMenu21, PopupMenu31};
    QComboBox *group[] = {PopupMenu12, PopupMenu22, PopupMenu32};
    for (int place = 0; place < 3; ++place) {
        name[place]->setCurrentIndex(form.placeName[place]);
        group[place]->setCurrentIndex(form.placeGroup[place]);
    }
    for (int place = 0; place < 3; ++place)
        use[place]->setChecked(form.placeUse[place]);
    PopupMenu33->setCurrentIndex(form.windowOnOff);
    PopupMenu34->setCurrentIndex(form.tepcoMode);
}

void WindowPreference::setProxyControlsEnabled(bool enabled) {
    // The casts give the braced list one element type, so the loop can deduce it.
    for (QWidget *control :
         {static_cast<QWidget *>(StaticText7), static_cast<QWidget *>(StaticText8),
          static_cast<QWidget *>(TextField1), static_cast<QWidget *>(TextField2)})
        control->setEnabled(enabled);
}

void WindowPreference::setOutageRowsEnabled(bool enabled) {
    // The list is named explicitly because its elements are of several widget types.
    for (QWidget *control : std::initializer_list<QWidget *>{
             StaticText4, StaticText9, CheckBox10, PopupMenu11, PopupMenu12, StaticText10,
             CheckBox20, PopupMenu21, PopupMenu22, StaticText11, CheckBox30, PopupMenu31,
             PopupMenu32})
        control->setEnabled(enabled);
}

void WindowPreference::CheckBox1_Action() {
    setProxyControlsEnabled(CheckBox1->isChecked());
}

void WindowPreference::PushButton1_Action() {
    // The refresh below keeps the event loop running: a second press meanwhile does nothing.
    if (m_applying)
        return;
    // A threshold figure that makes no sense keeps the window open, with nothing saved.
    if (!saveThresholdLines())
        return;
    // Set only after validation, so a rejected threshold leaves the window in its normal state.
    m_applying = true;
    slotsFromForm(form(), m_host.preferenceSlots());
    m_host.savePreferences();
    const AreaTable &areas = m_host.areaTable();
    const int area = PopupMenu35->currentIndex();
    // If no area is chosen, the host's area is left as it was.
    if (area >= 0 && area < areas.size())
        m_host.chooseArea(areas[area].key);
    m_host.setAlertThreshold(AlertThreshold(PopupMenu36->currentIndex()));
    // Pop-up indexes match kRetentionSettings one to one. value() returns an empty string instead
    // of failing for an index outside the list.
    m_host.setHistoryRetention(kRetentionSettings.value(PopupMenu37->currentIndex()));
    m_host.setAnnouncesPrices(CheckBox41->isChecked());
    m_host.setAnnouncesCurtailment(CheckBox42->isChecked());
    m_host.setStartAtLogin(CheckBox40->isChecked());
    // The QPointer becomes null if the window is destroyed while refreshNow is running, and then
    // no member may be touched.
    const QPointer<WindowPreference> self(this);
    m_host.refreshNow();
    if (!self)
        return;
    // Restarted after the refresh, so the next automatic one follows a full period later.
    m_host.restartTimer();
    m_applying = false;
    // If the window was closed during the refresh, closeEvent skipped deletion, so it is done
    // here. Otherwise close() runs closeEvent, which deletes now that m_applying is false.
    if (m_closed)
        deleteLater(); // closed while the refresh waited
    else
        close();
}

void WindowPreference::PushButton2_Action() {
    close();
}

void WindowPreference::keyPressEvent(QKeyEvent *event) {
    // Neither button answers Escape.
    if (event->matches(QKeySequence::Cancel)) {
        // Ignoring Escape keeps QDialog from rejecting, and the event goes on to the parent.
        event->ignore();
        return;
    }
    // Any other key, Return included, gets QDialog's handling, which presses the default button.
    QDialog::keyPressEvent(event);
}

void WindowPreference::closeEvent(QCloseEvent *event) {
    // The close box acts as "Cancel". The instance goes away with the window, except while
    // "設定" still waits for its refresh: that handler closes it again when it is done.
    event->accept();
    // Marked closed so that isClosed reports it and PushButton1_Action knows to delete the window
    // after its refresh.
    m_closed = true;
    if (!m_applying)
        deleteLater();
}

} // namespace kapparo
