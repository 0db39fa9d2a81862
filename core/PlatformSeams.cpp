/*
 * Implements the platform seams with Qt widgets and paths: message boxes that wait or not, the
 * quitter, and the default folders for preferences, autostart and resources.
 */
#include "core/PlatformSeams.h"

#include "core/Autostart.h"
#include "core/Text.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace kapparo {

void WidgetMessageBoxes::showMessage(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kapparo for Mac"), displayText(text),
                    QMessageBox::Ok);
    // Plain text keeps any < or & in a message from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // exec() runs a nested event loop until OK is pressed, so the caller waits.
    box.exec();
}

namespace {

// A box that deletes itself when answered; show() returns at once.
void showWithoutWaiting(const QString &text, Qt::WindowModality modality) {
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Kapparo for Mac"),
                                displayText(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The box has no parent, so deleting itself on close is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(modality);
    box->show();
}

} // namespace

void WidgetMessageBoxes::postMessage(const QString &text) {
    // Modal as the waiting box is, without a nested event loop that would hold up its caller.
    showWithoutWaiting(text, Qt::ApplicationModal);
}

void WidgetMessageBoxes::noteMessage(const QString &text) {
    showWithoutWaiting(text, Qt::NonModal);
}

void ApplicationQuitter::quit(int exitCode) {
    QCoreApplication::exit(exitCode);
}

QString defaultPrefFolder() {
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/Preferences");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString defaultAutostartFolder() {
    return autostartFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

QString defaultResourcesDir() {
    const QString appDir = QCoreApplication::applicationDirPath();
    // The installed layout is tried before the folder beside the executable; the path fixed at
    // build time is the last resort.
    for (const QString &candidate : {appDir + QStringLiteral("/../share/kapparo/resources"),
                                     appDir + QStringLiteral("/resources")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QStringLiteral(KAPPARO_RESOURCES_DIR);
}

} // namespace kapparo
