#pragma once

#include "history/HistoryDay.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QSqlError;

namespace kapparo {

// The record of every day: one SQLite file (history.sqlite) that this class alone opens, creates,
// migrates and writes. Everything else sees HistoryDay values. Writes of one refresh go in one
// transaction; every value is bound as a parameter.
class HistoryStore {
public:
    // The file's schema version (PRAGMA user_version) this build writes.
    static constexpr int kSchemaVersion = 2;
    static inline const QString kFileName = QStringLiteral("history.sqlite");

    enum class Opened {
        Ready,       // the file was opened (or created) and has this build's schema
        Replaced,    // the file was no database of ours (not SQLite, a foreign or newer schema):
                     // it was moved aside (brokenPath()) and a new one started
        Busy,        // another program holds the file locked: try again later
        Unavailable, // the folder or the file cannot be written (read-only, full, missing)
    };
    enum class Written { Written, Busy, Failed };

    // folder: where history.sqlite lives (created when missing). busyTimeoutMs: how long a write
    // waits for another program's lock.
    explicit HistoryStore(const QString &folder, int busyTimeoutMs = 200);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Opens the file; a broken one is moved aside as "history.sqlite.broken-YYYYMMDD-HHMMSS"
    // (now's local time) with its journal files. Safe to call again after Busy or Unavailable.
    Opened open(const QDateTime &now = QDateTime::currentDateTime());
    bool isOpen() const;
    QString path() const;
    QString brokenPath() const { return m_brokenPath; }

    // Writes the days in one transaction: the parts each day has replace the recorded ones (a
    // revised file replaces its day's figures; margins, prices and the generation mix replace
    // their half hours, and a half hour of the mix not yet published is not written).
    Written record(const QList<HistoryDay> &days);

    // A recorded day (every part that was recorded); nothing when the day has no record.
    std::optional<HistoryDay> day(const QString &area, QDate day) const;
    // The recorded days of from..to (inclusive), oldest first; days without a record left out.
    QList<HistoryDay> days(const QString &area, QDate from, QDate to) const;
    // The days of the area that have demand figures, oldest first.
    QList<QDate> recordedDays(const QString &area) const;
    // Whether the area's day has a demand file recorded.
    bool hasDemand(const QString &area, QDate day) const;

    // Deletes every day before `before`; the number of days deleted (-1 on failure).
    int pruneBefore(QDate before);

private:
    Opened check(const QDateTime &now);
    void close();
    bool moveAside(const QDateTime &now);
    // The area's number in the file, added when new; -1 (and the error) when it cannot be.
    int areaId(const QString &area, QSqlError *error);

    QString m_folder;
    QString m_connection;
    QString m_brokenPath;
    int m_busyTimeoutMs;
};

} // namespace kapparo
