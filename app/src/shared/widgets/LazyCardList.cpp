#include "shared/widgets/LazyCardList.h"

#include "platform/ui/Motion.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QCoreApplication>
#include <QHash>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

using platform::ui::anim::Transition;

namespace {

// A card moved this far below the built ones is built again when it comes into view rather than kept.
constexpr int kKeptBelow = 20;

} // namespace

LazyCardList::LazyCardList(LazyEntry entry, QWidget *parent)
    : QScrollArea(parent), m_entry(entry), m_page(new QWidget(this)), m_column(new QVBoxLayout(m_page)),
      m_rows(m_column) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(clearScrollAreaStyle());
    m_column->setContentsMargins(16, 12, 16, kEndRoom);
    m_column->setSpacing(10);
    m_column->addStretch(1);
    setWidget(m_page);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildAhead(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildAhead(); });
}

void LazyCardList::setMargins(int left, int top, int right, int bottom, int spacing) {
    m_column->setContentsMargins(left, top, right, bottom);
    m_column->setSpacing(spacing);
}

void LazyCardList::setBottomRoom(int px) {
    QMargins m = m_column->contentsMargins();
    m.setBottom(px);
    m_column->setContentsMargins(m);
}

void LazyCardList::setItems(const QStringList &keys, Build build, Update update) {
    ScrollAnchor keep(this);
    m_keys = keys;
    m_build = std::move(build);
    m_update = std::move(update);
    // As many cards stay built as before, and more where a built card moved down a little (items came above it).
    QHash<QString, int> places;
    for (int i = 0; i < keys.size(); ++i) places.insert(keys[i], i);
    const int built = m_rows.count();
    int reach = std::min(int(keys.size()), built);
    for (const QString &key : m_rows.keys()) {
        const int place = places.value(key, -1);
        if (place >= reach && place < built + kKeptBelow) reach = place + 1;
    }
    m_rows.setRows(
        keys.mid(0, reach), [this](int i) -> QWidget * { return new Transition(m_build(i), m_page); },
        [this](QWidget *box, int i) { return m_update && m_update(static_cast<Transition *>(box)->child(), i); });
    placeFooter();
    buildAhead();
}

void LazyCardList::setFooter(QWidget *footer) {
    if (m_footer == footer) return;
    if (m_footer) {
        m_column->removeWidget(m_footer);
        m_footer->hide();
        m_footer->deleteLater();
    }
    m_footer = footer;
    if (m_footer) {
        m_footer->setParent(m_page);
        m_column->insertWidget(m_column->count() - 1, m_footer);
    }
    placeFooter();
}

void LazyCardList::setHeader(QWidget *header) {
    if (m_header || !header) return;
    m_header = header;
    m_header->setParent(m_page);
    m_column->insertWidget(0, m_header);
    m_rows.setFirst(1);
    buildAhead();
}

QWidget *LazyCardList::cardAt(int index) const {
    QWidget *box = m_rows.at(index);
    return box ? static_cast<Transition *>(box)->child() : nullptr;
}

void LazyCardList::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    buildAhead();
}

bool LazyCardList::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_page || event->type() != QEvent::Resize) return QScrollArea::eventFilter(watched, event);
    const QSize delivered = static_cast<QResizeEvent *>(event)->size();
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The scroll area answers its page's resize by sizing the page to its cards. When that resize is the one a
    // hidden page gets as it is shown, Qt drops the event of the nested resize and the cards keep the old height:
    // deliver it.
    if (!m_page->isVisible() && m_page->size() != delivered) {
        QResizeEvent again(m_page->size(), delivered);
        QCoreApplication::sendEvent(m_page, &again);
    }
    return handled;
}

void LazyCardList::placeFooter() {
    if (!m_footer) return;
    // After the last card, shown once every card is built.
    m_column->removeWidget(m_footer);
    m_column->insertWidget(headerRows() + m_rows.count(), m_footer);
    m_footer->setVisible(m_rows.count() == count());
}

void LazyCardList::buildAhead() {
    if (m_building || !m_build) return;
    m_building = true;
    // Builds until the built cards reach one screen below the visible part.
    const int reach = verticalScrollBar()->value() + 2 * std::max(viewport()->height(), 200);
    // A row's height at the page's width (a card with a wrapped name is as tall as its lines there, not as its
    // size hint, which wraps for a narrower width).
    // The page's own margins hold the room lent to it (a floating button's lane).
    const QMargins margins = m_column->contentsMargins() + m_page->contentsMargins();
    const int width = viewport()->width() - margins.left() - margins.right();
    const auto heightOf = [width](const QWidget *row) {
        return row->hasHeightForWidth() && width > 0 ? row->heightForWidth(width) : row->sizeHint().height();
    };
    int bottom = margins.top();
    if (m_header) bottom += heightOf(m_header) + m_column->spacing();
    for (QWidget *box : m_rows.rows()) bottom += heightOf(box) + m_column->spacing();
    bool added = false;
    while (m_rows.count() < count() && bottom < reach) {
        const int index = m_rows.count();
        auto *box = new Transition(m_build(index), m_page);
        m_rows.append(m_keys[index], box);
        box->fadeSlideIn(m_entry.from, m_entry.durationMs, QEasingCurve::OutCubic, m_entry.stepMs * index);
        bottom += heightOf(box) + m_column->spacing();
        added = true;
    }
    if (added) placeFooter();
    m_building = false;
}

} // namespace app

#include "moc_LazyCardList.cpp"
