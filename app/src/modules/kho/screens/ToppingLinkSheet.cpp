/*
 * Shows every topping the repository returns for one product and lets a tap link or unlink it.
 * There is no save step: toggle() starts write(), which sends the change at once and updates
 * m_linked when it has succeeded. reload() and load() fill m_toppings and m_linked, or m_error.
 * render() turns those fields and m_loading into one of four stacked pages, so code that changes
 * them must call it afterwards. The coroutines hold the sheet through a QPointer, since it can be
 * closed while they wait.
 */
#include "modules/kho/screens/ToppingLinkSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/TapArea.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;

namespace {

class ToppingRow : public TapArea {
public:
    using TapArea::TapArea;
};

} // namespace

// All the pages are built here once; later only the rows, the badge and the error text change.
ToppingLinkSheet::ToppingLinkSheet(StockItem product, QWidget *parent) : QFrame(parent), m_product(std::move(product)) {
    setObjectName(QStringLiteral("toppingLinkSheet"));
    setStyleSheet(QStringLiteral("#toppingLinkSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Cấu hình Topping"), 18, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this));
    auto *name = styledLabel(m_product.name, 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    // The Ignored policy drops the label's width hint, so a long product name is cut off instead
    // of widening the sheet or pushing the badge out.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    m_badge = styledLabel(QString(), 12, QFont::Bold, QString(), this);
    m_badge->setObjectName(QStringLiteral("linkedBadge"));
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 4px 10px;")
                               .arg(AppColors::css(AppColors::orange), AppColors::css(AppColors::orange, 0.12)));
    m_badge->hide();
    header->addWidget(m_badge, 0, Qt::AlignTop);
    col->addLayout(header);

    // The order in which pages are added is a contract: 0 loading, 1 error, 2 empty, 3 list.
    // render(), state() and rowTexts() use these indexes, so a page inserted in between means
    // changing all three.
    m_pages = new QStackedWidget(this);
    auto *loading = new QWidget(m_pages);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new BusyRing(AppColors::color(AppColors::orange), 26, loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    auto *errorPage = new QWidget(m_pages);
    auto *ec = new QVBoxLayout(errorPage);
    ec->addStretch(1);
    m_errorLabel = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), errorPage);
    m_errorLabel->setObjectName(QStringLiteral("toppingError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    ec->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("Thử lại"), errorPage);
    retry->setObjectName(QStringLiteral("toppingRetry"));
    // A retry fetches both the toppings and the links again, not just the read that failed.
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    ec->addWidget(retry, 0, Qt::AlignCenter);
    ec->addStretch(1);
    m_pages->addWidget(errorPage);

    auto *empty = new QWidget(m_pages);
    auto *mc = new QVBoxLayout(empty);
    mc->addStretch(1);
    auto *emptyText = styledLabel(QStringLiteral("Chưa có sản phẩm topping nào"), 15, QFont::Bold,
                                  AppColors::css(AppColors::ink), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    mc->addWidget(emptyText);
    auto *hint = styledLabel(QStringLiteral("Vào Kho → Thêm SP → bật chip \"Topping\""), 13, QFont::Normal,
                             AppColors::css(AppColors::mutedGrey), empty);
    hint->setAlignment(Qt::AlignCenter);
    mc->addWidget(hint);
    mc->addStretch(1);
    m_pages->addWidget(empty);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *page = new QWidget(scroll);
    m_rows = new QVBoxLayout(page);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    m_pages->setMinimumHeight(220);
    col->addWidget(m_pages, 1);
    // Comes last because reload() calls render() immediately, which uses the badge and the page
    // stack.
    reload();
}

// The caller gets no result back, since each tap has already been written by the time the sheet
// closes.
QCoro::Task<> ToppingLinkSheet::open(QWidget *context, StockItem product) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    options.maxHeightFactor = 0.85;
    options.heightFactor = 0.6;
    options.minHeightFactor = 0.3;
    co_await platform::ui::showBottomSheet(context, new ToppingLinkSheet(std::move(product)), options);
}

// The flags are set and drawn before the fetch begins, so a retry replaces the error page with the
// spinner. Rows from an earlier load stay in place behind it.
void ToppingLinkSheet::reload() {
    m_loading = true;
    m_error.clear();
    render();
    load(QPointer<ToppingLinkSheet>(this));
}

QCoro::Task<> ToppingLinkSheet::load(QPointer<ToppingLinkSheet> self) {
    ToppingLinkRepository repo;
    // Copied before the first suspension, because the sheet may no longer exist when the second
    // query needs the id. Here self is still valid: reload() passes a live sheet and the task
    // starts at once.
    const QString productId = self->m_product.id;
    try {
        // Both answers wait in locals until the second has arrived. If either query throws,
        // m_toppings and m_linked keep their former values and never mix old with new.
        QList<ToppingOption> toppings = co_await repo.toppings();
        QSet<QString> linked = co_await repo.toppingIdsOf(productId);
        if (!self) co_return;
        self->m_toppings = std::move(toppings);
        self->m_linked = std::move(linked);
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        // Logged before the null check, so a failure leaves a trace even when the sheet was
        // closed.
        qInfo().noquote() << "[ToppingLinkSheet] _loadData error: " + text;
        if (!self) co_return;
        // render() recognises a failure by this text being non-empty.
        self->m_error = text;
    }
    // Shared by success and failure; until it is cleared render() shows only the spinner.
    self->m_loading = false;
    self->render();
}

void ToppingLinkSheet::toggle(const QString &toppingId) {
    // The direction comes from the set as it stands at the tap: an id missing from m_linked gives
    // link = true, one present gives false. write() takes copies, as the id belongs to a row that
    // the next render() clears.
    write(QPointer<ToppingLinkSheet>(this), m_product.id, toppingId, !m_linked.contains(toppingId));
}

QCoro::Task<> ToppingLinkSheet::write(QPointer<ToppingLinkSheet> self, QString productId, QString toppingId,
                                      bool link) {
    ToppingLinkRepository repo;
    try {
        if (link) co_await repo.link(productId, toppingId);
        else co_await repo.unlink(productId, toppingId);
        if (!self) co_return;
        // The set changes only after the repository has accepted the write, so there is nothing to
        // roll back: on a failure the row simply keeps its look.
        if (link) self->m_linked.insert(toppingId);
        else self->m_linked.remove(toppingId);
        self->render();
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        qInfo().noquote() << "[ToppingLinkSheet] _toggleLink error: " + text;
        // A failed write is reported in a snack and leaves the list usable. Only a failed load
        // switches to the error page.
        if (self) platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + text, platform::ui::SnackDuration::Standard);
    }
}

