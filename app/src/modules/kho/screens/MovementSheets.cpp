/*
 * Shows stock movements in two bottom sheets, the history of one product and the latest movements
 * of the whole stock. The frame they share owns a stack of four pages, loading, error, empty and
 * list. Each sheet builds its header, calls addList() and then watches its providers, whose
 * callbacks run render(). render() lets showState() pick the page; only when that returns true
 * does it add rows and finish with showRows(). The rows are rebuilt from scratch each time, so no
 * row state has to be kept in step with the data.
 */
#include "modules/kho/screens/MovementSheets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/InventoryRules.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace C = AppColors::inventory;

namespace {

// Closes the sheet without a result. The sheet is also the context of the connection, so the
// connection ends with it.
QToolButton *closeButton(QWidget *sheet) {
    auto *close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey)));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { platform::ui::closeSheet(sheet); });
    platform::ui::setClosesSheet(close);
    return close;
}

// Has no object name, which is how rowTexts() tells a divider from a movement row.
QWidget *thinLine(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    return line;
}

// `height` is passed on as the sheet's height factor: 0.7 for the history, 0.75 for the recent
// movements. The coroutine ends when the sheet's own task does, and a result is not looked at.
QCoro::Task<> showSheet(QWidget *context, QWidget *sheet, double height) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    options.heightFactor = height;
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

// The direction is shown twice, by sign and by colour: a green plus for an increase, a red minus
// for anything else.
QLabel *iconOf(bool increase, int size, QWidget *parent) {
    auto *icon = new QLabel(parent);
    icon->setPixmap(AppIcons::pixmap(increase ? QStringLiteral("add_circle") : QStringLiteral("remove_circle"),
                                     AppColors::color(increase ? AppColors::green : AppColors::red), size));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace

// ---------------------------------------------------------------------------------------------- frame

MovementSheetFrame::MovementSheetFrame(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("movementSheet"));
    setStyleSheet(QStringLiteral("#movementSheet { background: %1; border-top-left-radius: 28px;"
                                 " border-top-right-radius: 28px; }")
                      .arg(AppColors::css(AppColors::white)));
    // The side margins are 0, so the divider and the list reach the sheet's edges; the headers and
    // the rows bring their own.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 0);
    m_column->setSpacing(0);
}

// To be called after the header was added, since it appends to the same column, and before the
// first render(), which needs the pages made here. The order of adding is a contract: 0 loading, 1
// error, 2 empty, 3 list. showState(), showRows(), state() and rowTexts() all use these numbers.
void MovementSheetFrame::addList() {
    m_column->addWidget(thinLine(this));
    m_pages = new QStackedWidget(this);
    auto *loading = new QWidget(m_pages);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);
    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_pages);
    m_error->setObjectName(QStringLiteral("movementError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_pages->addWidget(m_error);
    auto *empty = styledLabel(QStringLiteral("Chưa có biến động nào"), 14, QFont::Normal,
                              AppColors::css(AppColors::mutedGrey), m_pages);
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *page = new QWidget(scroll);
    m_rows = new QVBoxLayout(page);
    m_rows->setContentsMargins(16, 16, 16, 16);
    m_rows->setSpacing(0);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    // The stretch gives the pages all the height the header leaves.
    m_column->addWidget(m_pages, 1);
}

// Chooses the page for a provider's value and returns true only when there are rows to draw; the
// caller must then add them and call showRows(). It is defined in this source file, where both
// sheets use it, so a caller in another source file would not find the template's body.
template <typename T>
bool MovementSheetFrame::showState(const T &value) {
    // A value that is present wins over loading and error, so a reload, or a failure after it,
    // leaves the known movements on display.
    if (!value.hasValue()) {
        // An error that is being retried shows the ring, not the old message.
        if (value.hasError() && !value.isLoading()) {
            m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
            m_pages->setCurrentIndex(1);
        } else {
            m_pages->setCurrentIndex(0);
        }
        return false;
    }
    // Rows of an earlier render may remain in the layout here; rowTexts() therefore looks at the
    // page before it reads them.
    if (value.value().isEmpty()) {
        m_pages->setCurrentIndex(2);
        return false;
    }
    // Clears the rows, dividers and closing stretch of the previous render; without this each
    // change of the data would append the list once more.
    clearLayout(m_rows);
    return true;
}

// Ends a render. The stretch keeps a short list at the top instead of spreading its rows over the
// page, and the list is brought up only once its rows are in place.
void MovementSheetFrame::showRows() {
    m_rows->addStretch(1);
    m_pages->setCurrentIndex(3);
}

// The names stand in the order in which addList() adds the pages.
QString MovementSheetFrame::state() const {
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_pages->currentIndex()]);
}

