#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kapparo {

// What the command line asks for: start as usual, or print a text and end with an exit code
// (--help and --version: 0 on standard output; anything the program does not know: 2, with one
// line on standard error).
struct CommandLineAnswer {
    bool start = true;
    int exitCode = 0;
    QString out;
    QString err;
    // Started by the desktop at login (--autostart): the panel's tray may come late.
    bool loginStart = false;
    // How long the tray item waits for a tray that is not there yet before the window stands in
    // for it: longer at login, when the panel may start after Kapparo.
    int trayWaitMs = 2000;
    // A query for scripts (--status [--json] [--follow], --cheapest DURATION [--json] [--market]):
    // answered
    // without a window, a tray item or a second instance.
    enum class Query { None, Status, Cheapest } query = Query::None;
    bool json = false;
    bool follow = false;
    int halfHours = 0;   // --cheapest's length in half hours
    bool market = false; // --cheapest --market: by the area's price even where a plan is set
};

// The length of `kapparo --cheapest`: "90m", "3h", "2h30m" in whole half hours, from 30 minutes
// to 24 hours; the number of half hours, or nothing for anything else ("0h", "25h", "45m", "abc",
// "-1h", "", digits beyond any sensible length).
std::optional<int> parseDuration(const QString &text);

// arguments as QCoreApplication::arguments() gives them, the program's name first. Qt's own
// window-system options (-platform, -style, -display, ...) are let through for QApplication.
CommandLineAnswer answerCommandLine(const QStringList &arguments);

// Writes the answer's texts to standard output and standard error; returns its exit code.
int printCommandLineAnswer(const CommandLineAnswer &answer);

} // namespace kapparo
