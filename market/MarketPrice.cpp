/*
 * Parses the exchange's yearly day-ahead price CSV into per-day, per-area half-hour prices, and
 * builds the Japanese texts shown for them. readPriceFile scans from the file's end,
 * readMarketPrices joins today's fiscal-year file with the next year's for tomorrow, and
 * pricesOfDay rolls a reading forward when the day changes. bandAt and cheapestWindow find the
 * cheapest and dearest runs, which the line, notice and cell functions format through priceText
 * and bandText. The only shared state is the price address table, built once on first use.
 */
#include "market/MarketPrice.h"

#include "core/Areas.h"
#include "core/CsvLines.h"
#include "core/HalfHour.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kapparo {

namespace {

// One entry per half hour; the exchange's time codes 1..48 map to indexes 0..47.
constexpr int kHalfHours = 48;

// The header: strict UTF-8 when it decodes as such (a byte-order mark allowed), else CP932.
QString decodedHeader(QByteArrayView header) {
    // The byte-order mark is dropped first, so it cannot stick to the first column's name.
    if (header.startsWith("\xEF\xBB\xBF"))
        header = header.sliced(3);
    // A stateless decoder flags any invalid byte through hasError, and then the whole header is
    // decoded as Shift_JIS instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(header);
    if (utf8.hasError())
        text = QStringDecoder("Shift_JIS").decode(header);
    return text;
}

// Column indexes from the header; -1 means the column was not found, which readPriceFile refuses
// for date and code.
struct Columns {
    int date = -1;
    int code = -1;
    QList<QPair<QString, int>> areas; // area name -> column
};

Columns columnsOf(const QString &header) {
    Columns columns;
    const csv::Fields fields = csv::fieldsOf(header);
    for (int i = 0; i < fields.size(); ++i) {
        QString name = csv::folded(fields[i]);
        // One pair of surrounding quotes is removed, so a quoted header names its columns the same
        // way as an unquoted one.
        if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
            name = name.sliced(1, name.size() - 2).trimmed();
        // The first 受渡日 and 時刻コード columns are kept and later duplicates are ignored; every エリアプライス
        // column adds an area.
        if (name == u"受渡日" && columns.date < 0) {
            columns.date = i;
        } else if (name == u"時刻コード" && columns.code < 0) {
            columns.code = i;
        } else if (name.startsWith(u"エリアプライス")) {
            // The 7-character prefix is cut, then everything from the first '(':
            // "エリアプライス東京(円/kWh)" gives "東京". Without a '(' indexOf is -1, and left(-1) keeps the
            // whole name.
            QString area = name.sliced(7);
            area = area.left(area.indexOf(u'(')).trimmed();
            if (!area.isEmpty())
                columns.areas.append({area, i});
        }
    }
    return columns;
}

// The fields of a data line (bytes: the lines after the header are dates and figures).
QVarLengthArray<QByteArrayView, 24> fieldsOf(QByteArrayView line) {
    // Splits at every comma: a trailing comma yields an empty last field, and a line without
    // commas yields one field.
    QVarLengthArray<QByteArrayView, 24> fields;
    qsizetype start = 0;
    // Each pass looks for the next comma in the rest of the line, then moves start past it.
    for (qsizetype comma; (comma = line.sliced(start).indexOf(',')) >= 0; start += comma + 1)
        fields.append(line.sliced(start, comma));
    fields.append(line.sliced(start));
    return fields;
}

// Minutes since midnight as "H:MM": 570 gives "9:30", and 1440 gives "24:00", so a band that ends
// the day reads that way.
QString clockText(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Only a strictly lower (or higher) price replaces the band, so on a tie the earliest half hour
// stays. Prices 5,3,3,4,3 give the lowest band 1..2; the later 3 at index 4 is not part of it.
std::optional<PriceBand> bandAt(const HalfHourPrices &prices, bool lowest) {
    std::optional<PriceBand> band;
    for (int i = 0; i < kHalfHours; ++i) {
        const std::optional<double> &price = prices[std::size_t(i)];
        if (price && (!band || (lowest ? *price < band->price : *price > band->price)))
            band = PriceBand{*price, i, i};
    }
    if (band)
        while (band->last + 1 < kHalfHours && prices[std::size_t(band->last + 1)] == band->price)
            ++band->last;
    return band;
}

const TableAddress &priceAddress() {
    static const TableAddress address{
        QStringLiteral("price"), kPriceAddress, {{QStringLiteral("{FY}"), QStringLiteral("2026")}}};
    return address;
}

// Gives, for example, "0.01円（9:30〜13:00）".
QString bandWithPrice(const PriceBand &band) {
    return priceText(band.price) + u'（' + bandText(band.first, band.last) + u'）';
}

// "最安 0.01円（9:30〜13:00）最高 50.00円（20:00〜20:30）"
QString cheapestAndDearest(const HalfHourPrices &prices) {
    const std::optional<PriceBand> low = cheapestBand(prices);
    const std::optional<PriceBand> high = dearestBand(prices);
    // Both bands are missing together, when the day has no price at all, and the text is then
    // empty.
    if (!low || !high)
        return {};
    return QStringLiteral("最安 ") + bandWithPrice(*low) + QStringLiteral("最高 ") +
           bandWithPrice(*high);
}

// The pointer points into prices' map and is valid only while that optional is neither changed nor
// destroyed.
const HalfHourPrices *tomorrowOf(const std::optional<MarketPrices> &prices, const QString &area) {
    if (!prices)
        return nullptr;
    const auto it = prices->tomorrowPrices.constFind(area);
    return it == prices->tomorrowPrices.cend() ? nullptr : &*it;
}

} // namespace

std::optional<PriceFile> readPriceFile(const QByteArray &bytes, QDate first, QDate last) {
    const QByteArrayView body(bytes);
    // A body without a final line end is taken as a download cut off mid-line.
    if (body.isEmpty() || !body.endsWith('\n'))
        return std::nullopt;
    // The body ends with '\n', so this always finds a line end, at the latest the final one.
    const qsizetype headerEnd = body.indexOf('\n');
    const Columns columns = columnsOf(decodedHeader(body.first(headerEnd)));
    if (columns.date < 0 || columns.code < 0 || columns.areas.isEmpty())
        return std::nullopt;

    PriceFile file;
    // Records, per day, which of the 48 time codes appeared, so that whole days can be told from
    // partial ones.
    QHash<QDate, std::array<bool, kHalfHours>> seen;
    QDate fileLastDay;
    // From the end back to the first line before the asked days.
    qsizetype end = body.size() - 1; // the final line end
    while (end > headerEnd) {
        // The previous '\n' is at least headerEnd, so start never reaches back into the header;
        // end then moves to that line end.
        const qsizetype start = body.lastIndexOf('\n', end - 1) + 1;
        QByteArrayView line = body.sliced(start, end - start);
        end = start - 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const auto fields = fieldsOf(line);
        if (fields.size() <= columns.date || fields.size() <= columns.code)
            continue;
        const QDate day = csv::slashDateOf(fields[columns.date]);
        if (!day.isValid())
            continue;
        // The first dated line met from the end carries the file's last day.
        if (!fileLastDay.isValid())
            fileLastDay = day;
        // Lines run in ascending date order, so the first day before `first` ends the scan and
        // earlier days are never parsed.
        if (day < first)
            break;
        const std::optional<int> code = csv::intOf(csv::unquoted(fields[columns.code]));
        // Days after `last` are skipped, but the scan goes on toward the asked days.
        if (day > last || !code || *code < 1 || *code > kHalfHours)
            continue;
        const std::size_t index = std::size_t(*code - 1);
        seen[day][index] = true;
        // Creates the day and area entries on first use; a column beyond the line's fields leaves
        // that half hour unset.
        AreaPrices &areas = file.days[day];
        for (const auto &[area, column] : columns.areas)
            areas[area][index] =
                column < fields.size() ? csv::numberOf(fields[column]) : std::nullopt;
    }
    // A day with any missing code is dropped if it is the file's last day and fails the whole read
    // otherwise. If the file ends at today with 30 codes, today is dropped and marketPricesOf then
    // yields nothing.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (std::find(it->cbegin(), it->cend(), false) == it->cend())
            continue;
        if (it.key() != fileLastDay)
            return std::nullopt; // a day cut short in the middle of the file
        file.days.remove(it.key());
    }
    return file;
}

