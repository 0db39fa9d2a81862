#include "demand/ReserveMargin.h"

#include "core/Areas.h"
#include "core/CsvLines.h"

#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace kapparo {

namespace {

// Two days of ten areas are under a thousand rows; a reply far longer is not read to its end.
constexpr int kMaxReserveLines = 20000;

template <typename View> using FieldsOf = QVarLengthArray<View, 16>;

// The first fields of a line (up to maxFields), the quotes around a field removed (a comma inside
// quotes stays in its field; the download writes no quotes inside a field). The rows are read as
// UTF-8 bytes, the headings as text: the separators are ASCII in both.
template <typename View, typename Char>
FieldsOf<View> quotedFieldsOf(View line, qsizetype maxFields = 64) {
    FieldsOf<View> fields;
    qsizetype pos = 0;
    while (fields.size() < maxFields) {
        qsizetype end;
        View field;
        while (pos < line.size() && line[pos] == Char(' '))
            ++pos;
        if (pos < line.size() && line[pos] == Char('"')) {
            const qsizetype close = line.indexOf(Char('"'), pos + 1);
            const qsizetype innerEnd = close < 0 ? line.size() : close;
            field = line.sliced(pos + 1, innerEnd - pos - 1);
            end = close < 0 ? -1 : line.indexOf(Char(','), close + 1);
        } else {
            end = line.indexOf(Char(','), pos);
            field = end < 0 ? line.sliced(pos) : line.sliced(pos, end - pos);
        }
        fields.append(field.trimmed());
        if (end < 0)
            break;
        pos = end + 1;
    }
    return fields;
}

struct Columns {
    int date = -1;
    int time = -1;
    int area = -1;
    int margin = -1;

    bool complete() const { return date >= 0 && time >= 0 && area >= 0 && margin >= 0; }
    int last() const { return std::max({date, time, area, margin}); }
};

// The columns by their names: 対象年月日, 時刻, エリア名 or エリア, 広域予備率(%). The block
// number (ブロックNo, ブロックNo.) and the others are not needed.
Columns columnsOf(const FieldsOf<QStringView> &fields) {
    Columns columns;
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = csv::folded(fields[i]);
        if (columns.date < 0 && name == u"対象年月日")
            columns.date = i;
        else if (columns.time < 0 && name == u"時刻")
            columns.time = i;
        else if (columns.area < 0 && (name == u"エリア名" || name == u"エリア"))
            columns.area = i;
        else if (columns.margin < 0 && name.startsWith(u"広域予備率"))
            columns.margin = i;
    }
    return columns;
}

// A whole number of at most four digits; -1 for anything else.
int smallNumber(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 4)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "2022/08/02", "2022/8/2" (or with "-").
QDate dateOf(QByteArrayView text) {
    const char separator = text.contains('/') ? '/' : '-';
    const qsizetype first = text.indexOf(separator);
    const qsizetype second = first < 0 ? -1 : text.indexOf(separator, first + 1);
    if (second < 0)
        return {};
    const int year = smallNumber(text.first(first));
    const int month = smallNumber(text.sliced(first + 1, second - first - 1));
    const int day = smallNumber(text.sliced(second + 1));
    return year > 0 && month > 0 && day > 0 ? QDate(year, month, day) : QDate();
}

// "00:30" ... "24:00", the end of a half hour -> its index 0..47; -1 for anything else.
int endIndexOf(QByteArrayView text) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return -1;
    const int hour = smallNumber(text.first(colon));
    const int minute = smallNumber(text.sliced(colon + 1));
    if (hour < 0 || minute < 0 || (minute != 0 && minute != 30))
        return -1;
    const int end = hour * 60 + minute;
    return end >= 30 && end <= 24 * 60 ? end / 30 - 1 : -1;
}

// One area's day while reading: a handful of these, so a look-up walks them.
struct AreaDay {
    QByteArrayView area; // UTF-8, inside the download
    QDate day;
    HalfHourMargins margins;
};

const TableAddress &reserveAddress() {
    static const TableAddress address{QStringLiteral("reserve"),
                                      kReserveAddress,
                                      {{QStringLiteral("{FROM}"), QStringLiteral("2011%2F03%2F11")},
                                       {QStringLiteral("{TO}"), QStringLiteral("2011%2F03%2F12")}}};
    return address;
}

QString slashedDate(QDate day) {
    // The server wants the slashes of its dates sent encoded.
    return day.toString(QStringLiteral("yyyy/MM/dd")).replace(u'/', QStringLiteral("%2F"));
}

} // namespace

