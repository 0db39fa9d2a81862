#pragma once
// The small pieces the readers of comma-separated downloads share: lines ended by LF or CR LF,
// the fields of a line, and headings read the same whether a server writes them half- or
// full-width.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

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

} // namespace kapparo::csv
