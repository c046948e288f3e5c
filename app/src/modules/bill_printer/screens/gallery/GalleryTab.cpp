/*
 * Builds one scrolling page of preset cards with a preview section below them, and reports taps
 * through two callbacks instead of changing the selection itself. A card click calls `onSelect`
 * with the card's index; the owner answers with `showSelection`, which restyles the cards and
 * replaces the preview section. Cards are created once in the constructor, but they enter the grid
 * on the first resize, when the column count is known. `m_cards` and `m_entries` run in parallel,
 * so an index means the same preset in both.
 */
#include "modules/bill_printer/screens/gallery/GalleryTab.h"

#include "modules/bill_printer/screens/gallery/TemplateGalleryScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
namespace P = AppColors::printing;

// The cards are made here without a place in the grid: `m_columns` starts at 0, which matches
// neither layout, so the first `layoutCards` places them. The callbacks are empty at this point
// and are read at click time, so the owner can set them after construction.
GalleryTab::GalleryTab(const QString &countText, QList<Entry> entries, QRgb accent, QWidget *parent)
    : QScrollArea(parent), m_entries(std::move(entries)), m_accent(accent) {
    setObjectName(QStringLiteral("galleryTab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("galleryTabContent"));
    content->setStyleSheet(QStringLiteral("#galleryTabContent { background: %1; }").arg(css(P::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto *count = new QLabel(countText, content);
    count->setObjectName(QStringLiteral("galleryCount"));
    count->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(AppColors::mutedGrey)));
    col->addWidget(count);
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    col->addLayout(m_grid);
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        // The card is a button with labels laid out inside it. A plain label ignores mouse
        // presses, so a click on the text still reaches the button. `styleCard` finds the labels
        // by the object names given here, so the names must stay the same in both places.
        auto *card = new QPushButton(content);
        card->setObjectName(QStringLiteral("presetCard_") + e.id);
        card->setCursor(Qt::PointingHandCursor);
        auto *cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(10, 6, 10, 6);
        cardCol->setSpacing(2);
        auto *top = new QHBoxLayout;
        auto *name = new QLabel(e.name, card);
        name->setObjectName(QStringLiteral("cardName"));
        top->addWidget(name, 1);
        auto *check = new QLabel(card);
        check->setObjectName(QStringLiteral("cardCheck"));
        check->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), Qt::white, 18));
        top->addWidget(check);
        cardCol->addLayout(top);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(6);
        auto *tag = new QLabel(e.tag, card);
        tag->setObjectName(QStringLiteral("cardTag"));
        auto *paper = new QLabel(e.paperSize.toUpper(), card);
        paper->setObjectName(QStringLiteral("cardPaper"));
        badges->addWidget(tag);
        badges->addWidget(paper);
        badges->addStretch(1);
        cardCol->addLayout(badges);
        auto *hint = new QLabel(card);
        hint->setObjectName(QStringLiteral("cardHint"));
        const QString hintText = TemplateGalleryScreen::paperHint(e.paperSize);
        hint->setText(hintText);
        hint->setWordWrap(true);
        cardCol->addWidget(hint);
        cardCol->addStretch(1);
        // The index is captured by value; it stays valid because neither the entries nor the cards
        // change after the constructor.
        connect(card, &QPushButton::clicked, this, [this, i] {
            if (onSelect) onSelect(i);
        });
        // The card must be in the list before `styleCard`, which looks it up by index.
        m_cards << card;
        styleCard(i, false);
    }
    // A lasting slot for the preview section, so that a new section appears between the cards and
    // the bottom stretch.
    m_sectionLayout = new QVBoxLayout;
    col->addLayout(m_sectionLayout);
    col->addSpacing(20);
    col->addStretch(1);
    setWidget(content);
}

// Sets the whole look of a card for one state, so it can be called repeatedly and in either
// direction. The selector carries the card's object name, hence the preset's id must consist of
// characters a style sheet selector accepts. The label lookups are used unchecked: a renamed label
// would be a null pointer here.
void GalleryTab::styleCard(int index, bool selected) {
    QPushButton *card = m_cards[index];
    card->setProperty("selected", selected);
    card->setStyleSheet(
        selected ? QStringLiteral(
                       "QPushButton#%1 { background: %2; border: 2px solid %2; border-radius: 12px; padding: 0; }")
                       .arg(card->objectName(), css(m_accent))
                 : QStringLiteral(
                       "QPushButton#%1 { background: white; border: 1px solid %2; border-radius: 12px; padding: 0; }")
                       .arg(card->objectName(), css(P::cardEdge)));
    const QString text = selected ? QStringLiteral("white") : css(AppColors::deepNavy);
    card->findChild<QLabel *>(QStringLiteral("cardName"))
        ->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold; font-size: 14px; background: transparent;").arg(text));
    card->findChild<QLabel *>(QStringLiteral("cardCheck"))->setVisible(selected);
    const QString badge = QStringLiteral("font-size: 10px; font-weight: bold; border-radius: 6px; padding: 1px 6px;");
    card->findChild<QLabel *>(QStringLiteral("cardTag"))
        ->setStyleSheet(badge + QStringLiteral("background: %1; color: %2;")
                                    .arg(selected ? css(AppColors::white, 0.25) : css(m_accent, 0.12),
                                         selected ? QStringLiteral("white") : css(m_accent)));
    card->findChild<QLabel *>(QStringLiteral("cardPaper"))
        ->setStyleSheet(badge + QStringLiteral("background: %1; color: %2;")
                                    .arg(selected ? css(AppColors::white, 0.25) : css(P::chipGrey),
                                         selected ? QStringLiteral("white") : css(P::chipText)));
    card->findChild<QLabel *>(QStringLiteral("cardHint"))
        ->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                            .arg(selected ? css(AppColors::white, 0.8) : css(AppColors::mutedGrey)));
    // A widget holds one graphics effect and deletes the old one when another is set, so repeated
    // selection does not pile up shadows, and null removes the shadow.
    if (selected) {
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 3);
        shadow->setColor(AppColors::translucent(m_accent, 90));
        card->setGraphicsEffect(shadow);
    } else {
        card->setGraphicsEffect(nullptr);
    }
}