QString MovementSheetFrame::errorText() const { return m_error->text(); }

// One string for each row on display, or none while another page is up. A row with three texts
// gives "a | b | c".
QStringList MovementSheetFrame::rowTexts() const {
    QStringList out;
    if (m_pages->currentIndex() != 3) return out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        // The stretch has no widget, dividers have another name, and rows marked as discarded no
        // longer belong to the list.
        if (!row || row->objectName() != QLatin1String("movementRow") || row->property("discarded").toBool()) continue;
        QStringList parts;
        // Icons are labels too, but they hold a pixmap and no text, so they drop out here.
        for (QLabel *l : row->findChildren<QLabel *>())
            if (!l->text().isEmpty()) parts << l->text();
        out << parts.join(QStringLiteral(" | "));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------- history

HistorySheet::HistorySheet(StockItem item, QWidget *parent) : MovementSheetFrame(parent), m_item(std::move(item)) {
    auto *col = frameColumn();
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 8, 12, 12);
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Lịch sử biến động"), 17, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this));
    titles->addWidget(styledLabel(m_item.name, 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), this));
    header->addLayout(titles, 1);
    header->addWidget(closeButton(this), 0, Qt::AlignTop);
    col->addLayout(header);
    // Comes before watch(), whose callback runs render() and needs the pages.
    addList();
    // The provider is chosen by the product's id, so movements of other products do not reach this
    // sheet.
    ProviderContainer::instance().watch(this, productMovementsProvider(m_item.id), [this](const auto &) { render(); });
}

// The item is moved into the sheet, which keeps its own copy for the title, the unit and the
// provider's key.
QCoro::Task<> HistorySheet::open(QWidget *context, StockItem item) {
    co_await showSheet(context, new HistorySheet(std::move(item)), 0.7);
}

void HistorySheet::render() {
    const AsyncValue<QList<StockMovementModel>> value =
        ProviderContainer::instance().read(productMovementsProvider(m_item.id));
    if (!showState(value)) return;
    // Taken once, so all rows of a render measure their time against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    bool first = true;
    for (const StockMovementModel &m : value.value()) {
        // The divider goes before a row, except the first, so 3 rows get 2 lines and none trails
        // at the end.
        if (!first) rows()->addWidget(thinLine(this));
        first = false;
        const bool up = kho::isIncrease(m);
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("movementRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        auto *square = new QFrame(row);
        square->setFixedSize(38, 38);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                  .arg(AppColors::css(up ? C::okBadge : C::outBadge)));
        auto *sq = new QVBoxLayout(square);
        sq->setContentsMargins(0, 0, 0, 0);
        sq->addWidget(iconOf(up, 20, square));
        line->addWidget(square);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(kho::historyQuantityText(m.delta, m_item.unit), 14, QFont::ExtraBold,
                                     AppColors::css(up ? AppColors::green : AppColors::red), row));
        // The general text for the direction stands in only when the movement carries no note at
        // all.
        const QString note = m.note ? *m.note : (up ? QStringLiteral("Nhập hàng") : QStringLiteral("Xuất kho"));
        texts->addWidget(styledLabel(note, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row));
        line->addLayout(texts, 1);
        line->addWidget(styledLabel(kho::movementTimeText(m.createdAt, now), 11, QFont::Normal,
                                    AppColors::css(AppColors::mutedGrey), row));
        rows()->addWidget(row);
    }
    showRows();
}