std::optional<ReserveTable> readReserveDownload(const QByteArray &bytes) {
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    if (body.trimmed().startsWith('<'))
        return std::nullopt; // the server's page for "no data"

    ReserveTable table;
    std::vector<AreaDay> days;
    Columns columns;
    std::size_t current = 0; // the area's day of the row before; rows cycle through the areas
    qsizetype pos = 0;
    for (int count = 0; pos < body.size() && count < kMaxReserveLines; ++count) {
        qsizetype end = body.indexOf('\n', pos);
        const qsizetype next = end < 0 ? body.size() : end + 1;
        if (end < 0)
            end = body.size();
        if (end > pos && body[end - 1] == '\r')
            --end;
        const QByteArrayView line = body.sliced(pos, end - pos);
        pos = next;
        if (line.trimmed().isEmpty())
            continue;
        if (!columns.complete()) {
            // Stamp and headings are few lines: read as text, headings folded to half-width.
            const QString text = QString::fromUtf8(line);
            const FieldsOf<QStringView> fields = quotedFieldsOf<QStringView, QChar>(text);
            if (table.stamp.isEmpty() && fields[0].endsWith(u"UPDATE"))
                table.stamp = fields[0].chopped(6).trimmed().toString();
            columns = columnsOf(fields);
            continue;
        }
        const FieldsOf<QByteArrayView> fields =
            quotedFieldsOf<QByteArrayView, char>(line, columns.last() + 1);
        if (fields.size() <= columns.last())
            continue;
        const QDate day = dateOf(fields[columns.date]);
        const int index = endIndexOf(fields[columns.time]);
        QByteArrayView area = fields[columns.area];
        if (area.endsWith("エリア"))
            area.chop(qsizetype(sizeof("エリア") - 1));
        if (!day.isValid() || index < 0 || area.isEmpty())
            continue;
        if (current + 1 < days.size() && days[current + 1].day == day &&
            days[current + 1].area == area) {
            ++current;
        } else if (current >= days.size() || days[current].day != day ||
                   days[current].area != area) {
            current = 0;
            while (current < days.size() &&
                   (days[current].day != day || days[current].area != area))
                ++current;
            if (current == days.size())
                days.push_back(AreaDay{area, day, {}});
        }
        bool ok = false;
        const double margin = fields[columns.margin].toDouble(&ok);
        if (ok && std::isfinite(margin))
            days[current].margins[std::size_t(index)] = margin;
    }
    for (const AreaDay &areaDay : days) {
        // Bytes that differ may still be one name (a stray byte-order mark is dropped): their
        // half hours are merged.
        const QString name = QString::fromUtf8(areaDay.area).trimmed();
        if (name.isEmpty())
            continue;
        HalfHourMargins &margins = table.margins[name][areaDay.day];
        for (std::size_t i = 0; i < margins.size(); ++i)
            if (areaDay.margins[i])
                margins[i] = areaDay.margins[i];
    }
    if (table.margins.isEmpty())
        return std::nullopt;
    return table;
}

std::optional<AreaReserve> areaReserve(const ReserveTable &table, const QString &areaName,
                                       QDate japanToday) {
    const auto area = table.margins.constFind(areaName);
    if (area == table.margins.cend())
        return std::nullopt;
    const auto today = area->constFind(japanToday);
    if (today == area->cend())
        return std::nullopt;
    return AreaReserve{*today, area->value(japanToday.addDays(1))};
}

std::optional<ReserveMinimum> lowestMargin(const HalfHourMargins &margins, int from) {
    std::optional<ReserveMinimum> lowest;
    for (int i = std::max(from, 0); i < int(margins.size()); ++i) {
        const std::optional<double> &margin = margins[std::size_t(i)];
        if (margin && (!lowest || *margin < lowest->margin))
            lowest = ReserveMinimum{*margin, i};
    }
    return lowest;
}

QString reserveAddressFromJson(const QByteArray &json) {
    return addressInTable(json, reserveAddress()).value_or(kReserveAddress);
}

QString loadReserveAddress(const QString &prefFolder) {
    return loadTableAddress(prefFolder, reserveAddress());
}

QUrl reserveDownloadUrl(const QString &address, QDate japanToday, const Endpoints &endpoints) {
    QString filled = address;
    filled.replace(QStringLiteral("{FROM}"), slashedDate(japanToday))
        .replace(QStringLiteral("{TO}"), slashedDate(japanToday.addDays(1)));
    return withServerOf(QUrl(filled), endpoints.reserveBase);
}

} // namespace kapparo
