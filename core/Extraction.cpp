/*
 * Cuts the text between two markers out of a string, either for an XML-like tag or for any markers
 * from a 1-based position; both use one shared search.
 */
#include "core/Extraction.h"

namespace kapparo {

namespace {

QString between(const QString &source, qsizetype from, const QString &open, const QString &close) {
    if (open.isEmpty() || close.isEmpty() || from < 0 || from >= source.size())
        return {};
    const qsizetype p = source.indexOf(open, from);
    // The close marker is searched from `from`, not after the opening, so for "</a>x<a>" and name
    // a, q is 0, which is before begin 8, and the result is empty.
    const qsizetype q = source.indexOf(close, from);
    if (p < 0 || q < 0)
        return {};
    const qsizetype begin = p + open.size();
    if (q <= begin)
        return {};
    return source.mid(begin, q - begin);
}

} // namespace

QString StandardExtraction(const QString &source, const QString &name) {
    return between(source, 0, u'<' + name + u'>', QStringLiteral("</") + name + u'>');
}

QString StandardExtractionEXTENDED(const QString &source, int start, const QString &openMarker,
                                   const QString &closeMarker) {
    // Position 0 or below behaves as the first character.
    const qsizetype from = start < 1 ? 0 : qsizetype(start) - 1;
    return between(source, from, openMarker, closeMarker);
}

} // namespace kapparo
