/*
 * Shows the top-up packages as rows and lets the user edit, delete or load the default ones. The
 * constructor builds the banner, the error page and the empty page, then watches
 * _packagesProvider, whose changes call render() to choose a page and build the rows. Deleting and
 * loading defaults do not touch the rows: they write through the repository and invalidate the
 * provider, which brings render() back with the new list. The coroutines hold their widgets by
 * QPointer, since a tab or dialog can be destroyed during an await.
 */
#include "modules/loyalty/screens/PackagesTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "modules/loyalty/widgets/TabPages.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app::loyalty {

using cashbook::nameLabel;
using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

// The index is clamped to the table: row 7 takes entry 4 and a negative index takes entry 0, so
// any row number is accepted.
QColor packageAccent(int index) {
    static const QRgb accents[] = {L::packageCopper, L::packageGrey, L::packageGold, L::packageDeepPurple,
                                   L::packageCyan};
    return AppColors::color(accents[std::clamp(index, 0, 4)]);
}

// The bonus is worked out on the minimum amount: 500 000 at 15 percent gives 500 000 * 15 / 100 =
// 75 000. render() repeats this sum for its coloured text, so the two must be changed together.
QString packageLine(const TopupPackageModel &p) {
    return QStringLiteral("Nạp từ ") + _fmtMoney(p.minAmount) + QStringLiteral(" → bonus ") +
           _fmtMoney(p.minAmount * p.bonusPct / 100) + QStringLiteral("+");
}

namespace {

// The id is taken by value, as the click handler that passes it has returned long before the write
// ends. The dialog is the target given to finishWrite(), and the list is only read again when that
// reports a completed write.
QCoro::Task<> deletePackage(QPointer<platform::ui::AlertDialog> dialog, QString id) {
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    const QPointer<QWidget> target(dialog.data());
    QCoro::Task<> write = repo->deletePackage(id);
    const bool written = co_await finishWrite(target, std::move(write));
    if (written) ProviderContainer::instance().invalidate(_packagesProvider);
}

// Asks before deleting. The awaited result of the dialog is not used: the deletion is started by
// the click on the confirm button, while this coroutine is still waiting for the dialog to end.
QCoro::Task<> askDelete(QPointer<QWidget> context, TopupPackageModel package) {
    if (!context) co_return;
    auto *dialog = new platform::ui::AlertDialog(
        QStringLiteral("Xoá gói nạp?"), QStringLiteral("Xác nhận xoá gói \"") + package.name + QStringLiteral("\"?"));
    dialog->setObjectName(QStringLiteral("deletePackageDialog"));
    dialog->addAction(QStringLiteral("Huỷ"), std::any(false));
    QPushButton *yes = dialog->addButton(QStringLiteral("Xoá"), platform::ui::AlertDialog::Destructive);
    yes->setObjectName(QStringLiteral("confirmDelete"));
    QPointer<platform::ui::AlertDialog> guard(dialog);
    const QString id = package.id;
    // The handler is a plain lambda, not a coroutine. It passes guard and id by value into
    // deletePackage(), so nothing depends on the lambda's captures after the first suspension.
    // With the dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(yes, &QPushButton::clicked, dialog, [guard, id] { deletePackage(guard, id); });
    co_await platform::ui::showDialog(context, dialog);
}

} // namespace

