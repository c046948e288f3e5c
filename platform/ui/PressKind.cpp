/*
 * Stores marks on widgets as dynamic properties, so any control can be marked without a subclass;
 * null controls are accepted throughout. A keypad key is also marked as counting.
 */
#include "platform/ui/PressKind.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QVariant>
#include <QWidget>

namespace platform::ui {

namespace {
const char *const kCounts = "pressCounts";
const char *const kKeypadKey = "keypadKey";
}

// Passing false only removes the mark: `counts` still returns true for spin boxes and sliders,
// which it recognises by class.
void setCounts(QWidget *control, bool counts) {
    if (control) control->setProperty(kCounts, counts ? QVariant(true) : QVariant());
}

bool counts(const QWidget *control) {
    if (!control) return false;
    if (control->property(kCounts).toBool()) return true;
    return qobject_cast<const QAbstractSpinBox *>(control) || qobject_cast<const QAbstractSlider *>(control);
}

void setKeypadKey(QWidget *control) {
    if (!control) return;
    setCounts(control);
    control->setProperty(kKeypadKey, true);
}

bool isKeypadKey(const QWidget *control) { return control && control->property(kKeypadKey).toBool(); }

} // namespace platform::ui
