#pragma once
// The banner at the top of the window: a glyph, a text and a close button; over the shell it stands in the band kept
// for notices (`NoticeBand`), beside the window's snack while both show. Requests queue up: one banner is on show at a
// time, and hiding it brings the next one.
//
//   Banner::show(this, "⚡ Quyền truy cập của bạn vừa được cập nhật", {.icon = syncIcon});
//   QTimer::singleShot(3000, this, [this] { Banner::hideCurrent(this); });   // the one then on show
//
// The banner belongs to the window, so it stays in view when the page that asked for it is hidden.
#include "platform/ui/Palette.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

namespace platform::ui {

struct BannerOptions {
    QIcon icon;                                  // shown before the text
    QString closeLabel = QStringLiteral("Đóng"); // the button that hides it at once
    QColor background = Qt::white;
    QColor foreground = palette::navy();
};

class Banner {
public:
    // Shows `text` at the top of the window of `context`, or queues it behind the banner on show.
    static void show(QWidget *context, const QString &text, BannerOptions options = {});
    // Hides the banner on show (the next queued one follows). Nothing on show: nothing happens.
    static void hideCurrent(QWidget *context);
    // The banner on show in the window of `context`, or nullptr; its text; how many wait behind it.
    static QWidget *current(QWidget *context);
    static QString currentText(QWidget *context);
    static int queued(QWidget *context);
    // Drops the banner on show and every queued one.
    static void clear(QWidget *context);
};

} // namespace platform::ui