void GalleryTab::showSelection(const std::optional<QString> &selectedId, const QString &title,
                               const QString &description, QWidget *preview) {
    // Without a selected id no card matches, so every card gets the plain look.
    for (int i = 0; i < m_cards.size(); ++i) styleCard(i, selectedId && m_entries[i].id == *selectedId);
    // The old section is hidden at once because `deleteLater` waits for the event loop, and until
    // then it would still be painted. The previous preview is its descendant and goes with it; the
    // guarded pointers then turn null by themselves.
    if (m_section) {
        m_sectionLayout->removeWidget(m_section);
        m_section->hide();
        m_section->deleteLater();
    }
    // Stored before the early return, so `previewContent()` is null when there is nothing to
    // preview.
    m_previewContent = preview;
    if (!preview) return;
    auto *section = new QFrame(widget());
    section->setObjectName(QStringLiteral("previewSection"));
    section->setStyleSheet(QStringLiteral("#previewSection { background: white; border-radius: 14px; }"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *strip = new QFrame(section);
    strip->setObjectName(QStringLiteral("previewStrip"));
    strip->setStyleSheet(QStringLiteral("#previewStrip { background: %1; border-top-left-radius: 14px;"
                                        " border-top-right-radius: 14px; }")
                             .arg(css(m_accent, 0.08)));
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(title, strip);
    name->setObjectName(QStringLiteral("previewTitle"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(css(m_accent)));
    texts->addWidget(name);
    auto *desc = new QLabel(description, strip);
    desc->setWordWrap(true);
    desc->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(AppColors::mutedGrey)));
    texts->addWidget(desc);
    h->addLayout(texts, 1);
    auto *apply =
        new QPushButton(AppIcons::icon(QStringLiteral("check"), Qt::white), QStringLiteral("Dùng mẫu này"), strip);
    apply->setObjectName(QStringLiteral("galleryApply"));
    apply->setCursor(Qt::PointingHandCursor);
    apply->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border-radius: 10px;"
                       " padding: 0 16px; min-height: 40px; }")
            .arg(css(m_accent)));
    connect(apply, &QPushButton::clicked, this, [this] {
        if (onApply) onApply();
    });
    h->addWidget(apply);
    col->addWidget(strip);
    auto *box = new QFrame(section);
    box->setObjectName(QStringLiteral("previewBox"));
    box->setFixedHeight(380);
    auto *boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(0, 0, 0, 0);
    // From here the preview belongs to the box, and through it to the section, so the next
    // `showSelection` also disposes of it.
    preview->setParent(box);
    boxCol->addWidget(preview);
    col->addWidget(box);
    m_sectionLayout->addWidget(section);
    m_section = section;
}

void GalleryTab::resizeEvent(QResizeEvent *event) {
    // The base class goes first, so the content and the scroll bars are adjusted before the cards
    // are measured.
    QScrollArea::resizeEvent(event);
    layoutCards();
}

void GalleryTab::layoutCards() {
    // The columns follow the width of the tab, not of the viewport. A vertical scroll bar
    // appearing narrows the viewport, but it cannot flip the layout between 4 and 2 columns.
    const bool wide = width() > TemplateGalleryScreen::kWideAbove;
    const int columns = wide ? 4 : 2;
    const double ratio = wide ? 2.5 : 2.0;
    // The cards are moved only when the column count changes, and all leave the grid before any is
    // placed again. Card 5 sits at row 1, column 1 with 4 columns, and at row 2, column 1 with 2.
    if (columns != m_columns) {
        for (QPushButton *card : std::as_const(m_cards)) m_grid->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i) m_grid->addWidget(m_cards[i], i / columns, i % columns);
        m_columns = columns;
    }
    // Takes off the two 16 px margins and the 10 px gaps between columns, so these numbers must
    // follow the constructor's. A viewport of 1000 with 4 columns leaves 938; 938 / 4 is 234 in
    // whole numbers, and 234 / 2.5 gives a height of 93. The floor of 100 keeps the height
    // positive in a very narrow tab.
    const int available = std::max(100, viewport()->width() - 32 - 10 * (columns - 1));
    for (QPushButton *card : std::as_const(m_cards)) card->setFixedHeight(int(available / columns / ratio));
}

} // namespace app::bill_printer

#include "moc_GalleryTab.cpp"
