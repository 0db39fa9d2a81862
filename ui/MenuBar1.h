#pragma once

#include "ui/EditCommand.h"

#include <QMenuBar>

class QAction;
class QMenu;

namespace kapparo {

// The application menu bar: "システム" with the About window, the version check, the
// preferences, the household's plan and quitting, "編集" with the standard editing commands, and
// "表示" with the chart of the day. Its structure never changes. The main window connects the
// commands of the first and the last menu; the editing commands act on whatever is in front.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar1(QWidget *parent = nullptr);

    QMenu *FileMenu = nullptr;
    QAction *ABOUT = nullptr;
    QAction *CHECKVER = nullptr;
    QAction *UntitledSeparator = nullptr;
    QAction *PREF = nullptr;
    QAction *PLAN = nullptr; // 「料金プラン…」, greyed in the 2011 file's mode
    QAction *UntitledSeparator0 = nullptr;
    QAction *FileQuit = nullptr;

    QMenu *EditMenu = nullptr;
    QAction *EditUndo = nullptr;
    QAction *UntitledMenu1 = nullptr;
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditClear = nullptr;
    QAction *UntitledMenu0 = nullptr;
    QAction *EditSelectAll = nullptr;

    QMenu *ViewMenu = nullptr;
    QAction *CHART = nullptr;
    QAction *OVERVIEW = nullptr; // 「全国の需給」
};

// Runs an editing command on the focused text field, or on the forecast page when its window
// is in front; does nothing otherwise.
void editInFront(EditCommand command);

} // namespace kapparo
