#pragma once
// The small pieces the readers of comma-separated downloads share: lines ended by LF or CR LF,
// the fields of a line, and headings read the same whether a server writes them half- or
// full-width.

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <optional>

namespace kapparo::csv {

using Fields = QVarLengthArray<QStringView, 16>;

// Lines ended by LF or CR LF (the CR is not part of the line); the text after the last line end
// is a line too when it is not empty. At most maxLines lines.
class Lines {
public:
    Lines(QStringView text, int maxLines) : m_text(text), m_maxLines(maxLines) {}

    bool next(QStringView &line) {
        if (m_pos >= m_text.size() || m_count >= m_maxLines)
            return false;
        qsizetype end = m_text.indexOf(u'\n', m_pos);
        const qsizetype next = end < 0 ? m_text.size() : end + 1;
        if (end < 0)
            end = m_text.size();
        else if (end > m_pos && m_text[end - 1] == u'\r')
            --end;
        line = m_text.sliced(m_pos, end - m_pos);
        m_pos = next;
        ++m_count;
        return true;
    }
    int count() const { return m_count; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_count = 0;
    int m_maxLines;
};

// The position of c in text from `from` on, -1 when there is none: a plain scan, quicker than
// QStringView::indexOf() over the few characters of a field.
inline qsizetype indexOf(QStringView text, char16_t c, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i].unicode() == c)
            return i;
    return -1;
}

// The fields between the commas of a line, as they are (no quotes removed).
inline Fields fieldsOf(QStringView line) {
    Fields fields;
    qsizetype start = 0;
    for (qsizetype comma; (comma = indexOf(line, u',', start)) >= 0; start = comma + 1)
        fields.append(line.sliced(start, comma - start));
    fields.append(line.sliced(start));
    return fields;
}

// QStringView::trimmed(), at once for a field that begins and ends with a visible ASCII character.
inline QStringView trimmed(QStringView field) {
    const auto visible = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; };
    if (field.isEmpty() || (visible(field.front()) && visible(field.back())))
        return field;
    return field.trimmed();
}

inline QStringView firstField(QStringView line) {
    const qsizetype comma = line.indexOf(u',');
    return (comma < 0 ? line : line.first(comma)).trimmed();
}

// Headings write digits, letters, brackets and "%" half- or full-width depending on the area:
// the full-width forms read as their ASCII twins.
inline QString folded(QStringView text) {
    QString out = text.trimmed().toString();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

// The fields of the byte-level readers (the price file, the generation mix), read where the row is
// split: a field without its spaces and its quotes.
inline QByteArrayView unquoted(QByteArrayView field) {
    field = field.trimmed();
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.sliced(1, field.size() - 2).trimmed();
    return field;
}

// A whole field as a whole number; nothing where it is none.
inline std::optional<int> intOf(QByteArrayView text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.isEmpty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A whole field (spaces and quotes taken off) as a finite number; nothing where it is none.
inline std::optional<double> numberOf(QByteArrayView field) {
    field = unquoted(field);
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.isEmpty() || error != std::errc() || end != field.data() + field.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "2026/04/19" or "2026/4/19" (spaces and quotes taken off); an invalid date where it is none.
inline QDate slashDateOf(QByteArrayView text) {
    text = unquoted(text);
    const qsizetype a = text.indexOf('/');
    const qsizetype b = a < 0 ? -1 : text.sliced(a + 1).indexOf('/');
    if (a < 0 || b < 0)
        return {};
    const auto year = intOf(text.first(a));
    const auto month = intOf(text.sliced(a + 1, b));
    const auto day = intOf(text.sliced(a + 2 + b));
    return year && month && day ? QDate(*year, *month, *day) : QDate();
}

} // namespace kapparo::csv