std::optional<MarketPrices> marketPricesOf(const std::optional<PriceFile> &todayFile,
                                           const std::optional<PriceFile> &tomorrowFile,
                                           QDate japanToday) {
    if (!todayFile || !todayFile->days.contains(japanToday))
        return std::nullopt;
    MarketPrices prices;
    prices.today = japanToday;
    prices.todayPrices = todayFile->days.value(japanToday);
    const QDate tomorrow = japanToday.addDays(1);
    // Tomorrow comes from today's file when it is there, and from the next fiscal year's file only
    // otherwise.
    if (todayFile->days.contains(tomorrow))
        prices.tomorrowPrices = todayFile->days.value(tomorrow);
    else if (tomorrowFile && tomorrowFile->days.contains(tomorrow))
        prices.tomorrowPrices = tomorrowFile->days.value(tomorrow);
    return prices;
}

std::optional<MarketPrices> readMarketPrices(const QByteArray &todayFileBytes,
                                             const QByteArray &tomorrowFileBytes,
                                             QDate japanToday) {
    const QDate tomorrow = japanToday.addDays(1);
    std::optional<PriceFile> next;
    // The next year's file is read for tomorrow alone, and only when bytes were given.
    if (!tomorrowFileBytes.isEmpty())
        next = readPriceFile(tomorrowFileBytes, tomorrow, tomorrow);
    return marketPricesOf(readPriceFile(todayFileBytes, japanToday, tomorrow), next, japanToday);
}

