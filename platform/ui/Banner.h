#pragma once
// The banner of the window: a glyph, a text and a close button, in the window's band for notices (`NoticeBand`) where
// it has one, else at the top. It takes its turn with the window's other notices (`NoticeStage`). Requests queue up:
// one banner at a time, and hiding it brings the next one.
//
//   Banner::show(this, "⚡ Quyền truy cập của bạn vừa được cập nhật", {.icon = syncIcon, .durationMs = 3000});
//   Banner::hideCurrent(this);   // the one then current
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
    // How long it shows (its time stops while another notice shows over it); 0: until it is closed.
    int durationMs = 0;
};

class Banner {
public:
    // Shows `text` at the top of the window of `context`, or queues it behind the banner on show.
    static void show(QWidget *context, const QString &text, BannerOptions options = {});
    // Hides the banner on show (the next queued one follows). Nothing on show: nothing happens.
    static void hideCurrent(QWidget *context);
    // The current banner of the window of `context` (on show, or waiting for another notice), or nullptr; its text;
    // how many banners wait behind it.
    static QWidget *current(QWidget *context);
    static QString currentText(QWidget *context);
    static int queued(QWidget *context);
    // Drops the banner on show and every queued one.
    static void clear(QWidget *context);
};

} // namespace platform::ui
