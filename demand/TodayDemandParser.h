#pragma once

#include "demand/DemandParser.h"

#include <QDateTime>
#include <QString>

namespace kapparo {

// Which reader a demand text is for, decided from the text alone.
DemandLayout detectDemandLayout(const QString &text);

// Reads a text of today's layout (any area): fills the same result as the 2011 reader with
// layout Today. Never fatal.
DemandParse parseTodayDemand(const QString &text, const QString &tepcomode);

// The reader the text asks for. A text in neither layout (Unknown) is read by the 2011 reader when
// legacyFallback is set (its rules decide, fatal message included), and otherwise gives a result
// with layout Unknown (a failed refresh).
DemandParse parseAnyDemand(const QString &text, const QString &tepcomode, bool legacyFallback);

} // namespace kapparo
