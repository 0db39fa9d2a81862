/*
 * Keeps area days in one SQLite file in WAL mode, reached through a named Qt connection unique to
 * each HistoryStore. open runs check, which opens the file, validates its version and tables,
 * switches to WAL and migrates to kSchemaVersion in one transaction. A file that is not SQLite, is
 * newer or lacks its tables is moved aside by moveAside, and a new file is started. record writes
 * whole days in one transaction, replacing a day's hours and five-minute rows while merging half
 * hours; days, recordedDays and hasDemand read the file back. Until open succeeds, the other calls
 * return empty results or failure.
 */
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cmath>

namespace kapparo {

namespace {

// SQLite's result codes as Qt's driver reports them.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

// The driver reports the native code as text; a code that is not a number reads as 0 and matches
// no case below.
int nativeCode(const QSqlError &error) {
    return error.nativeErrorCode().toInt();
}

bool isBusy(const QSqlError &error) {
    // An extended code such as 517 masks to 5 and counts as busy.
    const int code = nativeCode(error) & 0xff; // extended codes keep the primary one below
    return code == kBusy || code == kLocked;
}

// check moves a corrupt file, or one that is not a database, aside.
bool isBroken(const QSqlError &error) {
    const int code = nativeCode(error) & 0xff;
    return code == kCorrupt || code == kNotADatabase;
}

// The order follows the schema versions: kSchema1 creates the first six tables and kSchema2 the
// last. check counts tables by this order, and pruneBefore skips the first.
const QStringList kTables = {QStringLiteral("areas"),         QStringLiteral("days"),
                             QStringLiteral("hours"),         QStringLiteral("five_minutes"),
                             QStringLiteral("half_hours"),    QStringLiteral("peak_forecasts"),
                             QStringLiteral("mix_half_hours")};

// The schema of version 1. Days are yyyymmdd numbers, figures REAL (SQLite keeps whole numbers
// as integers on disk); tables without row ids keep a year of an area small.
const char *const kSchema1[] = {
    "CREATE TABLE areas(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)",
    "CREATE TABLE days(area INTEGER NOT NULL, day INTEGER NOT NULL, stamp TEXT, read_at TEXT, "
    "peak_supply REAL, PRIMARY KEY(area, day)) WITHOUT ROWID",
    "CREATE TABLE hours(area INTEGER NOT NULL, day INTEGER NOT NULL, hour INTEGER NOT NULL, "
    "actual REAL, forecast REAL, supply REAL, PRIMARY KEY(area, day, hour)) WITHOUT ROWID",
    "CREATE TABLE five_minutes(area INTEGER NOT NULL, day INTEGER NOT NULL, slot INTEGER NOT "
    "NULL, actual REAL, solar REAL, wind REAL, PRIMARY KEY(area, day, slot)) WITHOUT ROWID",
    "CREATE TABLE half_hours(area INTEGER NOT NULL, day INTEGER NOT NULL, slot INTEGER NOT NULL, "
    "reserve REAL, price REAL, PRIMARY KEY(area, day, slot)) WITHOUT ROWID",
    // target 0: the file's own day, 1: the next day; kind 0: usage peak, 1: demand peak.
    "CREATE TABLE peak_forecasts(area INTEGER NOT NULL, day INTEGER NOT NULL, target INTEGER NOT "
    "NULL, kind INTEGER NOT NULL, usage INTEGER, reserve INTEGER, band TEXT, supply INTEGER, "
    "expected INTEGER, PRIMARY KEY(area, day, target, kind)) WITHOUT ROWID",
};

// Version 2: the generation of every published half hour, one column per source in MixSource's
// order (MW), then the solar and wind output thrown away by order.
const char *const kSchema2[] = {
    "CREATE TABLE mix_half_hours(area INTEGER NOT NULL, day INTEGER NOT NULL, slot INTEGER NOT "
    "NULL, nuclear REAL, coal REAL, lng REAL, oil REAL, other_thermal REAL, hydro REAL, "
    "geothermal REAL, biomass REAL, solar REAL, wind REAL, other REAL, solar_curtailed REAL, "
    "wind_curtailed REAL, PRIMARY KEY(area, day, slot)) WITHOUT ROWID",
};
// record and days address the mix columns by position, with 11 sources after area, day and slot,
// so the source count is pinned here.
static_assert(kMixSources == 11, "mix_half_hours has a column per source");

// 2023-10-06 gives 20231006, so numeric order is date order and BETWEEN selects a date range.
int dayKey(QDate day) {
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// The inverse of dayKey: 20231006 gives 2023, 10 and 6.
QDate dayOfKey(int key) {
    return QDate(key / 10000, key / 100 % 100, key % 100);
}

// An unset or non-finite value is bound as a NULL of double type, so the column never stores NaN
// or infinity.
QVariant bound(const std::optional<double> &value) {
    if (!value || !std::isfinite(*value))
        return QVariant(QMetaType::fromType<double>());
    return *value;
}

// An unset percentage is bound as a NULL of int type.
QVariant bound(const std::optional<int> &value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

// The unused bool tells this overload apart from the one above; callers pass true.
QVariant bound(const std::optional<qint32> &value, bool) {
    return value ? QVariant(int(*value)) : QVariant(QMetaType::fromType<int>());
}

// A NULL column reads back as unset, so a figure that was never written stays unset.
std::optional<double> doubleOf(const QVariant &value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

std::optional<int> intOf(const QVariant &value) {
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// A statement prepared once for a write, run once per row.
class Statement {
public:
    // A failed prepare is remembered, and every run then fails without executing.
    Statement(const QSqlDatabase &db, const QString &sql) : m_query(db) {
        m_ok = m_query.prepare(sql);
    }
    bool run(const QVariantList &values) {
        if (!m_ok)
            return false;
        // Values bind by position to the placeholders, in order.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        // After a failed exec, each later run returns false without executing.
        m_ok = m_query.exec();
        return m_ok;
    }
    // Reports the last prepare or exec.
    bool ok() const { return m_ok; }
    QSqlError error() const { return m_query.lastError(); }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    bool m_ok = false;
};

} // namespace

// Each store names its connection with a fresh UUID, so two stores in one process never share a Qt
// connection.
HistoryStore::HistoryStore(const QString &folder, int busyTimeoutMs)
    : m_folder(folder), m_connection(QStringLiteral("history-") + QUuid::createUuid().toString()),
      m_busyTimeoutMs(busyTimeoutMs) {}

HistoryStore::~HistoryStore() {
    // Releases the connection so that no handle outlives the store.
    close();
}

QString HistoryStore::path() const {
    return QDir(m_folder).filePath(kFileName);
}

// database(name, false) returns the handle without opening it, so this check never opens a closed
// file.
bool HistoryStore::isOpen() const {
    return QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

void HistoryStore::close() {
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The handle lives in its own scope so that no QSqlDatabase copy is alive when
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

HistoryStore::Opened HistoryStore::open(const QDateTime &now) {
    // Starts from a closed connection and no broken path. An empty folder, or one that cannot be
    // created, makes history unavailable.
    close();
    m_brokenPath.clear();
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return Opened::Unavailable;
    // check returns Replaced when it moved a broken file aside; a second check then creates a new
    // file in its place.
    Opened opened = check(now);
    if (opened != Opened::Replaced)
        return opened;
    // The broken file is out of the way: start a new one.
    const QString broken = m_brokenPath;
    // The second check can move a file aside too and overwrite m_brokenPath, so the first broken
    // path is kept and put back. The caller sees Replaced only when the new file is ready.
    opened = check(now);
    m_brokenPath = broken;
    return opened == Opened::Ready ? Opened::Replaced : opened;
}

HistoryStore::Opened HistoryStore::check(const QDateTime &now) {
    enum class State { Ready, Broken, Busy, Unavailable };
    // Every handle on the connection ends with this block, before it is closed or moved aside.
    const State state = [&] {
        // Registers the connection under m_connection. Each result other than Ready closes it
        // again, through moveAside or close below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path());
        // Waits up to m_busyTimeoutMs for a lock held by another connection before an error
        // reports busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        // Maps an error to the file's state: broken files are moved aside, busy ones report Busy,
        // and any other error leaves history unavailable.
        const auto failed = [](const QSqlError &error) {
            return isBroken(error) ? State::Broken
                   : isBusy(error) ? State::Busy
                                   : State::Unavailable;
        };
        if (!db.open())
            return failed(db.lastError());
        QSqlQuery query(db);
        // Reading the schema reads the file's header: a file that is no SQLite fails here.
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return failed(query.lastError());
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString();
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return failed(query.lastError());
        // A file just created reads version 0 with no tables.
        const int version = query.value(0).toInt();
        query.finish();
        // A newer schema, or tables that are not ours: not a file this build may write.
        if (version > kSchemaVersion || (version == 0 && !tables.isEmpty()))
            return State::Broken;
        // Every table the file's version had must be there, whether it is migrated or not.
        const qsizetype tablesOfVersion = version >= 2 ? kTables.size() : version == 1 ? 6 : 0;
        // Version 1 needs the first six names of kTables, version 2 all seven, and version 0 (an
        // empty file) none.
        for (const QString &table : kTables.first(tablesOfVersion))
            if (!tables.contains(table))
                return State::Broken;

        // WAL: a writer killed in the middle loses its own transaction only, and readers of
        // other programs do not block the refresh's write.
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
            return failed(query.lastError());
        // Any journal mode other than wal leaves history unavailable without moving the file.
        if (query.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
            return State::Unavailable;
        query.finish();
        // Its result is not checked; a failure leaves the connection's setting as it was.
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));

        if (version < kSchemaVersion) {
            // Migrations: each step from its version to the next, all in one transaction.
            if (!db.transaction())
                return failed(db.lastError());
            bool ok = true;
            // A version 1 file skips kSchema1 and runs only kSchema2; an empty file runs both.
            if (version < 1)
                for (const char *statement : kSchema1)
                    ok = ok && query.exec(QString::fromLatin1(statement));
            if (version < 2)
                for (const char *statement : kSchema2)
                    ok = ok && query.exec(QString::fromLatin1(statement));
            // user_version rises inside the same transaction, so a rolled-back migration keeps the
            // old version and tables together.
            ok = ok && query.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
            if (!ok || !db.commit()) {
                // Takes the failed statement's error when a statement failed, otherwise the
                // commit's.
                const QSqlError error = ok ? db.lastError() : query.lastError();
                // Finishes the query before rollback so that no statement is left active on the
                // connection.
                query.finish();
                db.rollback();
                return failed(error);
            }
        }
        return State::Ready;
    }();
    switch (state) {
    case State::Ready:
        return Opened::Ready;
    case State::Broken:
        // A broken file is renamed away and the caller checks again; if the rename fails, history
        // is unavailable.
        return moveAside(now) ? Opened::Replaced : Opened::Unavailable;
    case State::Busy:
        close();
        return Opened::Busy;
    case State::Unavailable:
        break;
    }
    close();
    return Opened::Unavailable;
}

bool HistoryStore::moveAside(const QDateTime &now) {
    close();
    // A name such as the path plus ".broken-20231006-235500", then with "-2", "-3" and so on while
    // a file of that name already exists.
    const QString name =
        path() + QStringLiteral(".broken-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = name;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = name + u'-' + QString::number(n);
    // If the main file cannot be renamed, nothing else moves and the store stays unavailable.
    if (!QFile::rename(path(), target))
        return false;
    // A journal left beside the new file would be taken for its own.
    for (const QString suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // A journal file that cannot be renamed along with the main file is deleted instead.
        if (QFileInfo::exists(path() + suffix) && !QFile::rename(path() + suffix, target + suffix))
            QFile::remove(path() + suffix);
    }
    m_brokenPath = target;
    return true;
}

// Looks up the area's id and creates its row on first use. Returns -1 and sets error when the
// insert fails. Inside record's transaction, a new area rolls back with a failed write.
int HistoryStore::areaId(const QString &area, QSqlError *error) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM areas WHERE key = ?"));
    query.addBindValue(area);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    query.prepare(QStringLiteral("INSERT INTO areas(key) VALUES(?)"));
    query.addBindValue(area);
    if (query.exec())
        return query.lastInsertId().toInt();
    *error = query.lastError();
    return -1;
}

HistoryStore::Written HistoryStore::record(const QList<HistoryDay> &days) {
    if (!isOpen())
        return Written::Failed;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // All days go in one transaction, so every day is written or none is; a lock held elsewhere
    // gives Busy rather than Failed.
    if (!db.transaction())
        return isBusy(db.lastError()) ? Written::Busy : Written::Failed;
    QSqlError error;
    const auto write = [&]() -> bool {
        // Each statement is prepared once for all the days; a prepare failure shows on its first
        // run.
        Statement dayRow(db,
                         QStringLiteral("INSERT OR REPLACE INTO days(area, day, stamp, read_at, "
                                        "peak_supply) VALUES(?, ?, ?, ?, ?)"));
        // Hours and five-minute rows are deleted and rewritten for each day, so a row that the
        // newer file lacks does not survive from an older one.
        Statement clearHours(db, QStringLiteral("DELETE FROM hours WHERE area = ? AND day = ?"));
        Statement hourRow(db, QStringLiteral("INSERT INTO hours(area, day, hour, actual, forecast, "
                                             "supply) VALUES(?, ?, ?, ?, ?, ?)"));
        Statement clearFive(db,
                            QStringLiteral("DELETE FROM five_minutes WHERE area = ? AND day = ?"));
        Statement fiveRow(db, QStringLiteral("INSERT INTO five_minutes(area, day, slot, actual, "
                                             "solar, wind) VALUES(?, ?, ?, ?, ?, ?)"));
        // A peak forecast is replaced per target and kind; one that the newer file does not
        // publish keeps its stored row.
        Statement peakRow(db, QStringLiteral("INSERT OR REPLACE INTO peak_forecasts(area, day, "
                                             "target, kind, usage, reserve, band, supply, "
                                             "expected) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Reserve and price share half_hours rows. Each upsert sets only its own column, so
        // writing a day's reserve keeps any price already stored for that slot.
        Statement reserveRow(db, QStringLiteral("INSERT INTO half_hours(area, day, slot, reserve) "
                                                "VALUES(?, ?, ?, ?) ON CONFLICT(area, day, slot) "
                                                "DO UPDATE SET reserve = excluded.reserve"));
        Statement priceRow(db, QStringLiteral("INSERT INTO half_hours(area, day, slot, price) "
                                              "VALUES(?, ?, ?, ?) ON CONFLICT(area, day, slot) "
                                              "DO UPDATE SET price = excluded.price"));
        Statement mixRow(db, QStringLiteral("INSERT OR REPLACE INTO mix_half_hours(area, day, "
                                            "slot, nuclear, coal, lng, oil, other_thermal, hydro, "
                                            "geothermal, biomass, solar, wind, other, "
                                            "solar_curtailed, wind_curtailed) VALUES(?, ?, ?, ?, "
                                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Keeps the failing statement's error for the busy check after rollback.
        const auto fail = [&](const Statement &statement) {
            error = statement.error();
            return false;
        };
        for (const HistoryDay &day : days) {
            // Days without a valid date or an area are skipped, not treated as failures.
            if (!day.day.isValid() || day.area.isEmpty())
                continue;
            const int area = areaId(day.area, &error);
            if (area < 0)
                return false;
            const int key = dayKey(day.day);
            if (day.demand) {
                const DayDemand &demand = *day.demand;
                // A later read of the same day replaces its stamp, read time and peak supply.
                if (!dayRow.run({area, key, demand.stamp, demand.readAt.toString(Qt::ISODate),
                                 bound(demand.peakSupply)}))
                    return fail(dayRow);
                if (!clearHours.run({area, key}))
                    return fail(clearHours);
                for (int hour = 0; hour < 24; ++hour) {
                    const HourRecord &row = demand.hours[hour];
                    // An hour with no figure at all is not written; days reads it back as unset.
                    if ((row.actual || row.forecast || row.supply) &&
                        !hourRow.run({area, key, hour, bound(row.actual), bound(row.forecast),
                                      bound(row.supply)}))
                        return fail(hourRow);
                }
                if (!clearFive.run({area, key}))
                    return fail(clearFive);
                for (int slot = 0; slot < 288; ++slot) {
                    const FiveMinuteRecord &row = demand.fiveMinutes[slot];
                    if ((row.actual || row.solar || row.wind) &&
                        !fiveRow.run({area, key, slot, bound(row.actual), bound(row.solar),
                                      bound(row.wind)}))
                        return fail(fiveRow);
                }
                // target and kind count the loops, in the same order as the column codes of the
                // schema.
                int target = 0;
                for (const DayOutlook *outlook : {&demand.todayPeaks, &demand.tomorrowPeaks}) {
                    int kind = 0;
                    for (const PeakForecast *peak : {&outlook->usagePeak, &outlook->demandPeak}) {
                        // Only published peaks are written.
                        if (peak->published() &&
                            !peakRow.run({area, key, target, kind, bound(peak->usagePercent),
                                          bound(peak->reservePercent), peak->band,
                                          bound(peak->supply, true), bound(peak->expected, true)}))
                            return fail(peakRow);
                        ++kind;
                    }
                    ++target;
                }
            }
            // One loop writes both reserve and price, each through its own upsert; only slots with
            // a value are written.
            for (const auto &[values, statement] :
                 {std::pair{&day.reserve, &reserveRow}, std::pair{&day.price, &priceRow}}) {
                if (!*values)
                    continue;
                for (int slot = 0; slot < 48; ++slot)
                    if ((**values)[slot] &&
                        !statement->run({area, key, slot, bound((**values)[slot])}))
                        return fail(*statement);
            }
            // A later file replaces the half hours it has published; the others stay as they were.
            if (day.mix)
                for (int slot = 0; slot < 48; ++slot) {
                    const HalfHourMix &half = (*day.mix)[std::size_t(slot)];
                    if (!half.published)
                        continue;
                    QVariantList values{area, key, slot};
                    // The sources follow the order of mw, then come the two curtailed outputs: 3 +
                    // 11 + 2 = 16 values for 16 placeholders.
                    for (const double mw : half.mw)
                        values << bound(std::optional(mw));
                    values << bound(std::optional(half.solarCurtailedMw))
                           << bound(std::optional(half.windCurtailedMw));
                    if (!mixRow.run(values))
                        return fail(mixRow);
                }
        }
        return true;
    };
    // A failed write or commit rolls back everything. When no statement recorded an error, as when
    // the commit fails, the connection's error is used.
    if (!write() || !db.commit()) {
        if (!error.isValid())
            error = db.lastError();
        db.rollback();
        return isBusy(error) ? Written::Busy : Written::Failed;
    }
    return Written::Written;
}

std::optional<HistoryDay> HistoryStore::day(const QString &area, QDate day) const {
    // One day is read as a range of one day.
    const QList<HistoryDay> found = days(area, day, day);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<HistoryDay> HistoryStore::days(const QString &area, QDate from, QDate to) const {
    QList<HistoryDay> result;
    // An invalid or reversed range gives nothing.
    if (!isOpen() || !from.isValid() || !to.isValid() || to < from)
        return result;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id FROM areas WHERE key = ?"));
    query.addBindValue(area);
    // An unknown area has no rows at all, so the result is empty.
    if (!query.exec() || !query.next())
        return result;
    const int id = query.value(0).toInt();
    const int first = dayKey(from);
    const int last = dayKey(to);
    // Keyed by dayKey, the map returns the days in date order and lets each table's rows find
    // their day.
    QMap<int, HistoryDay> found;
    // Creates the day on first sight, so a day with only half hours or mix still appears, with
    // demand unset.
    const auto at = [&](int key) -> HistoryDay & {
        auto it = found.find(key);
        if (it == found.end())
            it = found.insert(key, HistoryDay{area, dayOfKey(key), {}, {}, {}});
        return *it;
    };
    // The one query is re-prepared for each table, with the area id and the two day keys bound to
    // the range's placeholders.
    const auto select = [&](const QString &sql) {
        query.prepare(sql);
        query.addBindValue(id);
        query.addBindValue(first);
        query.addBindValue(last);
        return query.exec();
    };
    const QString range = QStringLiteral(" WHERE area = ? AND day BETWEEN ? AND ?");
    // Only a days row creates demand; the demand tables below attach to it.
    if (select(QStringLiteral("SELECT day, stamp, read_at, peak_supply FROM days") + range))
        while (query.next()) {
            DayDemand demand;
            demand.stamp = query.value(1).toString();
            demand.readAt = QDateTime::fromString(query.value(2).toString(), Qt::ISODate);
            demand.peakSupply = doubleOf(query.value(3));
            at(query.value(0).toInt()).demand = demand;
        }
    if (select(QStringLiteral("SELECT day, hour, actual, forecast, supply FROM hours") + range))
        while (query.next()) {
            HistoryDay &day = at(query.value(0).toInt());
            const int hour = query.value(1).toInt();
            // Hour rows without a days row are dropped, as are hours out of range.
            if (!day.demand || hour < 0 || hour >= 24)
                continue;
            day.demand->hours[hour] = {doubleOf(query.value(2)), doubleOf(query.value(3)),
                                       doubleOf(query.value(4))};
        }
    if (select(QStringLiteral("SELECT day, slot, actual, solar, wind FROM five_minutes") + range))
        while (query.next()) {
            HistoryDay &day = at(query.value(0).toInt());
            const int slot = query.value(1).toInt();
            if (!day.demand || slot < 0 || slot >= 288)
                continue;
            day.demand->fiveMinutes[slot] = {doubleOf(query.value(2)), doubleOf(query.value(3)),
                                             doubleOf(query.value(4))};
        }
    if (select(QStringLiteral("SELECT day, target, kind, usage, reserve, band, supply, expected "
                              "FROM peak_forecasts") +
               range))
        while (query.next()) {
            HistoryDay &day = at(query.value(0).toInt());
            if (!day.demand)
                continue;
            // target 0 fills the day's own peaks and any other value the next day's; kind chooses
            // usage or demand peak in the same way.
            DayOutlook &outlook =
                query.value(1).toInt() == 0 ? day.demand->todayPeaks : day.demand->tomorrowPeaks;
            PeakForecast &peak =
                query.value(2).toInt() == 0 ? outlook.usagePeak : outlook.demandPeak;
            peak.usagePercent = intOf(query.value(3));
            peak.reservePercent = intOf(query.value(4));
            peak.band = query.value(5).toString();
            // supply and expected are set only when stored; otherwise PeakForecast keeps its own
            // values.
            if (const auto supply = intOf(query.value(6)))
                peak.supply = *supply;
            if (const auto expected = intOf(query.value(7)))
                peak.expected = *expected;
        }
    if (select(QStringLiteral("SELECT day, slot, reserve, price FROM half_hours") + range))
        while (query.next()) {
            HistoryDay &day = at(query.value(0).toInt());
            const int slot = query.value(1).toInt();
            if (slot < 0 || slot >= 48)
                continue;
            // The arrays are created only when a slot has a value, so a day without reserve or
            // price keeps them unset.
            if (const auto reserve = doubleOf(query.value(2))) {
                if (!day.reserve)
                    day.reserve = HalfHourValues{};
                (*day.reserve)[slot] = reserve;
            }
            if (const auto price = doubleOf(query.value(3))) {
                if (!day.price)
                    day.price = HalfHourValues{};
                (*day.price)[slot] = price;
            }
        }
    if (select(QStringLiteral("SELECT day, slot, nuclear, coal, lng, oil, other_thermal, hydro, "
                              "geothermal, biomass, solar, wind, other, solar_curtailed, "
                              "wind_curtailed FROM mix_half_hours") +
               range))
        while (query.next()) {
            HistoryDay &day = at(query.value(0).toInt());
            const int slot = query.value(1).toInt();
            if (slot < 0 || slot >= 48)
                continue;
            if (!day.mix)
                day.mix = DayMix{};
            HalfHourMix &half = (*day.mix)[std::size_t(slot)];
            // A stored row means the half hour was published; NULL figures read back as 0 MW.
            half.published = true;
            for (int source = 0; source < kMixSources; ++source)
                half.mw[std::size_t(source)] = doubleOf(query.value(2 + source)).value_or(0);
            half.solarCurtailedMw = doubleOf(query.value(2 + kMixSources)).value_or(0);
            half.windCurtailedMw = doubleOf(query.value(3 + kMixSources)).value_or(0);
        }
    for (const HistoryDay &day : std::as_const(found))
        result << day;
    return result;
}

QList<QDate> HistoryStore::recordedDays(const QString &area) const {
    QList<QDate> result;
    if (!isOpen())
        return result;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // Only days with a days row are listed, that is, days with demand; day keys sort as dates.
    query.prepare(QStringLiteral("SELECT d.day FROM days d JOIN areas a ON a.id = d.area "
                                 "WHERE a.key = ? ORDER BY d.day"));
    query.addBindValue(area);
    if (query.exec())
        while (query.next())
            result << dayOfKey(query.value(0).toInt());
    return result;
}

bool HistoryStore::hasDemand(const QString &area, QDate day) const {
    if (!isOpen() || !day.isValid())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Demand counts as recorded when a days row exists, even with no hour rows.
    query.prepare(QStringLiteral("SELECT 1 FROM days d JOIN areas a ON a.id = d.area "
                                 "WHERE a.key = ? AND d.day = ?"));
    query.addBindValue(area);
    query.addBindValue(dayKey(day));
    return query.exec() && query.next();
}

int HistoryStore::pruneBefore(QDate before) {
    // Counts the days rows before the cut, then deletes from every table but areas in one
    // transaction. Returns that count, or -1 with nothing deleted; a cut at 2023-10-01 removes
    // keys up to 20230930.
    if (!isOpen() || !before.isValid())
        return -1;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return -1;
    QSqlQuery query(db);
    int deleted = 0;
    bool ok = query.prepare(QStringLiteral("SELECT count(*) FROM days WHERE day < ?"));
    query.addBindValue(dayKey(before));
    ok = ok && query.exec() && query.next();
    if (ok)
        deleted = query.value(0).toInt();
    query.finish();
    // Skipping areas keeps each area's id even when all its days are gone.
    for (const QString &table : kTables.mid(1)) {
        // Table names are this file's own constants, never data.
        ok = ok && query.prepare(QStringLiteral("DELETE FROM %1 WHERE day < ?").arg(table));
        // The cut is bound again for each table's own statement.
        query.addBindValue(dayKey(before));
        ok = ok && query.exec();
    }
    // Any failed step rolls back every delete, so no table is pruned alone.
    if (!ok || !db.commit()) {
        db.rollback();
        return -1;
    }
    return deleted;
}

} // namespace kapparo
