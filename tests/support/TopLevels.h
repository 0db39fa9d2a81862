#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

namespace kapparo::test {

// The application's top-level windows of one class, open or hidden.
template <typename T> QList<T *> topLevels() {
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(widget))
            found << w;
    return found;
}

} // namespace kapparo::test
