/*
 * Builds the application's menu bar as three menus, giving each menu and item an object name so
 * that other code can look them up, and wires the six editing items to editInFront. Every item's
 * shortcut acts in any of the application's windows. editInFront tries the focused text field
 * first and then the forecast window in front, so the same menu item edits whichever of them the
 * user is working in. The items of the other two menus are created here but not connected.
 */
#include "ui/MenuBar1.h"

#include "ui/Window2.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace kapparo {

namespace {

// The default empty key sequence leaves an item with no shortcut, as with ABOUT or EditClear.
QAction *addItem(QMenu *menu, const char *name, const QString &text, QKeySequence shortcut = {}) {
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The menu bar serves the whole application, whichever of its windows is in front.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

// Separators get object names too, so that every entry of a menu can be found by name.
QAction *addSeparatorItem(QMenu *menu, const char *name) {
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

// Maps each command onto the QLineEdit slot of the same meaning; the switch names every
// enumerator, so no command falls through without an action.
void editLine(QLineEdit *edit, EditCommand command) {
    switch (command) {
    case EditCommand::Undo:
        return edit->undo();
    case EditCommand::Cut:
        return edit->cut();
    case EditCommand::Copy:
        return edit->copy();
    case EditCommand::Paste:
        return edit->paste();
    case EditCommand::Clear:
        // Clear removes the selection only, never the character after the cursor.
        if (edit->hasSelectedText())
            edit->del();
        return;
    case EditCommand::SelectAll:
        return edit->selectAll();
    }
}

} // namespace

MenuBar1::MenuBar1(QWidget *parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MenuBar1"));

    FileMenu = addMenu(QStringLiteral("システム"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    ABOUT = addItem(FileMenu, "ABOUT", QStringLiteral("このソフトについて"));
    CHECKVER = addItem(FileMenu, "CHECKVER", QStringLiteral("バージョンチェック"));
    UntitledSeparator = addSeparatorItem(FileMenu, "UntitledSeparator");
    PREF = addItem(FileMenu, "PREF", QStringLiteral("環境設定"));
    PLAN = addItem(FileMenu, "PLAN", QStringLiteral("料金プラン…"));
    UntitledSeparator0 = addSeparatorItem(FileMenu, "UntitledSeparator0");
    FileQuit =
        addItem(FileMenu, "FileQuit", QStringLiteral("終了"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    EditMenu = addMenu(QStringLiteral("編集"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditUndo = addItem(EditMenu, "EditUndo", QStringLiteral("元に戻す"),
                       QKeySequence(Qt::CTRL | Qt::Key_Z));
    UntitledMenu1 = addSeparatorItem(EditMenu, "UntitledMenu1");
    EditCut =
        addItem(EditMenu, "EditCut", QStringLiteral("カット"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy =
        addItem(EditMenu, "EditCopy", QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste = addItem(EditMenu, "EditPaste", QStringLiteral("貼り付け"),
                        QKeySequence(Qt::CTRL | Qt::Key_V));
    EditClear = addItem(EditMenu, "EditClear", QStringLiteral("削除"));
    UntitledMenu0 = addSeparatorItem(EditMenu, "UntitledMenu0");
    EditSelectAll = addItem(EditMenu, "EditSelectAll", QStringLiteral("すべてを選択"),
                            QKeySequence(Qt::CTRL | Qt::Key_A));

    ViewMenu = addMenu(QStringLiteral("表示"));
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    CHART = addItem(ViewMenu, "CHART", QStringLiteral("今日のグラフ"));
    OVERVIEW = addItem(ViewMenu, "OVERVIEW", QStringLiteral("全国の需給"));

    // Pairs each editing item with its command so that one loop can make all six connections.
    const std::pair<QAction *, EditCommand> edits[] = {
        {EditUndo, EditCommand::Undo},   {EditCut, EditCommand::Cut},
        {EditCopy, EditCommand::Copy},   {EditPaste, EditCommand::Paste},
        {EditClear, EditCommand::Clear}, {EditSelectAll, EditCommand::SelectAll},
    };
    for (const auto &[action, command] : edits)
        connect(action, &QAction::triggered, this, [command = command] { editInFront(command); });
}

// A focused QLineEdit takes the command directly, whatever window it is in.
void editInFront(EditCommand command) {
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return editLine(line, command);
    // Without a focus widget the active window is tried. For example, with a button focused in the
    // forecast window, focus->window() is that Window2 and it receives the command; a focused
    // widget in any other window makes the command do nothing.
    QWidget *front = focus ? focus->window() : QApplication::activeWindow();
    if (auto *forecast = qobject_cast<Window2 *>(front))
        forecast->edit(command);
}

} // namespace kapparo
