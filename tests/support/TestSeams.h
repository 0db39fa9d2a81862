#pragma once

#include "core/Seams.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace kapparo::test {

// Records every message and answers at once.
class RecordingMessages : public MessageBoxes {
public:
    void showMessage(const QString &text) override { shown << text; }
    void postMessage(const QString &text) override { posted << text; }
    void noteMessage(const QString &text) override { noted << text; }
    QStringList shown;
    QStringList posted; // shown without waiting
    QStringList noted;  // shown without waiting and without holding other windows
};

class FixedClock : public Clock {
public:
    // Japan's clock by default, whatever the machine's zone: the real files' stamps are Japan's.
    explicit FixedClock(QDateTime at = QDateTime(QDate(2013, 12, 12), QTime(23, 22, 5),
                                                 QTimeZone("Asia/Tokyo")))
        : at(at) {}
    QDateTime now() const override { return at; }
    QDateTime at;
};

class RecordingQuitter : public Quitter {
public:
    void quit(int exitCode) override { codes << exitCode; }
    QList<int> codes;
};

// Recorders, a temporary preferences folder, the build's pictures, no tray, and endpoints that
// point nowhere until a test aims them at a local server.
struct TestEnvironment {
    TestEnvironment();
    RecordingMessages messages;
    FixedClock clock;
    RecordingQuitter quitter;
    QTemporaryDir prefDir;
    Services services;

    QString prefFilePath() const;
    void writePrefFile(const QByteArray &bytes) const;
    QByteArray readPrefFile() const;
};

// A moment on Japan's clock.
inline QDateTime japan(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Asia/Tokyo"));
}

// A base URL on 127.0.0.1 where nothing listens (connection refused at once), the same port
// throughout the process and never one that a test server gets.
QString refusedBaseUrl();

} // namespace kapparo::test