std::optional<MarketPrices> pricesOfDay(const std::optional<MarketPrices> &prices,
                                        QDate japanToday) {
    if (!prices)
        return std::nullopt;
    if (prices->today == japanToday)
        return prices;
    // A reading of the 5th that holds the 6th's prices, asked for on the 6th, becomes the 6th with
    // tomorrow empty.
    if (prices->today.addDays(1) == japanToday && prices->hasTomorrow())
        return MarketPrices{japanToday, prices->tomorrowPrices, {}};
    return std::nullopt;
}

int fiscalYear(QDate day) {
    // March 31 of 2025 gives 2024; April 1 of 2025 gives 2025.
    return day.month() >= 4 ? day.year() : day.year() - 1;
}

QString priceAddressFromJson(const QByteArray &json) {
    return addressInTable(json, priceAddress()).value_or(kPriceAddress);
}

QString loadPriceAddress(const QString &prefFolder) {
    return loadTableAddress(prefFolder, priceAddress());
}

QUrl priceFileUrl(const QString &address, int year, const Endpoints &endpoints) {
    QString filled = address;
    filled.replace(QStringLiteral("{FY}"), QString::number(year));
    return withServerOf(QUrl(filled), endpoints.priceBase);
}

QString priceAreaName(const QString &areaKey) {
    // The price columns name the areas as the reserve download does; the market has no Okinawa,
    // and the 2011 file asks for no price.
    if (areaKey == u"okinawa" || areaKey == kLegacyAreaKey)
        return {};
    return areaShortName(areaKey);
}

std::optional<PriceBand> cheapestBand(const HalfHourPrices &prices) {
    return bandAt(prices, true);
}

std::optional<PriceBand> dearestBand(const HalfHourPrices &prices) {
    return bandAt(prices, false);
}

std::optional<PriceWindow> cheapestThreeHours(const HalfHourPrices &prices) {
    return cheapestWindow(prices, 6);
}

std::optional<PriceWindow> cheapestWindow(std::span<const std::optional<double>> prices,
                                          int halfHours, int from) {
    std::optional<PriceWindow> best;
    // Sums are taken in integer thousandths of a yen, so windows compare exactly, and the strict <
    // keeps the earliest on a tie.
    std::optional<long long> bestSum; // in 0.001 円 steps: no rounding decides a tie
    const int count = int(prices.size());
    if (halfHours <= 0)
        return best;
    // The last start is count - halfHours; when halfHours exceeds count, no window is tried.
    for (int first = std::max(from, 0); first + halfHours <= count; ++first) {
        long long sum = 0;
        bool whole = true;
        for (int i = first; i < first + halfHours && whole; ++i) {
            const std::optional<double> &price = prices[std::size_t(i)];
            // An unset price, or one of magnitude 1e9 or more, spoils the window and keeps llround
            // within range.
            whole = price && std::abs(*price) < 1.0e9;
            if (whole)
                sum += std::llround(*price * 1000.0);
        }
        if (whole && (!bestSum || sum < *bestSum)) {
            bestSum = sum;
            // Six prices of 10.00 sum to 60000, and the mean is 60000 / 6000 = 10.0.
            best = PriceWindow{first, double(sum) / (1000.0 * halfHours)};
        }
    }
    return best;
}

QString priceText(double price) {
    return QString::number(price, 'f', 2) + u'円';
}

QString bandText(int first, int last) {
    // The end shows last + 1, so the last half hour counts in full: bandText(19, 20) gives
    // "9:30〜10:30".
    return clockText(first * 30) + QChar(0x301C) + clockText((last + 1) * 30);
}

