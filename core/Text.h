#pragma once

#include <QString>

namespace kapparo {

// The decimal number a text begins with ("8080abc" -> 8080, "13:00" -> 13, "0.6beta" -> 0.6),
// 0 when it begins with none. An optional sign is accepted, blanks are not skipped.
double leadingNumber(const QString &text);

// leadingNumber() truncated toward zero and clamped to the 32-bit range.
int leadingInt(const QString &text);

// The single carriage return that breaks lines inside the product's texts.
inline constexpr QChar CR = QChar(13);

// Texts keep CR as their line break; widgets and notification servers break at LF.
QString displayText(const QString &text);

} // namespace kapparo
