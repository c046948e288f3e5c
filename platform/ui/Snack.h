#pragma once
// The floating message of the window ("snack"): in the window's band for notices (`NoticeBand`), else at the bottom
// of the window. Red for errors, green for success, the theme's navy for neutral notices.
//
//   Snack::error(this, "Lỗi: " + platform::errorText(e));                  // red, 4 s
//   Snack::success(this, "✅ Đã lưu", SnackDuration::Short);                // green, 2 s
//   Snack::show(this, "Đã thêm 2 món vào giỏ", {.durationMs = SnackDuration::Short, .icon = cartIcon});
//
// The window's notices take turns (`NoticeStage`): a new message shows at once, and the one it covers waits behind
// it, then shows for what was left of its time; every message is seen, each whole, and none shares the band with
// another. The same message again shows again rather than twice, and messages of one group that come together are
// told together (one ready notice naming every table):
//
//   Snack::show(this, label + ": Món ăn đã sẵn sàng!",
//               {.group = "kitchenReady", .part = label, .joined = [](const QStringList &labels) { … }});
//
// The band is always there, above the window's pages, sheets and dialogs: nothing moves when a message comes or
// goes, and it lies over no control. Where a window keeps no band, over an open bottom sheet or dialog it covers none
// of its buttons, fields and texts: it stands at the lowest place clear of them, and follows the sheet as it rises,
// grows and goes; over a page it keeps clear of the controls that stay in place.
//
// The message belongs to the window, so it stays in view when the page that showed it closes. One that must not be
// missed (a print that failed while the user works in a file or print dialog) takes a window of its own, over the
// band, above the window's modal dialogs:
//
//   Snack::show(shell, "Lỗi in phiếu bếp …", {.kind = SnackKind::Error, .ownWindow = true});
//
// Messages about something that may go away before them (the store signed in to) carry a scope, and go with it:
//
//   Snack::show(shell, text, {.scope = "store"});   …   Snack::dismissScope("store");
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace platform::ui {

enum class SnackKind { Neutral, Success, Error };

// How long messages stay (milliseconds).
namespace SnackDuration {
inline constexpr int Standard = 4000;          // most messages
inline constexpr int Short = 2000;             // short confirmations
inline constexpr int KitchenReady = 5000;      // the kitchen-ready notice
inline constexpr int TableError = 6000;        // table-service errors
inline constexpr int KitchenSendFailed = 8000; // the counter's failed kitchen send
} // namespace SnackDuration

struct SnackOptions {
    SnackKind kind = SnackKind::Neutral;
    int durationMs = SnackDuration::Standard;
    std::optional<QColor> background;                  // instead of the kind's colour (orange notices …)
    QIcon icon;                                        // shown before the text
    std::function<QWidget *(QWidget *parent)> leading; // a widget before the text instead (a spinner …)
    bool bold = false;
    int pointSize = 0;              // 0: the default size
    int bottomMargin = 16;          // distance from the bottom edge (outside a band)
    QString actionLabel;            // an optional button at the end …
    std::function<void()> onAction; // … which also closes the message
    // A window of its own over the window of the context, at the same place: drawn above the window's sheets and
    // dialogs and above modal windows (the file and print dialogs), without taking the focus.
    bool ownWindow = false;
    // Messages of one scope (the app's store messages, say) go together: Snack::dismissScope.
    QString scope;
    // Messages of one group are told together: a new one joins the one on the window's stage, which then reads
    // `joined` of every part (oldest first, each once) and shows again for its whole time.
    QString group;
    QString part; // this message's part (empty: its text)
    std::function<QString(const QStringList &parts)> joined;
};

class Snack {
public:
    static QColor colorFor(SnackKind kind);

    // Shows `text` over the window of `context` (the message on show waits behind it). Returns the message widget.
    static QWidget *show(QWidget *context, const QString &text, SnackOptions options = {});
    static QWidget *error(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    static QWidget *success(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    static QWidget *info(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    // Hides the message on show in the window of `context`, if any (the one waiting behind it comes back).
    static void hide(QWidget *context);
    // Hides `notice` (a message `show` gave), on show or waiting.
    static void dismiss(QWidget *notice);
    // Hides every message of `scope` on show, in any window.
    static void dismissScope(const QString &scope);
    // The message on show in the window of `context` (in it or in a window of its own), or nullptr.
    static QWidget *current(QWidget *context);
    // Its whole text, also where the band shows it in parts (tests and diagnostics).
    static QString currentText(QWidget *context);
    // The texts of the window's messages: the one on show first, then those waiting, in the order they come back.
    static QStringList currentTexts(QWidget *context);
};

} // namespace platform::ui
