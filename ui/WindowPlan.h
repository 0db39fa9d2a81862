#pragma once

#include "prefs/PlanForm.h"
#include "prefs/PreferenceHost.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kapparo {

class TextLabel;

// The window 「料金プラン」: the household's own plan (設定しない, 市場連動型, 時間帯別 or 定額)
// and its figures, each with where it is found on the bill. It opens with the plan kept in the
// own settings; "OK" refuses a field that makes no sense with a message naming it, else writes the
// plan in one go and the main window shows it at once. Closing it by any other way changes
// nothing.
class WindowPlan : public QDialog {
    Q_OBJECT
public:
    explicit WindowPlan(PreferenceHost &host);

    // Fills the fields from the own settings.
    void Event_Open();
    void OKButton_Action();

    bool isClosed() const { return m_closed; }

    PlanForm form() const;
    void setForm(const PlanForm &form);

    std::array<QRadioButton *, 4> Kind{}; // 設定しない, 市場連動型, 時間帯別, 定額
    QStackedWidget *Pages = nullptr;
    QLineEdit *FieldLoss = nullptr;
    QLineEdit *FieldAdder = nullptr;
    QLineEdit *FieldTax = nullptr;
    QLineEdit *FieldOther = nullptr;
    QLineEdit *FieldSurcharge = nullptr;
    TextLabel *NoteNoMarket = nullptr; // Okinawa: no market price
    std::array<QCheckBox *, kMaxTariffBands> BandUse{};
    std::array<QComboBox *, kMaxTariffBands> BandStart{};
    std::array<QComboBox *, kMaxTariffBands> BandEnd{};
    std::array<QLineEdit *, kMaxTariffBands> BandPrice{};
    QLineEdit *FieldFlat = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void kindChosen();
    // The field an error message names, to put the cursor in.
    QWidget *fieldOf(const QString &error) const;

    PreferenceHost &m_host;
    bool m_closed = false;
};

} // namespace kapparo
