/*
 * Converts between a PricePlan and the text fields of the 料金プラン window, and reads the preferences'
 * three threshold lines. planForm writes figures with up to ten significant digits; planFromForm
 * and thresholdSettings parse them back through typedNumber and stop at the first field that
 * fails, returning its message. planFromForm then hands a plan whose figures all parsed to
 * planError for its own checks.
 */
#include "prefs/PlanForm.h"

#include "core/HalfHour.h"

#include <cmath>

namespace kapparo {

namespace {

QString figureText(double value) {
    // The 'g' format with 10 digits drops trailing zeros, so 4.18 shows "4.18" and 10 shows "10".
    return QString::number(value, 'g', 10);
}

// A figure typed in a field: full-width digits and a comma grouping thousands are read as well.
std::optional<double> typedNumber(QString text) {
    text = text.trimmed();
    QString plain;
    for (const QChar c : text) {
        // Full-width characters U+FF01..U+FF5E map to ASCII by subtracting 0xFEE0, so "１２．５" reads
        // 12.5; only the half-width comma is dropped, a full-width one becomes ',' and stays.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            plain += QChar(c.unicode() - 0xFEE0);
        else if (c != u',')
            plain += c;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Infinite or NaN results are refused as well, so neither reaches a plan.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString notANumber(const QString &field) {
    return field + QStringLiteral("を数値で入力して下さい。");
}

} // namespace

PlanForm planForm(const PricePlan &plan) {
    PlanForm form;
    form.kind = plan.kind;
    // Only a market plan shows its own market figures; any other kind shows a default PricePlan's,
    // so choosing the market kind later starts from the defaults.
    const PricePlan market = plan.kind == PricePlan::Kind::Market ? plan : PricePlan{};
    form.loss = figureText(market.lossPercent);
    form.adder = figureText(market.adderYen);
    form.tax = figureText(market.taxPercent);
    form.other = figureText(market.otherYen);
    form.surcharge = figureText(market.surchargeYen);
    if (plan.kind == PricePlan::Kind::TimeOfUse) {
        // Bands past kMaxTariffBands are left out of the form; rows with no band stay unused.
        for (qsizetype i = 0; i < plan.bands.size() && i < kMaxTariffBands; ++i) {
            const TariffBand &band = plan.bands[i];
            form.bands[std::size_t(i)] = {true, band.first, band.end, figureText(band.yen)};
        }
    }
    if (plan.kind == PricePlan::Kind::Flat)
        form.flat = figureText(plan.flatYen);
    return form;
}

PlanFormReading planFromForm(const PlanForm &form) {
    PlanFormReading reading;
    PricePlan &plan = reading.plan;
    plan.kind = form.kind;
    const auto read = [&reading](const QString &text, const QString &field, double &into) {
        // Only the first failing field is reported; after an error, later reads leave their
        // targets untouched.
        if (!reading.error.isEmpty())
            return;
        if (const std::optional<double> value = typedNumber(text))
            into = *value;
        else
            reading.error = notANumber(field);
    };
    switch (form.kind) {
    case PricePlan::Kind::None:
        // Returns at once, so planError is never consulted for a plan of no kind.
        return reading;
    case PricePlan::Kind::Market:
        read(form.loss, QStringLiteral("損失率"), plan.lossPercent);
        read(form.adder, QStringLiteral("加算額"), plan.adderYen);
        read(form.tax, QStringLiteral("消費税率"), plan.taxPercent);
        read(form.other, QStringLiteral("その他の従量料金"), plan.otherYen);
        read(form.surcharge, QStringLiteral("再エネ賦課金"), plan.surchargeYen);
        break;
    case PricePlan::Kind::TimeOfUse:
        for (const PlanForm::Band &band : form.bands) {
            if (!band.used)
                continue;
            // Each used row becomes a band in row order; a row whose price fails still appends a
            // band with 0 yen beside the error.
            TariffBand tariff{band.first, band.end, 0};
            read(band.yen, QStringLiteral("時間帯の単価"), tariff.yen);
            plan.bands.append(tariff);
        }
        break;
    case PricePlan::Kind::Flat:
        read(form.flat, QStringLiteral("定額の単価"), plan.flatYen);
        break;
    }
    // planError runs only when every figure parsed, so its message never replaces a not-a-number
    // one.
    if (reading.error.isEmpty())
        reading.error = planError(plan);
    return reading;
}

QStringList halfHourClockTexts(bool withEnd) {
    QStringList texts;
    // 48 half-hour starts (indexes 0..47), plus index 48 for 24:00 when ends are wanted.
    for (int index = 0; index < (withEnd ? 49 : 48); ++index)
        texts << halfHourClock(index);
    return texts;
}

ThresholdFormReading thresholdSettings(const ThresholdForm &form) {
    static const std::array<QString, 3> fields{QStringLiteral("通知する単価（以下）"),
                                               QStringLiteral("通知する単価（以上）"),
                                               QStringLiteral("通知するCO2")};
    ThresholdFormReading reading;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!form.on[i])
            continue;
        const std::optional<double> value = typedNumber(form.figures[i]);
        if (!value) {
            reading.error = notANumber(fields[i]);
            return reading;
        }
        // The price lines within the prices a plan takes; CO2 from none to coal's.
        const bool sensible =
            i < 2 ? *value >= -100 && *value <= 1000 : *value >= 0 && *value <= 2000;
        if (!sensible) {
            reading.error =
                fields[i] + (i < 2 ? QStringLiteral("は−100〜1,000円/kWhで入力して下さい。")
                                   : QStringLiteral("は0〜2,000g/kWhで入力して下さい。"));
            return reading;
        }
        // The figure is stored as figureText writes it, so "1,000" is kept as "1000"; a line that
        // is off keeps its empty value.
        reading.values[i] = figureText(*value);
    }
    return reading;
}

} // namespace kapparo
