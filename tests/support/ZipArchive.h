#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kapparo::test {

// A zip archive holding the members (name, bytes) as an operator's month archive does (deflated).
QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &members);

} // namespace kapparo::test
