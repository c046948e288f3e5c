#pragma once
// The look of the stock and recipe screens (violet family): their input fields and card shadows.
#include "core/theme/ShadowStyle.h"

#include <QIcon>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

namespace app {

struct KhoInputOptions {
    QIcon prefix;                // leading icon
    QPointer<QWidget> suffix;    // trailing element, placed inside the field
    QString suffixText;          // trailing text
};

// An input decoration: describes the field and dresses a QLineEdit with it.
struct KhoInputDecoration {
    QString hintText;
    KhoInputOptions options;

    QString styleSheet() const;
    // Sets the hint, look, leading icon and trailing text/element of `edit`. Once per field.
    void applyTo(QLineEdit *edit) const;
};

class KhoTheme {
public:
    static constexpr QRgb hintGrey = 0xFF9E98B0;
    static constexpr QRgb fill = 0xFFF8F6FF;
    static constexpr QRgb border = 0xFFE5E0F5;
    static constexpr QRgb violet = 0xFF7C3AED;
    static constexpr int hintSize = 14;
    static constexpr int suffixTextSize = 13;
    static constexpr int contentInset = 14;
    static constexpr int radius = 12;

    static KhoInputDecoration inputDecoration(const QString &hintText, KhoInputOptions options = {});
    static QList<BoxShadow> cardShadow();
    static QList<BoxShadow> subtleShadow();
};

} // namespace app