PackagesTab::PackagesTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("packagesTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(10);
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("packagesBanner"));
    banner->setStyleSheet(
        QStringLiteral("#packagesBanner { background: %1; border-radius: 12px; }").arg(AppColors::css(L::purpleTint)));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(8);
    bannerRow->addWidget(iconLabel(QStringLiteral("info"), AppColors::color(L::purple), 18, banner), 0, Qt::AlignTop);
    QLabel *info = styledLabel(QStringLiteral("Khi nạp tiền, hệ thống tự động áp dụng gói phù hợp nhất và tính bonus."),
                               12, QFont::Medium, AppColors::css(L::purple), banner);
    info->setWordWrap(true);
    bannerRow->addWidget(info, 1);
    col->addWidget(banner);

    // The error page and the empty page are built without a parent and handed to TabPages below,
    // so both must be complete before m_pages is created. The error label is passed along as well,
    // separately from the page that contains it.
    auto *failed = new QWidget;
    auto *failCol = new QVBoxLayout(failed);
    failCol->addStretch(1);
    failCol->addWidget(iconLabel(QStringLiteral("cloud_off"), AppColors::color(AppColors::mutedGrey), 48, failed), 0,
                       Qt::AlignHCenter);
    QLabel *error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), failed);
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    failCol->addWidget(error);
    m_retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(L::purple), 18),
                              QStringLiteral("Thử lại"), failed);
    m_retry->setObjectName(QStringLiteral("retryPackages"));
    AppTheme::setRole(m_retry, AppTheme::Role::TextButton);
    // Invalidating is all a retry needs: the provider reads again and the watch below reports the
    // outcome to render().
    connect(m_retry, &QPushButton::clicked, this, [] { ProviderContainer::instance().invalidate(_packagesProvider); });
    failCol->addWidget(m_retry, 0, Qt::AlignHCenter);
    failCol->addStretch(1);

    auto *empty = new QWidget;
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->setSpacing(8);
    emptyCol->addStretch(1);
    QLabel *tile = iconLabel(QStringLiteral("loyalty"), AppColors::color(L::purple), 34, empty);
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(AppColors::css(L::purpleTint)));
    emptyCol->addWidget(tile, 0, Qt::AlignHCenter);
    QLabel *none =
        styledLabel(QStringLiteral("Chưa có gói nạp nào"), 16, QFont::ExtraBold, AppColors::css(AppColors::ink), empty);
    none->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(none);
    QLabel *hint = styledLabel(QStringLiteral("Nhấn + để thêm gói, hoặc tải gói mặc định"), 13, QFont::Normal,
                               AppColors::css(AppColors::mutedGrey), empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyCol->addWidget(hint);
    m_defaults = new QPushButton(AppIcons::icon(QStringLiteral("auto_fix"), AppColors::color(L::purple), 18),
                                 QStringLiteral("Tải gói mặc định"), empty);
    m_defaults->setObjectName(QStringLiteral("loadDefaults"));
    AppTheme::setRole(m_defaults, AppTheme::Role::OutlinedButton);
    connect(m_defaults, &QPushButton::clicked, this, &PackagesTab::loadDefaults);
    emptyCol->addWidget(m_defaults, 0, Qt::AlignHCenter);
    emptyCol->addStretch(1);

    m_pages = new TabPages(empty, this, failed, error);
    // The tab's own column already sets the side margins of 16, so the list adds none; otherwise
    // the rows would be narrower than the banner.
    m_pages->items()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_pages, 1);
    // Subscribed last, because render() uses m_pages and must not be called before it exists.
    ProviderContainer::instance().watch(this, _packagesProvider, [this](const auto &) { render(); });
}

// Builds new row widgets from the provider's current value, which it reads itself instead of
// taking it from the watch callback.
void PackagesTab::render() {
    const AsyncValue<QList<TopupPackageModel>> value = ProviderContainer::instance().read(_packagesProvider);
    // The lines below dereference the list without a null check. They rely on showPending()
    // returning true whenever there is no list to show, so this test has to stay first.
    if (m_pages->showPending(value, QStringLiteral("Lỗi tải gói: "))) return;
    const QList<TopupPackageModel> *packages = value.valueOrNull();
    if (packages->isEmpty()) return m_pages->showEmpty();
    m_pages->showList();
    QPointer<PackagesTab> self(this);
    for (int i = 0; i < packages->size(); ++i) {
        // A copy, because the button handlers capture the package and run long after the
        // provider's value in this method is gone.
        const TopupPackageModel p = packages->at(i);
        const QColor accent = packageAccent(i);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("packageRow"));
        // Kept as a property so that rowAccent() can read the colour back without parsing the
        // style sheet.
        row->setProperty("accent", accent);
        row->setStyleSheet(QStringLiteral("#packageRow { background: %1; border: 1px solid %2; border-radius: 16px; }")
                               .arg(AppColors::css(AppColors::white), AppColors::css(accent.rgb(), 0.35)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 8, 10);
        line->setSpacing(12);
        auto *badge = new QFrame(row);
        badge->setObjectName(QStringLiteral("packageBadge"));
        badge->setFixedSize(62, 56);
        badge->setStyleSheet(
            QStringLiteral("#packageBadge { background: %1; border-radius: 14px; }").arg(AppColors::css(accent)));
        auto *badgeCol = new QVBoxLayout(badge);
        badgeCol->setContentsMargins(2, 4, 2, 4);
        badgeCol->setSpacing(0);
        // The badge rounds to a whole percent while the amount beside it uses the exact one: 12.4
        // percent on 500 000 shows "+12%" next to a bonus computed as 62 000.
        QLabel *pct = styledLabel(QStringLiteral("+") + roundedDecimalText(p.bonusPct, 0) + QStringLiteral("%"), 16,
                                  QFont::ExtraBold, AppColors::css(AppColors::white), badge);
        pct->setObjectName(QStringLiteral("packageBadgeText"));
        pct->setAlignment(Qt::AlignCenter);
        badgeCol->addWidget(pct);
        QLabel *word =
            styledLabel(QStringLiteral("bonus"), 10, QFont::Medium, AppColors::css(AppColors::white, 0.85), badge);
        word->setAlignment(Qt::AlignCenter);
        badgeCol->addWidget(word);
        line->addWidget(badge);
        auto *mid = new QVBoxLayout;
        mid->setSpacing(3);
        QLabel *name = nameLabel(p.name, 15, QFont::Bold, AppColors::css(AppColors::ink), row);
        name->setObjectName(QStringLiteral("packageName"));
        mid->addWidget(name);
        QLabel *detail = new QLabel(row);
        detail->setObjectName(QStringLiteral("packageDetail"));
        detail->setTextFormat(Qt::RichText);
        // One arg() call fills all four markers in a single pass, so text already inserted is not
        // searched for markers again.
        detail->setText(QStringLiteral("<span style=\"color:%1\">Nạp từ %2</span><span style=\"color:%3;"
                                       " font-weight:700\"> → bonus %4+</span>")
                            .arg(AppColors::css(AppColors::mutedGrey), _fmtMoney(p.minAmount), AppColors::css(accent),
                                 _fmtMoney(p.minAmount * p.bonusPct / 100)));
        // The label's own text holds HTML, so the plain sentence is stored as the accessible name;
        // rowTexts() reads it from there.
        detail->setAccessibleName(packageLine(p));
        mid->addWidget(detail);
        line->addLayout(mid, 1);
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(2);
        auto *edit =
            new QPushButton(AppIcons::icon(QStringLiteral("edit"), AppColors::color(L::purple), 18), QString(), row);
        edit->setObjectName(QStringLiteral("editPackage"));
        edit->setFlat(true);
        edit->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px; }"));
        connect(edit, &QPushButton::clicked, this, [self, p] {
            if (self) openEditPackage(self, p);
        });
        auto *remove = new QPushButton(AppIcons::icon(QStringLiteral("delete"), AppColors::color(L::deleteTint), 18),
                                       QString(), row);
        remove->setObjectName(QStringLiteral("deletePackage"));
        remove->setFlat(true);
        remove->setStyleSheet(edit->styleSheet());
        connect(remove, &QPushButton::clicked, this, [self, p] {
            if (self) self->confirmDelete(p);
        });
        buttons->addWidget(edit);
        buttons->addWidget(remove);
        line->addLayout(buttons);
        // The second argument rises by 40 per row, from 0 for the first to 920 for the row at
        // index 23. From index 24 on it is -1, so it does not keep growing with a long list.
        m_pages->addItem(row, i < 24 ? 40 * i : -1);
    }
    m_pages->endList();
}

