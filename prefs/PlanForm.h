#pragma once

#include "market/PricePlan.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kapparo {

// The 料金プラン window's fields as the user typed them.
struct PlanForm {
    PricePlan::Kind kind = PricePlan::Kind::None;
    QString loss;
    QString adder;
    QString tax;
    QString other;
    QString surcharge;
    struct Band {
        bool used = false;
        int first = 0; // half-hour index, 0 (0:00) to 47 (23:30)
        int end = 0;   // half-hour index, 0 to 48 (24:00)
        QString yen;
    };
    std::array<Band, kMaxTariffBands> bands;
    QString flat;
};

// The fields of a plan: its figures as the settings write them, the defaults for a kind not
// chosen (消費税率 10, 再エネ賦課金 4.18).
PlanForm planForm(const PricePlan &plan);

// The plan the fields describe, or the message naming the first field that is not a number or
// makes no sense (planError's texts).
struct PlanFormReading {
    PricePlan plan;
    QString error;
};
PlanFormReading planFromForm(const PlanForm &form);

// The half-hour steps of the bands' pop-up menus: "0:00" … "23:30" for a start, "0:00" …
// "24:00" for an end.
QStringList halfHourClockTexts(bool withEnd);

// The threshold lines of the preferences: each "" when off, else its figure as typed.
struct ThresholdForm {
    std::array<bool, 3> on{};
    std::array<QString, 3> figures;
};
// The own settings' values of the lines ("" for a line that is off), or the message naming the
// first line whose figure is not a number or out of sense (単価 −100〜1,000 円/kWh, CO2
// 0〜2,000 g/kWh).
struct ThresholdFormReading {
    std::array<QString, 3> values;
    QString error;
};
ThresholdFormReading thresholdSettings(const ThresholdForm &form);

} // namespace kapparo