void ToppingLinkSheet::render() {
    const bool failed = !m_loading && !m_error.isEmpty();
    // The badge is hidden while loading, after a failed load and when nothing is linked, so a
    // count of 0 is not shown.
    m_badge->setVisible(!m_loading && !failed && !m_linked.isEmpty());
    m_badge->setText(QString::number(m_linked.size()) + QStringLiteral(" đã chọn"));
    // The early returns leave m_rows untouched, so old rows may still exist behind another page.
    if (m_loading) return m_pages->setCurrentIndex(0);
    if (failed) {
        m_errorLabel->setText(QStringLiteral("Lỗi: ") + m_error);
        return m_pages->setCurrentIndex(1);
    }
    if (m_toppings.isEmpty()) return m_pages->setCurrentIndex(2);
    // Also removes the stretch added at the end of the previous pass; otherwise one more would
    // pile up with each toggle.
    clearLayout(m_rows);
    // as_const keeps the loop from detaching the list, which would copy it if it is shared.
    for (const ToppingOption &t : std::as_const(m_toppings)) {
        const bool on = m_linked.contains(t.id);
        // The sheet is only the first parent: adding the row to m_rows moves it to the scroll
        // page.
        auto *row = new ToppingRow(this);
        row->setObjectName(QStringLiteral("toppingRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#toppingRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(AppColors::css(on ? AppColors::orangeTint : AppColors::white),
                                    AppColors::css(on ? AppColors::orange : AppColors::line)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        auto *tick = new QLabel(row);
        tick->setPixmap(AppIcons::pixmap(on ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                         AppColors::color(on ? AppColors::orange : AppColors::line), 22));
        line->addWidget(tick);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(t.name, 14, QFont::Bold, AppColors::css(AppColors::ink), row));
        texts->addWidget(styledLabel(t.priceLine(), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
        line->addLayout(texts, 1);
        if (on) {
            auto *badge = styledLabel(QStringLiteral("Đã gắn"), 11, QFont::Bold, AppColors::css(AppColors::green), row);
            line->addWidget(badge);
        }
        // A copy for the callback, because t refers into m_toppings, which a reload replaces.
        const QString id = t.id;
        row->onTap = [this, id] { toggle(id); };
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    m_pages->setCurrentIndex(3);
}

QString ToppingLinkSheet::state() const {
    // Indexed by page number, so the names must stay in the order the pages were added.
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_pages->currentIndex()]);
}

// Includes the "Lỗi: " prefix. The label is written only on a failed load, so its text remains
// after a successful retry; check state() first.
QString ToppingLinkSheet::errorText() const { return m_errorLabel->text(); }
// isHidden() tells whether the badge itself was hidden. isVisible() would also be false whenever
// the sheet is not on screen.
QString ToppingLinkSheet::badgeText() const { return m_badge->isHidden() ? QString() : m_badge->text(); }

QStringList ToppingLinkSheet::rowTexts() const {
    QStringList out;
    // Rows of an earlier load can outlive a page change, so they count only while the list page is
    // showing.
    if (m_pages->currentIndex() != 3) return out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        // Skips the closing stretch, which has no widget, and rows marked as discarded.
        if (!row || row->property("discarded").toBool()) continue;
        QStringList parts;
        // The tick label holds a pixmap and no text, so it is left out. A linked topping gives
        // "name | price line | Đã gắn", an unlinked one just the first two parts.
        for (QLabel *l : row->findChildren<QLabel *>())
            if (!l->text().isEmpty()) parts << l->text();
        out << parts.join(QStringLiteral(" | "));
    }
    return out;
}

} // namespace app

#include "moc_ToppingLinkSheet.cpp"