// The flag stops a second run even when the call does not come from the button, as this method is
// public. Flag and button are set before runDefaults() starts, because that may run to its end at
// once and reset both.
void PackagesTab::loadDefaults() {
    if (m_loadingDefaults) return;
    m_loadingDefaults = true;
    m_defaults->setEnabled(false);
    runDefaults(QPointer<PackagesTab>(this));
}

// Static with a QPointer instead of a member using `this`, since the tab may be destroyed while
// the repository is working.
QCoro::Task<> PackagesTab::runDefaults(QPointer<PackagesTab> self) {
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    try {
        co_await repo->loadDefaultPackages();
        if (self) ProviderContainer::instance().invalidate(_packagesProvider);
    } catch (...) {
        // Built inside the handler, where current_exception() still refers to the failure. Every
        // exception is caught here, so the reset below is reached after a failure too.
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) platform::ui::Snack::error(self, text);
    }
    // The members may only be touched after this check; a tab destroyed during the await has
    // nothing left to reset.
    if (!self) co_return;
    self->m_loadingDefaults = false;
    self->m_defaults->setEnabled(true);
}

void PackagesTab::confirmDelete(const TopupPackageModel &package) { askDelete(QPointer<QWidget>(this), package); }

QString PackagesTab::state() const { return m_pages->state(); }

QString PackagesTab::errorText() const { return m_pages->errorText(); }

int PackagesTab::rowCount() const { return int(m_pages->itemsOf<QFrame>().size()); }

// A row number out of range gives an empty list, because QList::value() then returns a null
// pointer. For an existing row the three labels are used unchecked, so the object names set in
// render() and those looked up here must stay the same.
QStringList PackagesTab::rowTexts(int row) const {
    QFrame *r = m_pages->itemsOf<QFrame>().value(row);
    if (!r) return {};
    return {r->findChild<QLabel *>(QStringLiteral("packageBadgeText"))->text(),
            r->findChild<QLabel *>(QStringLiteral("packageName"))->text(),
            r->findChild<QLabel *>(QStringLiteral("packageDetail"))->accessibleName()};
}

// Gives an invalid QColor for a row that does not exist.
QColor PackagesTab::rowAccent(int row) const {
    QFrame *r = m_pages->itemsOf<QFrame>().value(row);
    return r ? r->property("accent").value<QColor>() : QColor();
}

// The buttons come in the same order of items that rowTexts() indexes, so entry i belongs to row
// i. The same holds for deleteButtons().
QList<QPushButton *> PackagesTab::editButtons() const {
    QList<QPushButton *> out;
    for (QFrame *r : m_pages->itemsOf<QFrame>()) out << r->findChild<QPushButton *>(QStringLiteral("editPackage"));
    return out;
}

QList<QPushButton *> PackagesTab::deleteButtons() const {
    QList<QPushButton *> out;
    for (QFrame *r : m_pages->itemsOf<QFrame>()) out << r->findChild<QPushButton *>(QStringLiteral("deletePackage"));
    return out;
}

} // namespace app::loyalty

#include "moc_PackagesTab.cpp"
