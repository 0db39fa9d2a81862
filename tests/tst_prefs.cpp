/*
 * Tests the preference slots: reading a text of one element per key into a list of string slots,
 * and writing those slots back as a file of CR-ended elements in a fixed order. Each load starts
 * from emptyPrefSet(), lets fillSlots() overwrite the slots its keys name, and compares only the
 * first kPrefSlotCount entries, so keys that are absent keep their defaults. Save tests use a
 * TestEnvironment's preference folder and compare exact bytes. The failure cases run
 * StandardPrefSave() in a child process, either without the permission override or under a
 * file-size limit, and judge the save by how that child ends. Together they pin that a failed or
 * cut-off save leaves the previous file byte for byte.
 */
#include "prefs/PrefSlots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kapparo;
using kapparo::test::dropPermissionOverride;
using kapparo::test::inChild;

namespace {

// Slot values after loading empty text, in slot order: 0 the version, 1 the period in minutes, 2
// and 3 the notice flag and mode, 4 the proxy flag, 5 the proxy host, 6 the proxy port, 7 to 9 the
// three places' use flags, 10 to 15 the name and group of places 1 to 3 in turn, 16 the window
// mode and 17 the hour/5min mode. The file orders these differently, with the names and groups
// written before the use flags.
const QStringList kDefaults = {"1", "15",   "1", "1",    "0", "",     "",  "1",  "1",
                               "1", "自宅", "-", "自宅", "-", "自宅", "-", "on", "hour"};

// Loads preftext over a fresh slot set and keeps only the preference slots, so tests compare
// exactly those 18 values and ignore the rest of the 1001-entry set.
QStringList filled(const QString &preftext) {
    QStringList prefs = emptyPrefSet();
    fillSlots(prefs, preftext);
    return prefs.mid(0, kPrefSlotCount);
}

// The exact bytes StandardPrefSave writes for the default slots, each element ended by a bare CR.
// The place names go through QString so they come out UTF-8 next to the ASCII parts. These bytes
// also serve as the old file that a failed save must leave whole.
QByteArray defaultFile() {
    return QByteArrayLiteral("<prefversion>1</prefversion>\r<period>15</period>\r"
                             "<growlon>1</growlon>\r<growlmode>1</growlmode>\r"
                             "<proxyon>0</proxyon>\r<proxyserver></proxyserver>\r"
                             "<proxyport></proxyport>\r") +
           QStringLiteral("<place1name>自宅</place1name>\r<place1group>-</place1group>\r"
                          "<place2name>自宅</place2name>\r<place2group>-</place2group>\r"
                          "<place3name>自宅</place3name>\r<place3group>-</place3group>\r")
               .toUtf8() +
           QByteArrayLiteral("<place1use>1</place1use>\r<place2use>1</place2use>\r"
                             "<place3use>1</place3use>\r<windowonoff>on</windowonoff>\r"
                             "<tepcomode>hour</tepcomode>\r");
}

// Files of this process may not grow beyond limit bytes. A write past the limit ends the
// process with SIGXFSZ, as a crash in the middle of a save would; with that signal ignored,
// the write fails instead.
void limitFileSize(rlim_t limit, bool killedAtLimit) {
    // The disposition is set before the limit, so the very first write past the limit already
    // meets the chosen behaviour.
    std::signal(SIGXFSZ, killedAtLimit ? SIG_DFL : SIG_IGN);
    // The soft and hard limits are both set, so the process cannot raise its limit again.
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
}

// Turns a wait status into "exit N", "signal N" or the raw number, so a failed comparison shows
// how the child ended instead of an opaque integer.
QString describe(int status) {
    if (WIFEXITED(status))
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("status %1").arg(status);
}

} // namespace

class TestPrefs : public QObject {
    Q_OBJECT
private slots:
    // Empty text leaves every slot at its default. The set itself holds 1001 entries, and only the
    // first kPrefSlotCount of them carry preferences.
    void defaultsWithoutFile() {
        QCOMPARE(filled(QString()), kDefaults);
        QCOMPARE(emptyPrefSet().size(), 1001);
    }

