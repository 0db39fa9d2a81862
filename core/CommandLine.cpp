#include "core/CommandLine.h"

#include "core/Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace kapparo {

namespace {

// QGuiApplication and QApplication read these themselves; a start with them is a start.
const char *const kQtValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "style",         "stylesheet", "session",
    "display",      "geometry",           "title",         "name",       "visual",
    "qmljsdebugger"};
const char *const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

CommandLineAnswer answerCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Kapparo: 日本の10エリアの電力使用状況と需給の見通しを表示します。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("このヘルプを表示して終了します。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("バージョンを表示して終了します。"));
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        QStringLiteral("ログイン時の起動として、後から現れるパネルのトレイを長めに待ちます。"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(autostart);
    for (const char *name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Qt names the program by the path it was started with; the help names it as one types it.
    const auto helpText = [&parser, &arguments] {
        QString text = parser.helpText();
        const QString started = QCoreApplication::arguments().value(0);
        const qsizetype firstLine = text.indexOf(u'\n');
        if (const qsizetype at = text.left(firstLine).indexOf(started);
            !started.isEmpty() && at >= 0)
            text.replace(at, started.size(), QFileInfo(arguments.value(0)).fileName());
        return text;
    };

    CommandLineAnswer answer;
    const bool parsed = parser.parse(arguments);
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        answer.start = false;
        answer.exitCode = 2;
        const QString reason = parsed ? QStringLiteral("予期しない引数です: '%1'")
                                            .arg(parser.positionalArguments().constFirst())
                                      : parser.errorText();
        answer.err = QStringLiteral("kapparo: ") + reason + u'\n' + helpText();
    } else if (parser.isSet(help)) {
        answer.start = false;
        answer.out = helpText();
    } else if (parser.isSet(version)) {
        answer.start = false;
        answer.out = QStringLiteral("Kapparo ") + ownVersionText() + u'\n';
    }
    answer.loginStart = parsed && parser.isSet(autostart);
    answer.trayWaitMs = answer.loginStart ? 10000 : 2000;
    return answer;
}

int printCommandLineAnswer(const CommandLineAnswer &answer) {
    std::fputs(answer.out.toLocal8Bit().constData(), stdout);
    std::fputs(answer.err.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    return answer.exitCode;
}

} // namespace kapparo
