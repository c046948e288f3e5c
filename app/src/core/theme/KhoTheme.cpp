/*
 * Describes an input field's look as a value and puts it on a QLineEdit. inputDecoration packs the
 * hint and options; applyTo sets the style sheet first, because the suffix label is measured under
 * it, and reserves the text margin last, once the trailing widths are known. Style sheet and
 * layout both use contentInset, so they agree on the inset.
 */
#include "core/theme/KhoTheme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace app {
namespace {
QString hex(QRgb argb) { return QColor::fromRgba(argb).name(QColor::HexRgb); }
} // namespace

KhoInputDecoration KhoTheme::inputDecoration(const QString &hintText, KhoInputOptions options) {
    return KhoInputDecoration{hintText, std::move(options)};
}

// 0.05 * 255 = 12.75 rounds to alpha 13.
QList<BoxShadow> KhoTheme::cardShadow() { return {BoxShadow{QColor(0, 0, 0, qRound(0.05 * 255)), QPointF(0, 3), 10, 0}}; }

QList<BoxShadow> KhoTheme::subtleShadow() { return {BoxShadow{QColor(0, 0, 0, qRound(0.03 * 255)), QPointF(0, 2), 6, 0}}; }

// On focus the border grows from 1 to 2 px while the padding shrinks from 14 to 13, so the text
// keeps its 15 px inset and doesn't jump.
QString KhoInputDecoration::styleSheet() const {
    // The field's own colour is left to the palette, so the hint keeps its grey.
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px; padding: %4px;"
                          " font-size: %5px; }\n"
                          "QLineEdit:focus { border: 2px solid %6; padding: %7px; }\n"
                          "QLabel#khoSuffixText { color: %8; font-size: %9px; background: transparent; border: none; }")
        .arg(hex(KhoTheme::fill), hex(KhoTheme::border), QString::number(KhoTheme::radius),
             QString::number(KhoTheme::contentInset), QString::number(KhoTheme::hintSize), hex(KhoTheme::violet),
             QString::number(KhoTheme::contentInset - 1), hex(KhoTheme::hintGrey), QString::number(KhoTheme::suffixTextSize));
}

void KhoInputDecoration::applyTo(QLineEdit *edit) const {
    if (!edit) return;
    edit->setPlaceholderText(hintText);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(KhoTheme::hintGrey));
    edit->setPalette(pal);
    edit->setStyleSheet(styleSheet());

    if (!options.prefix.isNull()) {
        QAction *prefix = edit->addAction(options.prefix, QLineEdit::LeadingPosition);
        prefix->setObjectName(QStringLiteral("khoPrefix"));
    }

    if (options.suffixText.isEmpty() && !options.suffix) return;
    auto *row = new QHBoxLayout(edit);
    row->setContentsMargins(0, 0, KhoTheme::contentInset, 0);
    row->setSpacing(6);
    row->addStretch(1);
    int trailing = KhoTheme::contentInset;
    if (!options.suffixText.isEmpty()) {
        auto *label = new QLabel(options.suffixText, edit);
        label->setObjectName(QStringLiteral("khoSuffixText"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
        // Applies the style sheet's font size now, so sizeHint measures the final text.
        label->ensurePolished();
        trailing += label->sizeHint().width() + row->spacing();
    }
    if (options.suffix) {
        // The field becomes the parent and so the owner; one suffix widget can serve only one
        // field.
        options.suffix->setParent(edit);
        row->addWidget(options.suffix, 0, Qt::AlignVCenter);
        trailing += options.suffix->sizeHint().width() + row->spacing();
    }
    // The padding already keeps contentInset free: a 20 px label gives trailing 14 + 20 + 6 = 40,
    // so the margin is 26.
    edit->setTextMargins(0, 0, trailing - KhoTheme::contentInset, 0);
}

} // namespace app