    // Each row loads one text and checks one slot. A key missing from the text keeps its default,
    // and an empty element falls back to the default. Unknown values and any version number are
    // kept as read. The first closing tag of a key ends its value, so "a" comes back and the
    // trailing "b</proxyserver>" is ignored.
    void loading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("partial file keeps defaults") << "<period>60</period>" << 2 << "1";
        QTest::newRow("partial file reads its key") << "<period>60</period>" << 1 << "60";
        QTest::newRow("empty element gives default") << "<period></period>" << 1 << "15";
        QTest::newRow("unknown value kept") << "<place1group>6F</place1group>" << 11 << "6F";
        QTest::newRow("prefversion 7 loads") << "<prefversion>7</prefversion>" << 0 << "7";
        QTest::newRow("own closing tag cuts the value")
            << "<proxyserver>a</proxyserver>b</proxyserver>" << 5 << "a";
    }
    void loading() {
        QFETCH(QString, text);
        QFETCH(int, slot);
        QFETCH(QString, expected);
        QCOMPARE(filled(text).at(slot), expected);
    }

    // The period is changed to 5 first, and slot 1 is checked to read 5, so the equalities below
    // cannot pass just because every layout fell back to the defaults. The same elements with LF
    // endings, with no separators at all, and in reverse order joined by blanks and LF all load
    // the same slots.
    void layoutDoesNotMatter() {
        const QString crFile = QString::fromUtf8(defaultFile()).replace("<period>15", "<period>5");
        QString lfFile = crFile;
        lfFile.replace(u'\r', u'\n');
        QString oneLine = crFile;
        oneLine.remove(u'\r');
        QStringList lines = crFile.split(u'\r', Qt::SkipEmptyParts);
        std::reverse(lines.begin(), lines.end());
        const QStringList expected = filled(crFile);
        QCOMPARE(expected.at(1), QStringLiteral("5"));
        QCOMPARE(filled(lfFile), expected);
        QCOMPARE(filled(oneLine), expected);
        QCOMPARE(filled(lines.join(QStringLiteral("  \n"))), expected);
    }

    // Slot 0 holds 7 after the load, yet the file is written with version 1 and matches
    // defaultFile byte for byte. A second save of the unchanged slots writes the same bytes.
    void saveWritesTheLayout() {
        test::TestEnvironment env;
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, QStringLiteral("<prefversion>7</prefversion>"));
        QVERIFY(StandardPrefSave(prefs, env.services.prefFolder));
        QCOMPARE(env.readPrefFile(), defaultFile());
        // Saving again without changes gives the same bytes.
        QVERIFY(StandardPrefSave(prefs, env.services.prefFolder));
        QCOMPARE(env.readPrefFile(), defaultFile());
    }

    // The save strips every blank from the port and writes the cleaned value back into slot 6
    // itself. So " 80 80 " becomes "8080" both in the slots and in the file.
    void saveRemovesBlanksFromThePort() {
        test::TestEnvironment env;
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, {});
        prefs[6] = QStringLiteral(" 80 80 ");
        QVERIFY(StandardPrefSave(prefs, env.services.prefFolder));
        QCOMPARE(prefs[6], QStringLiteral("8080"));
        QVERIFY(env.readPrefFile().contains("<proxyport>8080</proxyport>\r"));
    }

    // The host is written as it is, closing tag and all. Reading it back cuts the value at the
    // first closing tag, so only "host" returns.
    void valueWithItsClosingTagRoundTrips() {
        test::TestEnvironment env;
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, {});
        prefs[5] = QStringLiteral("host</proxyserver>rest");
        QVERIFY(StandardPrefSave(prefs, env.services.prefFolder));
        QVERIFY(env.readPrefFile().contains("<proxyserver>host</proxyserver>rest</proxyserver>"));
        QCOMPARE(filled(readPrefText(env.services.prefFolder)).at(5), QStringLiteral("host"));
    }

    // A missing file, an empty folder path and a folder standing where the file should be all give
    // empty text, which loads as the defaults.
    void unreadableOrMissingFileGivesDefaults() {
        test::TestEnvironment env;
        QCOMPARE(readPrefText(env.services.prefFolder), QString());
        QCOMPARE(readPrefText(QString()), QString());
        // A folder in place of the file cannot be read as one.
        QVERIFY(QDir(env.services.prefFolder).mkdir(kPrefFileName));
        QCOMPARE(readPrefText(env.services.prefFolder), QString());
    }

    void saveThatCannotWriteIsANoOp_data() {
        QTest::addColumn<bool>("readOnlyFolder"); // else a folder stands in place of the file
        QTest::newRow("folder in place of the file") << false;
        QTest::newRow("read-only folder") << true;
    }
    // The save runs in a child, which exits 2 when it cannot drop the permission override. As the
    // rows here show, a save that returns true ends the child with exit 0 and a failed one ends it
    // with exit 1.
    void saveThatCannotWriteIsANoOp() {
        QFETCH(bool, readOnlyFolder);
        test::TestEnvironment env;
        const QString folder = env.services.prefFolder;
        if (readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            QVERIFY(QDir(folder).mkpath(kPrefFileName + QStringLiteral("/kept")));
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, {});
        const int status = inChild([&] {
            if (!dropPermissionOverride())
                _exit(2);
            return StandardPrefSave(prefs, folder);
        });
        // Permissions are restored before any check, because a failing QCOMPARE returns at once
        // and would otherwise leave the folder read-only.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(describe(status), QStringLiteral("exit 1"));
        // Nothing replaced and nothing left behind.
        const QStringList expected = readOnlyFolder ? QStringList() : QStringList{kPrefFileName};
        // Hidden entries are listed too, so a leftover dot-named file would show up. The folder
        // standing in place of the file must remain, with its kept child inside.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 expected);
        if (!readOnlyFolder)
            QVERIFY(QDir(env.prefFilePath()).exists(QStringLiteral("kept")));
    }

    // A regular file given as the folder and an empty folder path both make the save return false,
    // and the existing file keeps its exact bytes.
    void failedSaveKeepsTheOldFileWhole() {
        test::TestEnvironment env;
        env.writePrefFile(defaultFile());
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, {});
        prefs[1] = QStringLiteral("5");
        // A "folder" that is a file cannot take the new file: the save fails.
        QVERIFY(!StandardPrefSave(prefs, env.prefFilePath()));
        QVERIFY(!StandardPrefSave(prefs, QString()));
        QCOMPARE(env.readPrefFile(), defaultFile());
    }

    // A 4096-byte limit is set against a new file of over 64 KiB. With the default disposition the
    // child dies of SIGXFSZ. With the signal ignored, the write fails and the save returns false.
    // With no limit, the save completes.
    void interruptedSaveLeavesTheOldFileWhole_data() {
        QTest::addColumn<rlim_t>("limit");
        QTest::addColumn<bool>("killedAtLimit");
        QTest::addColumn<QString>("ending"); // how the saving process ends
        QTest::newRow("process killed mid-save")
            << rlim_t(4096) << true << QStringLiteral("signal %1").arg(SIGXFSZ);
        QTest::newRow("write fails mid-save") << rlim_t(4096) << false << "exit 1";
        QTest::newRow("room enough") << rlim_t(RLIM_INFINITY) << true << "exit 0";
    }
    void interruptedSaveLeavesTheOldFileWhole() {
        QFETCH(rlim_t, limit);
        QFETCH(bool, killedAtLimit);
        QFETCH(QString, ending);
        test::TestEnvironment env;
        env.writePrefFile(defaultFile());
        QStringList prefs = emptyPrefSet();
        fillSlots(prefs, {});
        // A new file far longer than the limit, so that the save is cut off while it writes.
        const QString host(64 * 1024, u'p');
        prefs[5] = host;

        const QString folder = env.services.prefFolder;
        // The limit is set only inside the child, so the test process itself goes on writing
        // without it.
        const int status = inChild([&] {
            limitFileSize(limit, killedAtLimit);
            return StandardPrefSave(prefs, folder);
        });
        QCOMPARE(describe(status), ending);
        // Only the unlimited row writes the new file. The other two must leave the old file byte
        // for byte and still readable as text.
        if (ending == u"exit 0") {
            QVERIFY(env.readPrefFile().contains("<proxyserver>" + host.toLatin1() +
                                                "</proxyserver>\r"));
            return;
        }
        QCOMPARE(env.readPrefFile(), defaultFile());
        QCOMPARE(readPrefText(env.services.prefFolder), QString::fromUtf8(defaultFile()));
    }
};

// No widgets are built here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
