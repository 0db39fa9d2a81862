#pragma once

#include <QString>

namespace kapparo {

// The text between the first "<name>" and the first "</name>" of source, both searched from the
// start; empty when either is missing or the closing tag does not follow the opening one.
// Positions count characters; tags are matched in the exact letter case given.
QString StandardExtraction(const QString &source, const QString &name);

// The text between the first openMarker and the first closeMarker at or after the 1-based
// character position start (both searched from start); empty on any absence.
QString StandardExtractionEXTENDED(const QString &source, int start, const QString &openMarker,
                                   const QString &closeMarker);

} // namespace kapparo
