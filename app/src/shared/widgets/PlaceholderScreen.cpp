/*
 * Fills the page with one centred, wrapping label, whose text is put together once and kept for
 * text().
 */
#include "shared/widgets/PlaceholderScreen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

PlaceholderScreen::PlaceholderScreen(const QString &title, QWidget *parent)
    : QWidget(parent), m_text(title + QStringLiteral(" — đang xây dựng")) {
    setObjectName(QStringLiteral("placeholderScreen"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(m_text, this);
    label->setObjectName(QStringLiteral("placeholderText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    // Relative to the label's own font, so 10 points become 14; the changed copy has to be set
    // back on the label.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    layout->addWidget(label);
}

} // namespace app

#include "moc_PlaceholderScreen.cpp"