// ---------------------------------------------------------------------------------------------- recent

RecentMovementsSheet::RecentMovementsSheet(QWidget *parent) : MovementSheetFrame(parent) {
    auto *col = frameColumn();
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 8, 12, 12);
    header->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("history"), AppColors::color(AppColors::navy), 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(AppColors::navy, 0.08)));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Biến động kho"), 16, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this));
    titles->addWidget(styledLabel(QStringLiteral("Lịch sử nhập / xuất gần nhất"), 11, QFont::Normal,
                                  AppColors::css(AppColors::mutedGrey), this));
    header->addLayout(titles, 1);
    header->addWidget(closeButton(this), 0, Qt::AlignTop);
    col->addLayout(header);
    addList();
    auto &c = ProviderContainer::instance();
    // The movements carry just a product id, so the names come from the stock list. If that list
    // has no value, the names known so far are kept.
    c.watch(this, allStockProvider, [this](const AsyncValue<QList<StockItem>> &v) {
        if (const QList<StockItem> *items = v.valueOrNull()) {
            m_names.clear();
            for (const StockItem &i : *items) m_names.insert(i.id, i.name);
        }
        // The names are written into the rows as plain text, so a change of the names needs a new
        // render even when the movements are the same.
        render();
    });
    // The two providers may answer in either order. If the movements come first, their rows show
    // the fallback name until the stock list arrives and draws them again.
    c.watch(this, recentMovementsProvider, [this](const auto &) { render(); });
}

QCoro::Task<> RecentMovementsSheet::open(QWidget *context) {
    co_await showSheet(context, new RecentMovementsSheet, 0.75);
}

// Works like the history's render(), but each row names its product, and one colour serves the
// badge and the quantity.
void RecentMovementsSheet::render() {
    const AsyncValue<QList<StockMovementModel>> value = ProviderContainer::instance().read(recentMovementsProvider);
    if (!showState(value)) return;
    const QDateTime now = QDateTime::currentDateTime();
    bool first = true;
    for (const StockMovementModel &m : value.value()) {
        if (!first) rows()->addWidget(thinLine(this));
        first = false;
        const bool up = kho::isIncrease(m);
        const QRgb color = up ? AppColors::green : AppColors::red;
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("movementRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        line->addWidget(iconOf(up, 22, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // A product that is not in the stock list still gets its row, under the fallback name.
        texts->addWidget(styledLabel(m_names.value(m.productId, QStringLiteral("Không rõ")), 13, QFont::Bold,
                                     AppColors::css(AppColors::ink), row));
        auto *sub = new QHBoxLayout;
        sub->setSpacing(8);
        const QString label = kho::reasonLabel(m.reason);
        // A reason without a label gets no badge; an empty one would still show as a coloured
        // patch because of its padding.
        if (!label.isEmpty()) {
            auto *badge = styledLabel(label, 10, QFont::DemiBold, QString(), row);
            badge->setObjectName(QStringLiteral("reasonBadge"));
            // The background is the text colour at an opacity of 0.1, so the badge follows the
            // direction without colours of its own.
            badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                                     .arg(AppColors::css(color), AppColors::css(color, 0.1)));
            sub->addWidget(badge);
        }
        sub->addWidget(styledLabel(kho::movementTimeText(m.createdAt, now), 11, QFont::Normal,
                                   AppColors::css(AppColors::mutedGrey), row));
        // Takes up the rest of the line, so the badge and the time keep to the left under the
        // name.
        sub->addStretch(1);
        texts->addLayout(sub);
        line->addLayout(texts, 1);
        // Given the amount alone, without a unit, unlike the history, which passes the unit of its
        // one product.
        line->addWidget(styledLabel(kho::recentQuantityText(m.delta), 15, QFont::ExtraBold, AppColors::css(color), row));
        rows()->addWidget(row);
    }
    showRows();
}

} // namespace app

#include "moc_MovementSheets.cpp"
