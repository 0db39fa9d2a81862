/*
 * Turns the program's arguments into a CommandLineAnswer. The answer can start the window, print
 * help or the version, run a script query (--status or --cheapest), or refuse with exit code 2.
 * answerCommandLine registers its own options plus Qt's window-system options, hidden from help,
 * so those pass through for QApplication. It then checks combinations in a fixed order, and the
 * first matching branch decides. printCommandLineAnswer writes the texts and returns the exit
 * code.
 */
#include "core/CommandLine.h"

#include "core/Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace kapparo {

// Hours and minutes are each optional and added together. "2h30m" gives 150 minutes and 5 half
// hours, "90m" gives 3, and "24h" gives 48.
std::optional<int> parseDuration(const QString &text) {
    // At most four digits a part: "99999999h" is refused here, not by an overflow.
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,4})h)?(?:(\\d{1,4})m)?$"));
    const QRegularExpressionMatch match = form.match(text);
    // Both groups are optional, so the empty text matches the pattern and has to be refused here.
    if (text.isEmpty() || !match.hasMatch())
        return std::nullopt;
    const int minutes = match.captured(1).toInt() * 60 + match.captured(2).toInt();
    // The largest accepted text, 9999h9999m, is far inside int, and then fails the 24-hour limit;
    // "45m" fails the multiple-of-30 test.
    if (minutes < 30 || minutes > 24 * 60 || minutes % 30 != 0)
        return std::nullopt;
    return minutes / 30;
}

namespace {

// QGuiApplication and QApplication read these themselves; a start with them is a start.
const char *const kQtValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "style",         "stylesheet", "session",
    "display",      "geometry",           "title",         "name",       "visual",
    "qmljsdebugger"};
// These take no value; registering them keeps parse from refusing them as unknown options.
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
    const QCommandLineOption status(
        QStringLiteral("status"),
        QStringLiteral(
            "使用率、見通し、市場価格、太陽光、発電の内訳、需給警告の要約を表示して終了します。"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("--status と --cheapest の結果を JSON（1行）で表示します。"));
    const QCommandLineOption follow(
        QStringLiteral("follow"),
        QStringLiteral("--status --json と共に、数値が変わるたびに1行ずつ表示し続けます。"));
    const QCommandLineOption cheapest(
        QStringLiteral("cheapest"),
        QStringLiteral("次の30分の区切りから、指定の長さ（90m, 3h, 2h30m など30分単位）で平均の"
                       "単価がいちばん安い連続した時間帯を表示して終了します。料金プランを設定して"
                       "いればあなたの単価で、いなければ市場価格で比べます。"),
        QStringLiteral("長さ"));
    const QCommandLineOption market(
        QStringLiteral("market"),
        QStringLiteral("--cheapest と共に、料金プランを設定していても市場価格で比べます。"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(autostart);
    parser.addOption(status);
    parser.addOption(json);
    parser.addOption(follow);
    parser.addOption(cheapest);
    parser.addOption(market);
    // Each is registered with a value name, so "-style fusion" consumes "fusion" instead of
    // leaving it as a positional argument.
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
    // --follow has one rule, and every refusal of it says that rule.
    const QString followRule = QStringLiteral("--follow は --status --json と共に使います");
    // Every refusal ends without starting the window, exits with 2, and points to --help.
    const auto refuse = [&answer](const QString &reason) {
        answer.start = false;
        answer.exitCode = 2;
        answer.err = QStringLiteral("kapparo: ") + reason +
                     QStringLiteral("（使い方は kapparo --help）") + u'\n';
    };
    // parse, unlike process, never prints or exits, so help and version are handled by the
    // branches below.
    const bool parsed = parser.parse(arguments);
    // Any positional argument is refused and the first one is quoted; a parse failure quotes Qt's
    // own error text.
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        refuse(parsed ? QStringLiteral("予期しない引数です: '%1'")
                            .arg(parser.positionalArguments().constFirst())
                      : parser.errorText());
    } else if (parser.isSet(help)) {
        answer.start = false;
        answer.out = helpText() +
                     QStringLiteral(
                         "\n例:\n"
                         "  kapparo --status                 要約を表示\n"
                         "  kapparo --status --json          JSON（1行）で表示\n"
                         "  kapparo --status --json --follow 数値が変わるたびに1行\n"
                         "  kapparo --cheapest 3h            いちばん安い連続3時間\n"
                         "  kapparo --cheapest 2h30m --json\n"
                         "  kapparo --cheapest 3h --market   市場価格でいちばん安い連続3時間\n"
                         "\n終了コード: 0 成功、2 使い方の誤り、3 該当する時間帯がない（発表された"
                         "市場価格が足りない、市場のないエリア）、4 数値を取得できない\n");
    } else if (parser.isSet(version)) {
        answer.start = false;
        answer.out = QStringLiteral("Kapparo ") + ownVersionText() + u'\n';
    } else if (parser.isSet(market) && !parser.isSet(cheapest)) {
        refuse(QStringLiteral("--market は --cheapest と共に使います"));
    } else if (parser.isSet(status) && parser.isSet(cheapest)) {
        refuse(QStringLiteral("--status と --cheapest は同時に使えません"));
    } else if (parser.isSet(cheapest)) {
        // When --cheapest is given more than once, the last length counts: "--cheapest 2h
        // --cheapest 3h" asks for 6 half hours.
        const QString length = parser.values(cheapest).constLast();
        const std::optional<int> halfHours = parseDuration(length);
        // --follow is checked before the length, so "--cheapest x --follow" reports the follow
        // rule rather than the bad length.
        if (parser.isSet(follow))
            refuse(followRule);
        else if (!halfHours)
            refuse(QStringLiteral("--cheapest の長さが正しくありません: '%1'（30分単位で30m〜24h。"
                                  "例: 90m, 3h, 2h30m）")
                       .arg(length.left(40)));
        else {
            answer.start = false;
            answer.query = CommandLineAnswer::Query::Cheapest;
            answer.json = parser.isSet(json);
            answer.halfHours = *halfHours;
            answer.market = parser.isSet(market);
        }
    } else if (parser.isSet(status)) {
        // --follow is accepted only together with --json.
        if (parser.isSet(follow) && !parser.isSet(json)) {
            refuse(followRule);
        } else {
            answer.start = false;
            answer.query = CommandLineAnswer::Query::Status;
            answer.json = parser.isSet(json);
            answer.follow = parser.isSet(follow);
        }
    } else if (parser.isSet(follow)) {
        refuse(followRule);
    } else if (parser.isSet(json)) {
        refuse(QStringLiteral("--json は --status か --cheapest と共に使います"));
    }
    // Set for every outcome with a successful parse, refusals included; login starts wait 10
    // seconds for the tray instead of 2.
    answer.loginStart = parsed && parser.isSet(autostart);
    answer.trayWaitMs = answer.loginStart ? 10000 : 2000;
    return answer;
}

int printCommandLineAnswer(const CommandLineAnswer &answer) {
    // Texts are converted with the local 8-bit encoding; stdout is flushed before the exit code is
    // handed back to the caller.
    std::fputs(answer.out.toLocal8Bit().constData(), stdout);
    std::fputs(answer.err.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    return answer.exitCode;
}

} // namespace kapparo
