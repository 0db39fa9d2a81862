#pragma once

#include "api/StatusDocument.h"
#include "core/Endpoints.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace kapparo {

// What `kapparo --status`, `--status --json`, `--follow` and `--cheapest` ask.
struct StatusQuery {
    enum class Kind { Status, Cheapest } kind = Kind::Status;
    bool json = false;
    bool follow = false;
    int halfHours = 0;   // --cheapest's length
    bool market = false; // --cheapest --market: by the area's price even where a plan is set
};

// Exit codes of the queries: 0 figures printed, 2 a usage error (the command line's), 3 no such
// cheapest run (too few half hours published, no market in the area), 4 no figure could be had.
inline constexpr int kExitNoWindow = 3;
inline constexpr int kExitNoFigures = 4;
// How long a running instance may take to answer before the query does without it.
inline constexpr int kInstanceTimeoutMs = 2000;

// Where the query looks: the running instance on the preferences folder's socket, else one
// refresh of its own with the same files, downloads, proxy, cache and deadlines.
struct QueryPlaces {
    QString prefFolder;
    QString cacheFolder;
    Endpoints endpoints;
    int instanceTimeoutMs = kInstanceTimeoutMs;
};
QueryPlaces defaultQueryPlaces();

// The running instance's document (one line of JSON), or nothing when none runs or none answers
// in time.
std::optional<QByteArray> askRunningInstance(const QString &prefFolder, int timeoutMs);

// One refresh without a window, a tray item, a notification or a state written (alerts and
// prices announced, the record, the area): what the window would show after it, with the plan
// of the own settings. Where that plan cannot be used, planError says why (none is used).
StatusInput refreshOnce(const QueryPlaces &places, bool *anyFigure, QString *planError = nullptr);

// Runs the query under a QCoreApplication; prints to out and err; returns the exit code.
int runStatusQuery(const StatusQuery &query, const QueryPlaces &places, FILE *out, FILE *err);

} // namespace kapparo