QString priceLine(const std::optional<MarketPrices> &prices, const QString &areaKey,
                  const QString &areaLabel, const QDateTime &japanNow) {
    const QString area = priceAreaName(areaKey);
    if (area.isEmpty())
        return QStringLiteral("市場価格：") + areaLabel + QStringLiteral("にはありません");
    // The reading is rolled to japanNow's day first, so yesterday's prices never pass for today's.
    const std::optional<MarketPrices> current = pricesOfDay(prices, japanNow.date());
    if (!current || !current->todayPrices.contains(area))
        return QStringLiteral("市場価格：取得できません");
    return dayPriceLine(QStringLiteral("市場価格："), current->todayPrices.value(area),
                        tomorrowOf(current, area), halfHourIndex(japanNow.time()));
}

QString dayPriceLine(const QString &heading, const HalfHourPrices &today,
                     const HalfHourPrices *tomorrow, int index) {
    // The array is indexed without a check, so index must be within 0..47.
    const std::optional<double> now = today[std::size_t(index)];
    const QString line = heading + QStringLiteral("現在 ") +
                         (now ? priceText(*now) : QStringLiteral("―")) + u'（' +
                         bandText(index, index) + u'）' + QStringLiteral("明日 ");
    const QString bands = tomorrow ? cheapestAndDearest(*tomorrow) : QString();
    // With no tomorrow for the area, or no price in it, the line says that tomorrow is not yet
    // published.
    return line + (bands.isEmpty() ? QStringLiteral("まだ発表されていません") : bands);
}

QString cheapestHoursLine(const std::optional<MarketPrices> &prices, const QString &areaKey) {
    const HalfHourPrices *tomorrow = tomorrowOf(prices, priceAreaName(areaKey));
    const std::optional<PriceWindow> window =
        tomorrow ? cheapestThreeHours(*tomorrow) : std::nullopt;
    if (!window)
        return {};
    // Six half hours end at first + 5: a window starting at 19 reads "9:30〜12:30".
    return QStringLiteral("明日いちばん安い3時間：") + bandText(window->first, window->first + 5) +
           QStringLiteral("（平均 ") + priceText(window->mean) + u'）';
}

std::optional<PriceNotice> tomorrowPriceNotice(const std::optional<MarketPrices> &prices,
                                               const QString &areaKey, const QString &areaLabel,
                                               const HalfHourPrices *paidTomorrow) {
    const HalfHourPrices *tomorrow = tomorrowOf(prices, priceAreaName(areaKey));
    if (!tomorrow)
        return std::nullopt;
    const QString bands = cheapestAndDearest(*tomorrow);
    const std::optional<PriceWindow> window = cheapestThreeHours(*tomorrow);
    // A tomorrow entry with no price at all gives no notice.
    if (bands.isEmpty())
        return std::nullopt;
    PriceNotice notice{QStringLiteral("明日の市場価格（") + areaLabel + u'）', bands};
    if (paidTomorrow) {
        const std::optional<PriceBand> low = cheapestBand(*paidTomorrow);
        const std::optional<PriceBand> high = dearestBand(*paidTomorrow);
        // A flat plan (one price all day) has low equal to high, and adds no line.
        if (low && high && low->price != high->price)
            notice.body +=
                u'\r' + QStringLiteral("あなたの単価：") + cheapestAndDearest(*paidTomorrow);
    }
    if (window)
        notice.body += u'\r' + QStringLiteral("いちばん安い3時間：") +
                       bandText(window->first, window->first + 5);
    return notice;
}

QString currentPriceCell(const std::optional<MarketPrices> &prices, const QString &areaKey,
                         const QDateTime &japanNow) {
    const QString area = priceAreaName(areaKey);
    if (area.isEmpty())
        return QStringLiteral("なし");
    const std::optional<MarketPrices> current = pricesOfDay(prices, japanNow.date());
    if (!current)
        return {};
    // An area missing from today's map gives an array of unset prices, so the cell is empty.
    const std::optional<double> now =
        current->todayPrices.value(area)[std::size_t(halfHourIndex(japanNow.time()))];
    return now ? priceText(*now) : QString();
}

QString cheapestBandCell(const std::optional<MarketPrices> &prices, const QString &areaKey) {
    const QString area = priceAreaName(areaKey);
    if (area.isEmpty())
        return QStringLiteral("なし");
    const HalfHourPrices *tomorrow = tomorrowOf(prices, area);
    const std::optional<PriceBand> band = tomorrow ? cheapestBand(*tomorrow) : std::nullopt;
    // Price and band are separated by a space: "0.01円 9:30〜13:00".
    return band ? priceText(band->price) + u' ' + bandText(band->first, band->last) : QString();
}

} // namespace kapparo
