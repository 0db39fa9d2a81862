#pragma once

#include "prefs/PrefForm.h"
#include "prefs/PreferenceHost.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kapparo {

class FilledRect;
class PictureCanvas;
class TextLabel;

// The preferences window "環境設定". Its controls show the host's preference slots when it opens;
// "設定" writes them back, saves, refreshes and re-arms the timer. It is shown without
// waiting for it; closing it by any other way changes nothing.
class WindowPreference : public QDialog {
    Q_OBJECT
public:
    explicit WindowPreference(PreferenceHost &host);

    // Fills the controls from the host's slots and settings.
    void Event_Open();
    void CheckBox1_Action();
    void PushButton1_Action(); // "設定"
    void PushButton2_Action(); // "Cancel"

    // Closed windows linger until deleted; the next opening makes a new one.
    bool isClosed() const { return m_closed; }

    PrefForm form() const;
    void setForm(const PrefForm &form);

    FilledRect *Rectangle1 = nullptr;
    PictureCanvas *Canvas1 = nullptr;
    TextLabel *StaticText1 = nullptr;
    TextLabel *StaticText12 = nullptr;
    TextLabel *StaticText6 = nullptr;
    TextLabel *StaticText2 = nullptr;
    TextLabel *StaticText4 = nullptr;
    TextLabel *StaticText41 = nullptr;

    QComboBox *PopupMenu1 = nullptr;
    QComboBox *PopupMenu34 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    TextLabel *StaticText7 = nullptr;
    QLineEdit *TextField1 = nullptr;
    TextLabel *StaticText8 = nullptr;
    QLineEdit *TextField2 = nullptr;
    TextLabel *StaticText3 = nullptr;
    QComboBox *PopupMenu2 = nullptr;
    TextLabel *StaticText5 = nullptr;
    QComboBox *PopupMenu4 = nullptr;
    TextLabel *StaticText9 = nullptr;
    QCheckBox *CheckBox10 = nullptr;
    QComboBox *PopupMenu11 = nullptr;
    QComboBox *PopupMenu12 = nullptr;
    TextLabel *StaticText10 = nullptr;
    QCheckBox *CheckBox20 = nullptr;
    QComboBox *PopupMenu21 = nullptr;
    QComboBox *PopupMenu22 = nullptr;
    TextLabel *StaticText11 = nullptr;
    QCheckBox *CheckBox30 = nullptr;
    QComboBox *PopupMenu31 = nullptr;
    QComboBox *PopupMenu32 = nullptr;
    QComboBox *PopupMenu33 = nullptr;
    TextLabel *StaticText13 = nullptr; // "エリア："
    QComboBox *PopupMenu35 = nullptr;  // the areas' labels, in the table's order
    TextLabel *StaticText14 = nullptr; // "需給警告："
    QComboBox *PopupMenu36 = nullptr;  // the supply alerts' threshold
    TextLabel *StaticText15 = nullptr; // "履歴の保存期間："
    QComboBox *PopupMenu37 = nullptr;  // 1年 / 3年 / 無期限
    QCheckBox *CheckBox41 = nullptr;   // "明日の市場価格を通知"
    QCheckBox *CheckBox42 = nullptr;   // "再エネ出力制御を通知"
    QCheckBox *CheckBox40 = nullptr;   // "ログイン時に起動"
    // The threshold notices, in a column of their own right of the original layout:
    // 「単価が〔X〕円以下になったら通知」, 「単価が〔Y〕円以上になったら通知」,
    // 「CO2が〔Z〕g/kWh以下になったら通知」.
    TextLabel *StaticText16 = nullptr; // "単価・CO2の通知："
    std::array<QCheckBox *, 3> CheckBoxLine{};
    std::array<QLineEdit *, 3> TextFieldLine{};
    std::array<TextLabel *, 3> StaticTextLine{};
    TextLabel *StaticText17 = nullptr; // which price the lines are for
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void setProxyControlsEnabled(bool enabled);
    // The outage rows count only for the area of rolling outages (the 2011 file); for the others
    // they stay as they are but cannot be changed.
    void setOutageRowsEnabled(bool enabled);
    // The rows that depend on the area chosen in the pop-up.
    void areaChosen(int index);
    // The threshold lines' fields follow their boxes; none of it counts in the 2011 file's mode.
    void setThresholdRowsEnabled(bool enabled);
    // Writes the threshold lines; false, with a message naming the line, when a figure makes no
    // sense (nothing is written then).
    bool saveThresholdLines();

    bool m_thresholdsCount = true;

    PreferenceHost &m_host;
    bool m_applying = false; // "設定" is saving and waiting for its refresh
    bool m_closed = false;
};

} // namespace kapparo
