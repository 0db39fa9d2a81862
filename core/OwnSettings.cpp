/*
 * Keeps the application's own settings as tag lines in the area file. Values are escaped on the
 * way in and unescaped on the way out, and withOwnSetting rewrites one line of a text. The read
 * and write functions go through the preferences folder's file helpers. Every write reads the
 * current file and replaces it whole, so the other settings survive.
 */
#include "core/OwnSettings.h"

#include "core/Areas.h"
#include "core/Extraction.h"
#include "core/PrefFolder.h"
#include "core/Text.h"

#include <QStringList>

namespace kapparo {

namespace {

// Each &, <, >, CR and LF becomes a reference, so a stored value never holds a bracket of its tag
// or a line break that would split its line.
QString escaped(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case 13:
            out += QStringLiteral("&#13;");
            break;
        case 10:
            out += QStringLiteral("&#10;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescaped(QString value) {
    if (!value.contains(u'&'))
        return value;
    value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    value.replace(QStringLiteral("&#13;"), QString(CR));
    value.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    // &amp; is undone last. If it were undone first, a value written as "&lt;" (stored as
    // "&amp;lt;") would come back as "<".
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

QString line(const QString &tag, const QString &value) {
    return u'<' + tag + u'>' + escaped(value) + QStringLiteral("</") + tag + u'>';
}

} // namespace

QString ownSettingFromText(const QString &text, const QString &tag) {
    return unescaped(StandardExtraction(text, tag));
}

QString withOwnSetting(const QString &text, const QString &tag, const QString &value) {
    const QString opening = u'<' + tag + u'>';
    // Lines are split on CR only. A trailing empty piece is the final CR; dropping it keeps the
    // join plus CR below from adding an empty line on each write.
    QStringList lines = text.split(CR);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the CR that ends the last line
    bool replaced = false;
    for (QString &l : lines) {
        // A line counts as the tag's when it contains the opening anywhere. Only the first such
        // line is replaced whole, and later duplicates stay as they were.
        if (!replaced && l.contains(opening)) {
            l = line(tag, value);
            replaced = true;
        }
    }
    if (!replaced)
        lines.append(line(tag, value));
    return lines.join(CR) + CR;
}

QString readOwnSettingsText(const QString &prefFolder) {
    const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaFileName);
    return text ? QString::fromUtf8(*text) : QString();
}

QString readOwnSetting(const QString &prefFolder, const QString &tag) {
    return ownSettingFromText(readOwnSettingsText(prefFolder), tag);
}

bool writeOwnSetting(const QString &prefFolder, const QString &tag, const QString &value) {
    const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaFileName);
    const QString current = text ? QString::fromUtf8(*text) : QString();
    return writePrefFolderFile(prefFolder, kAreaFileName,
                               withOwnSetting(current, tag, value).toUtf8());
}

bool writeOwnSettings(const QString &prefFolder,
                      const QList<std::pair<QString, QString>> &settings) {
    const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaFileName);
    const QString current = text ? QString::fromUtf8(*text) : QString();
    QString next = current;
    for (const auto &[tag, value] : settings) {
        // Compares against the text built so far, so a tag given twice ends with its last value.
        if (ownSettingFromText(next, tag) != value)
            next = withOwnSetting(next, tag, value);
    }
    if (next == current)
        return true;
    return writePrefFolderFile(prefFolder, kAreaFileName, next.toUtf8());
}

bool ownFlag(const QString &prefFolder, const QString &tag) {
    return readOwnSetting(prefFolder, tag) == u"1";
}

bool setOwnFlag(const QString &prefFolder, const QString &tag, bool on) {
    // A missing flag counts as "0", so turning a never-set flag off writes nothing.
    return changeOwnSetting(prefFolder, tag, on ? QStringLiteral("1") : QStringLiteral("0"),
                            QStringLiteral("0"));
}

bool firstAnnouncement(const QString &prefFolder, const QString &tag, const QString &value) {
    // Compares with the exact stored text; a missing tag reads as "", which matches only an empty
    // value.
    if (readOwnSetting(prefFolder, tag) == value)
        return false;
    writeOwnSetting(prefFolder, tag, value);
    return true;
}

bool changeOwnSetting(const QString &prefFolder, const QString &tag, const QString &value,
                      const QString &missingMeans) {
    const QString saved = readOwnSetting(prefFolder, tag);
    // An empty stored value counts as missingMeans, whether the tag is missing or stored empty.
    if ((saved.isEmpty() ? missingMeans : saved) == value)
        return true;
    return writeOwnSetting(prefFolder, tag, value);
}

} // namespace kapparo
