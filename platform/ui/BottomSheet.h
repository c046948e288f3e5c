#pragma once
// Modal bottom sheets: a panel rising from the bottom over a scrim, scrollable when its content is taller
// than the room it gets. The result is what the sheet closes with (empty when dismissed).
//
//   auto *form = new CreateStoreForm;                    // closes itself with closeSheet(this, membership)
//   std::any r = co_await showBottomSheet(this, form, {.scrollControlled = true});
//   if (auto m = resultAs<StoreMembership>(r)) ...
//
// A tap outside, Escape and dragging the panel down close it unless the options (or a back guard set
// with Navigator::setBackGuard on the content) say otherwise. A sheet that may be dismissed and leaves less backdrop
// above it than a finger takes (it fills the routes' room) shows a close control, a ✕ a finger wide: at its header's
// top right corner, or where its header holds a text or a control there, in a strip of backdrop kept above it. A
// sheet whose content closes itself (its own ✕, a "Huỷ") says so, and shows none:
//
//   platform::ui::setClosesSheet(closeButton);
//
//   showBottomSheet(this, detail, {.heightFactor = 0.75, .minHeightFactor = 0.4, .maxHeightFactor = 0.95});
#include "platform/ui/Navigator.h"

#include <QColor>
#include <optional>

namespace platform::ui {

struct SheetOptions {
    bool dismissible = true;               // a tap outside closes it
    std::optional<bool> backDismissible;   // Escape closes it (default: as `dismissible`)
    bool enableDrag = true;                // dragging it down closes it
    bool scrollControlled = false;         // may take the full height; otherwise at most 9/16 of it
    double heightFactor = 0;               // a fixed share of the height (0: as tall as the content)
    // A sheet the user resizes: it opens at heightFactor and is dragged between these shares of the height;
    // dragged on below the smallest share it closes (with enableDrag). 0: not resizable.
    double minHeightFactor = 0;
    double maxHeightFactor = 0;
    bool transparentBackground = false;    // the content draws its own card
    QColor background = Qt::white;
    int topRadius = 16;
    int maxWidth = 0;                      // 0: the full width
    QColor scrim = QColor(0, 0, 0, 138);
};

QCoro::Task<std::any> showBottomSheet(QWidget *context, QWidget *content, SheetOptions options = {});

// Closes the sheet (or dialog, or page) that holds `widget` with `result`.
bool closeSheet(const QWidget *widget, std::any result = {});

// `control` of a sheet's content closes the sheet (without a result): the sheet needs no close control of its own.
void setClosesSheet(QWidget *control);

// The small grey bar at the top of a sheet.
QWidget *makeDragHandle(QWidget *parent = nullptr);

} // namespace platform::ui
