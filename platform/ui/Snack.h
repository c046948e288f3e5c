#pragma once
// The floating message of the window ("snack"): in the shell's band for notices, else at the bottom of the window.
// One at a time: a new one replaces the one on show. Red for errors, green for success, the theme's navy for neutral
// notices.
//
//   Snack::error(this, "Lỗi: " + platform::errorText(e));                  // red, 4 s
//   Snack::success(this, "✅ Đã lưu", SnackDuration::Short);                // green, 2 s
//   Snack::show(this, "Đã thêm 2 món vào giỏ", {.durationMs = SnackDuration::Short, .icon = cartIcon});
//
// Over a page that keeps a band for notices (the shell: `NoticeBand`) it stands in the band, which is always there:
// nothing moves when it comes or goes, and it lies over no control. Over an open bottom sheet or dialog it covers
// none of its buttons, fields and texts: it stands at the lowest place clear of them (above the sheet's action area,
// or above the sheet), and follows the sheet as it rises, grows and goes, and as its parts show, hide or move inside
// it (its actions shown again once its lines are read); once the sheet has gone it is back in the band. Over a page
// without a band (one pushed over the shell) it keeps clear of the controls that stay in place (a floating button,
// an action row at the bottom, a bar), not of those its lists scroll by.
//
// The message belongs to the window, so it stays in view when the page that showed it closes. One that must not be
// missed (a print that failed while the user works in a sheet or a dialog) takes a window of its own:
//
//   Snack::show(shell, "Lỗi in phiếu bếp …", {.kind = SnackKind::Error, .ownWindow = true});
//
// It stands above the window's own message while both show (a round sent and its print failed; in the band, one
// above the other), and takes the room back when that one goes.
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
    // dialogs and above modal windows (the file and print dialogs), without taking the focus. It replaces only a
    // message of its kind; the window's other messages neither replace nor hide it.
    bool ownWindow = false;
    // Messages of one scope (the app's store messages, say) go together: Snack::dismissScope.
    QString scope;
};

class Snack {
public:
    static QColor colorFor(SnackKind kind);

    // Shows `text` over the window of `context`, replacing the message on show. Returns the message widget.
    static QWidget *show(QWidget *context, const QString &text, SnackOptions options = {});
    static QWidget *error(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    static QWidget *success(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    static QWidget *info(QWidget *context, const QString &text, int durationMs = SnackDuration::Standard);
    // Hides the messages on show in the window of `context`, if any.
    static void hide(QWidget *context);
    // Hides every message of `scope` on show, in any window.
    static void dismissScope(const QString &scope);
    // The message on show in the window of `context` (the one in a window of its own first), or nullptr.
    static QWidget *current(QWidget *context);
    // Its whole text, also where the band shortens it (tests and diagnostics).
    static QString currentText(QWidget *context);
    // The texts of the messages on show in the window of `context`: the one in a window of its own first.
    static QStringList currentTexts(QWidget *context);
};

} // namespace platform::ui
