#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

namespace kapparo {

struct Endpoints;

// The generating sources of an area's half-hour results, in the order the texts and the chart
// use. Pumped storage, batteries and the interconnectors are no sources: they only move power in
// time or between areas.
enum class MixSource {
    Nuclear,
    Coal,
    Lng,
    Oil,
    OtherThermal,
    Hydro,
    Geothermal,
    Biomass,
    Solar,
    Wind,
    Other,
};
inline constexpr int kMixSources = 11;

// What a source is called in the texts ("石炭", "LNG", "太陽光", …).
QString mixSourceName(MixSource source);

// Life-cycle emission factor of a source, grams of CO2 equivalent per kWh generated, and where the
// figure comes from. The one table of them: mixEmissionFactors().
struct EmissionFactor {
    MixSource source;
    int gramsPerKwh;
    const char *basis;
};
const std::array<EmissionFactor, kMixSources> &mixEmissionFactors();

// One half hour of an area's generation, MW averaged over the half hour.
struct HalfHourMix {
    bool published = false;               // the operator has written the half hour's figures
    std::array<double, kMixSources> mw{}; // each source's output; negative or empty counts as 0
    double solarCurtailedMw = 0; // 太陽光出力制御量: solar output thrown away by order
    double windCurtailedMw = 0;  // 風力出力制御量

    double output(MixSource source) const { return mw[std::size_t(source)]; }
    double total() const;
};
// Index i is the half hour from i*30 min to (i+1)*30 min of the day.
using DayMix = std::array<HalfHourMix, 48>;

// Today's and yesterday's half hours of an area's エリア需給実績 file.
struct GenerationMix {
    QDate today; // Japan's day the file was read for
    DayMix todayMix;
    DayMix yesterdayMix;
};

// Reads an area's month file (or Tohoku's day file), keeping the half hours of japanToday and the
// day before. Columns by name whatever their width (20 or 22 columns, half- or full-width
// brackets and letters), cells quoted or not, dates YYYYMMDD or Y/M/D, times H:MM or H:MM:SS
// marking the start of the half hour, or its end where the file runs 0:30 … 24:00; strict UTF-8
// when the header decodes as such, else CP932; CR LF or LF, with or without a final line end. A
// row of a date and a time with empty figures is a half hour not yet published; rows of commas
// only are skipped. Nothing for a text that is no such file (empty, an HTML page, a header
// without the needed columns), that is cut (a row with figures and fewer cells than the header)
// or that holds neither day.
std::optional<GenerationMix> readGenerationMix(QByteArrayView bytes, QDate japanToday);

// The mix as seen on another day: yesterday's reading has today's half hours as yesterday's;
// any older one is gone. Nothing of another day passes for today.
std::optional<GenerationMix> mixOfDay(const std::optional<GenerationMix> &mix, QDate japanToday);

// The mix after a download: the new reading, whose missing yesterday (a new month's file) is
// taken from the mix known before; a failed download (nothing read) keeps today's last good
// half hours, nothing older.
std::optional<GenerationMix> mixAfterDownload(const std::optional<GenerationMix> &read,
                                              const std::optional<GenerationMix> &known,
                                              QDate japanToday);

// A half hour of a day.
struct MixHalfHour {
    QDate day;
    int index = 0;
    HalfHourMix mix;
};
// The latest published half hour (today's, else yesterday's) of the mix as of japanNow's day.
std::optional<MixHalfHour> latestMixHalfHour(const std::optional<GenerationMix> &mix,
                                             const QDateTime &japanNow);

// Each source's share of the sources' sum, whole percent rounded to nearest; all 0 when the sum is.
std::array<int, kMixSources> mixShares(const HalfHourMix &mix);
// Σ(output × factor) / Σ(output) in g/kWh, unrounded; nothing when nothing was generated.
std::optional<double> co2Intensity(const HalfHourMix &mix);
// MW as 万kW, rounded to nearest (1,142 MW is 114).
int tenThousandKw(double mw);
// Whether the half hour had output thrown away by order (at least 1万kW once rounded).
bool hasCurtailment(const HalfHourMix &mix);

// The latest half hour is late when its end is more than this before now.
inline constexpr int kMixLateSeconds = 3 * 3600;

// The panel's line: "CO2 420g/kWh（13:00〜13:30）石炭 38%・LNG 27%・太陽光 20%" (its three
// largest sources); "…（4月15日 21:00時点）…" when late; "発電の内訳：今日の分はまだ発表されていま
// せん" when the file holds no published half hour of today or yesterday yet, "発電の内訳：取得でき
// ません" without a file.
QString mixLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);
// "再エネ出力制御：太陽光 114万kW（10:00〜10:30）" while the latest half hour (not late) has
// curtailment, else "".
QString curtailmentLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);
// "今日いちばんクリーンな3時間：10:00〜13:00（平均 210g/kWh）" over today's published half
// hours so far; "" before six contiguous ones are in.
QString cleanestHoursLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);
// The panel line's tooltip: every source with its share and MW, what the figure means, the
// cleanest hours and the day's range, and while curtailing that now is a good time to use power.
QString mixToolTip(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);
// The tray tooltip's line while curtailing, else "".
QString curtailmentTrayLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);

