#include "support/WidgetProbe.h"

#include <QScrollArea>
#include <QTest>

namespace testsupport {

void dropDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::string noneShownText(const QWidget *root, const char *type, const QString &name, int hidden) {
    QString where = root ? QString::fromLatin1(root->metaObject()->className()) : QStringLiteral("nothing");
    if (root && !root->objectName().isEmpty()) where += QLatin1Char('#') + root->objectName();
    QString text = QStringLiteral("no shown %1").arg(QString::fromLatin1(type));
    if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
    text += QStringLiteral(" below %1").arg(where);
    if (hidden > 0) text += QStringLiteral(" (%1 hidden)").arg(hidden);
    return text.toStdString();
}

QPushButton *buttonWithText(QWidget *root, const QString &text) {
    if (!root) return nullptr;
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

void clickWidget(QWidget *w) {
    if (!w) return;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            if (area->widget() && area->widget()->isAncestorOf(w)) area->ensureWidgetVisible(w, 0, 250);
    // No turn of the event loop between finding `w` and the click: a feed or a reply handled there may redraw the
    // list that holds `w` and delete it. Scrolling moves it at once; the click goes to it directly.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace testsupport
