/*
 * Parses the number a text begins with, clamps it to int, and turns CR line breaks into LF.
 */
#include "core/Text.h"

#include <cmath>
#include <limits>

namespace kapparo {

double leadingNumber(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    bool haveDigits = i > digitsStart;
    // A dot joins the number only with a digit on at least one side: ".5" gives 0.5, while "-."
    // gives 0.
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        if (j > i + 1 || haveDigits) {
            haveDigits = haveDigits || j > i + 1;
            i = j;
        }
    }
    if (!haveDigits)
        return 0;
    bool ok = false;
    const double value = text.left(i).toDouble(&ok);
    // A value too large for a double yields 0, not infinity.
    return ok && std::isfinite(value) ? value : 0;
}

QString displayText(const QString &text) {
    QString shown = text;
    // CRLF is replaced first, so each pair becomes one LF rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(CR, QChar(u'\n'));
    return shown;
}

int leadingInt(const QString &text) {
    const double value = std::trunc(leadingNumber(text));
    // Clamping before the cast keeps it in range: "3000000000" gives INT_MAX.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace kapparo
