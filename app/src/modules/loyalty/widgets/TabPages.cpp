/*
 * Keeps a tab's four states as pages of one stack and switches between them by index. The order in
 * which the constructor adds them (ring, error, empty, list) must hold, because the show methods
 * and state() use the numbers 0 to 3. A list is filled in steps: showList() clears it, addItem()
 * appends each card in its box, and endList() closes it.
 */
#include "modules/loyalty/widgets/TabPages.h"

#include "core/theme/AppColors.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/CurrentPageSize.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::loyalty {

using platform::ui::anim::Transition;

QWidget *loadingPage(QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *col = new QVBoxLayout(page);
    col->addWidget(new BusyRing(AppColors::color(AppColors::loyalty::purple), 28, page), 0, Qt::AlignCenter);
    return page;
}

TabPages::TabPages(QWidget *empty, QWidget *parent, QWidget *errorPage, QLabel *errorLabel) : QStackedWidget(parent) {
    if (!errorPage) {
        m_error = cashbook::styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), this);
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setWordWrap(true);
        errorPage = m_error;
    } else {
        // A custom error page needs its label as well: it is used right below and by showError(),
        // so it must not be null.
        m_error = errorLabel;
    }
    m_error->setObjectName(QStringLiteral("tabError"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(m_scroll);
    m_items = new QVBoxLayout(page);
    m_items->setContentsMargins(16, 12, 16, 0);
    m_items->setSpacing(10);
    m_scroll->setWidget(page);
    addWidget(loadingPage(this));
    addWidget(errorPage);
    addWidget(empty);
    addWidget(m_scroll);
    // Each state asks for its own room only: the list takes none of the empty view's (a low window keeps it whole).
    sizeByCurrentPage(this);
}

void TabPages::showLoading() { setCurrentIndex(0); }

void TabPages::showError(const QString &text) {
    m_error->setText(text);
    setCurrentIndex(1);
}

void TabPages::showEmpty() { setCurrentIndex(2); }

bool TabPages::showList() {
    // Read before the switch, since afterwards the index is 3 in any case. Refilling a list
    // already on show answers false.
    const bool fresh = currentIndex() != 3;
    setCurrentIndex(3);
    clearLayout(m_items);
    return fresh;
}

QString TabPages::state() const {
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[currentIndex()]);
}

QString TabPages::errorText() const { return m_error->text(); }

void TabPages::addItem(QWidget *widget, int delayMs, QPointF from) {
    auto *box = new Transition(widget, m_items->parentWidget());
    if (delayMs >= 0) box->fadeSlideIn(from, 200, QEasingCurve::OutCubic, delayMs);
    m_items->addWidget(box);
}

void TabPages::endList(int room) {
    m_items->addSpacing(room);
    // The stretch takes the spare height, so a few cards stay packed at the top.
    m_items->addStretch(1);
}

QList<QWidget *> TabPages::boxedItems() const {
    QList<QWidget *> out;
    // Spacing and stretch entries have no widget; the cast turns their null into null, so only
    // animation boxes get through.
    for (int i = 0; i < m_items->count(); ++i)
        if (auto *box = qobject_cast<Transition *>(m_items->itemAt(i)->widget())) out << box->child();
    return out;
}

} // namespace app::loyalty

#include "moc_TabPages.cpp"