// The notification when curtailment first appears on a day.
struct CurtailmentNotice {
    QDate day;
    QString summary; // "再エネ出力制御（九州エリア）"
    QString body;
};
std::optional<CurtailmentNotice> curtailmentNotice(const std::optional<GenerationMix> &mix,
                                                   const QDateTime &japanNow,
                                                   const QString &areaLabel);

// The curtailment notices already said, as the settings keep them: "kyushu 2026-04-02;chugoku
// 2026-04-02" (an older single entry reads as a list of one). The list to keep once the area's
// notice of the day is said, other days dropped; nothing when it was said already.
std::optional<QString> curtailmentAnnouncedAfter(const QString &announced, const QString &areaKey,
                                                 QDate day);

// The overview's cells: "420g" of the latest half hour ("" when none or late), and "制御中" while
// curtailing ("" otherwise).
QString co2Cell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);
QString curtailmentCell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);

// What other programs read of the latest published half hour.
struct MixStatus {
    QDate day;
    int halfHour = 0; // index of the half hour in the day (0 = 0:00〜0:30)
    int co2GramsPerKwh = 0;
    std::array<int, kMixSources> sharePercent{};
    std::array<int, kMixSources> outputMw{};
    int solarCurtailedTenThousandKw = 0;
    int windCurtailedTenThousandKw = 0;
    int solarCurtailedMw = 0; // as the file writes it, rounded to whole MW
    int windCurtailedMw = 0;
    bool late = false; // more than kMixLateSeconds old
};
std::optional<MixStatus> mixStatus(const std::optional<GenerationMix> &mix,
                                   const QDateTime &japanNow);

// Stand for Japan's year and month (YYYYMM) or day (YYYYMMDD) in a results file's address.
inline const QString kMixMonthPlaceholder = QStringLiteral("{YYYYMM}");
inline const QString kMixDayPlaceholder = QStringLiteral("{YYYYMMDD}");

// The "mix" address of the area of the key in an areas' table JSON text (beside the area's other
// addresses) when it is an http(s) address with a host; "" otherwise (the 2011 file has none).
QString mixAddressFromJson(const QByteArray &json, const QString &areaKey);
// The preferences folder's table's address when the folder holds a table the area reader accepts,
// otherwise the shipped table's.
QString loadMixAddress(const QString &prefFolder, const QString &areaKey);
// The file of a day; the build's area base URL replaces scheme, host and port, as for the demand
// files. Empty for an empty address.
QUrl mixFileUrl(const QString &address, QDate japanDay, const Endpoints &endpoints);

} // namespace kapparo
