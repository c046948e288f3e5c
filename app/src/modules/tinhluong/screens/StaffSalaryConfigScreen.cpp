/*
 * Lists the salary configurations held by staffSalaryConfigsProvider as tappable cards under a
 * page bar, with an add button below them. A change of the provider leads to render(), which reads
 * the value again, empties the body and rebuilds it as a spinner, an error with a retry, an
 * empty-state hint or the cards. reload() merely invalidates the provider, so the redraw depends
 * on the watch set up in the constructor. The add button and a tapped card both end in
 * openEditor(), one with no configuration and the other with a copy of its own.
 */
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"

#include "core/models/RoleNames.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "modules/tinhluong/screens/SalaryConfigEditSheet.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

StaffSalaryConfigScreen::StaffSalaryConfigScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffSalaryConfigScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new PayrollPageBar(QStringLiteral("salaryConfigBack"), this);
    bar->setTitles(QStringLiteral("Cấu hình lương"), QStringLiteral("Thiết lập chế độ lương từng nhân viên"));
    QPushButton *refresh =
        bar->addAction(QStringLiteral("refresh"), QStringLiteral("salaryConfigRefresh"), QStringLiteral("Làm mới"));
    connect(refresh, &QPushButton::clicked, this, &StaffSalaryConfigScreen::reload);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // render() clears and refills this layout and nothing else. The bar and the add button belong
    // to the root layout, so they survive a redraw and stay usable while the list loads or shows
    // an error.
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto *fab = new QPushButton(QStringLiteral("+  Thêm cấu hình"), this);
    fab->setObjectName(QStringLiteral("addSalaryConfig"));
    AppTheme::setRole(fab, AppTheme::Role::Fab);
    // An extended button: its words need room beside the sign.
    fab->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 20px; font-size: 16px; font-weight: 700; }"));
    auto *fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 8, 16, 16);
    fabRow->addStretch(1);
    fabRow->addWidget(fab);
    root->addLayout(fabRow);
    connect(fab, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    // Set up last because render() writes into m_body, which is null until the lines above have
    // run. The value passed in is ignored; render() reads the provider itself.
    ProviderContainer::instance().watch(this, staffSalaryConfigsProvider,
                                        [this](const AsyncValue<QList<StaffSalaryConfig>> &) { render(); });
}

// Draws nothing by itself: the watch calls render() when the provider's state changes. The refresh
// button and the retry button both come here.
void StaffSalaryConfigScreen::reload() { ProviderContainer::instance().invalidate(staffSalaryConfigsProvider); }

void StaffSalaryConfigScreen::openEditor(const std::optional<StaffSalaryConfig> &config) {
    SalaryConfigEditSheet::open(this, config);
}

// The order of the tests matters: value.value() is reached after loading and error have both
// returned. Clearing comes first, since otherwise a redraw would be appended below the previous
// one.
void StaffSalaryConfigScreen::render() {
    const AsyncValue<QList<StaffSalaryConfig>> value = ProviderContainer::instance().read(staffSalaryConfigsProvider);
    clearLayout(m_body);
    // The test does not ask whether an earlier list is still held, so a loading state replaces the
    // cards with the spinner.
    if (value.isLoading()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 32, this);
        ring->setObjectName(QStringLiteral("salaryConfigLoading"));
        m_body->addStretch(1);
        m_body->addWidget(ring, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + platform::errorText(value.error()), this);
        error->setObjectName(QStringLiteral("salaryConfigError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), this);
        retry->setObjectName(QStringLiteral("salaryConfigRetry"));
        connect(retry, &QPushButton::clicked, this, &StaffSalaryConfigScreen::reload);
        m_body->addStretch(1);
        m_body->addWidget(error);
        m_body->addWidget(retry, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    // May be a reference into the local value, which lives until the function returns; the
    // callbacks below therefore capture copies.
    const QList<StaffSalaryConfig> &configs = value.value();
    if (configs.isEmpty()) {
        auto *title = payrollHeading(QStringLiteral("Chưa có cấu hình lương"), 17, this);
        title->setObjectName(QStringLiteral("salaryConfigEmpty"));
        title->setAlignment(Qt::AlignCenter);
        auto *hint = payrollMuted(QStringLiteral("Bấm \"Thêm cấu hình\" để thiết lập\nchế độ lương cho từng nhân viên"),
                                  14, this);
        hint->setObjectName(QStringLiteral("salaryConfigEmptyHint"));
        hint->setAlignment(Qt::AlignCenter);
        auto *info = new QLabel(
            QStringLiteral("💡 Cấu hình ở đây sẽ được dùng khi \"Tạo bảng lương tự động\" trong kỳ lương."), this);
        info->setObjectName(QStringLiteral("salaryConfigEmptyInfo"));
        info->setWordWrap(true);
        info->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px; color: %2; }")
                                .arg(AppColors::css(AppColors::payroll::infoBox), AppColors::css(AppColors::ink)));
        // Spare height is split one part above to two below, which puts the message above the
        // middle.
        m_body->addStretch(1);
        m_body->addWidget(title);
        m_body->addWidget(hint);
        m_body->addWidget(info);
        m_body->addStretch(2);
        return;
    }
    for (const StaffSalaryConfig &c : configs) {
        // The callback can outlive both this call and the screen. The QPointer turns null once the
        // screen is destroyed, making a late tap do nothing, and c is captured by copy because the
        // loop's reference ends with this call.
        QPointer<StaffSalaryConfigScreen> self(this);
        m_body->addWidget(new ConfigCard(
            c,
            [self, c] {
                if (self) self->openEditor(c);
            },
            this));
    }
    m_body->addStretch(1);
}

// ---------------------------------------------------------------------------------------------------- card

QString ConfigCard::rateText(const StaffSalaryConfig &c) {
    // The mode decides which amounts appear; the others are left out even if they are set. With
    // "M1" a filled baseSalary or dailyRate is ignored, while "M3" joins baseSalary and hourlyRate
    // in one text. An unknown mode falls through to an empty string, so the card keeps its mode
    // chip beside a blank rate.
    if (c.salaryMode == QLatin1String("M1")) return thousandsK(c.hourlyRate) + QStringLiteral("/giờ");
    if (c.salaryMode == QLatin1String("M2")) return thousandsK(c.baseSalary) + QStringLiteral("/tháng");
    if (c.salaryMode == QLatin1String("M3"))
        return thousandsK(c.baseSalary) + QStringLiteral("/tháng + ") + thousandsK(c.hourlyRate) +
               QStringLiteral("/giờ OT");
    if (c.salaryMode == QLatin1String("M4")) return thousandsK(c.dailyRate) + QStringLiteral("/ngày");
    return {};
}

// Takes both arguments by value and moves them into the members, so the card does not depend on
// the list it was built from. The body must read m_config, as the parameter has been moved from.
ConfigCard::ConfigCard(StaffSalaryConfig config, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_config(std::move(config)), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("salaryConfigCard"));
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] {
        // Calling an empty std::function throws, so a card built without a callback simply ignores
        // the tap.
        if (m_onTap) m_onTap();
    });
    AppTheme::setRole(this, AppTheme::Role::Card);
    const QColor accent = salaryModeColor(m_config.salaryMode);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    // An empty name would give an empty square, hence "?"; otherwise the first letter is shown in
    // upper case, "lan" giving "L".
    auto *avatar =
        new QLabel(m_config.staffName.isEmpty() ? QStringLiteral("?") : m_config.staffName.left(1).toUpper(), this);
    avatar->setObjectName(QStringLiteral("salaryConfigAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; font-size: 18px;"
                                         " font-weight: 700; }")
                              .arg(AppColors::css(accent), AppColors::css(AppColors::white)));
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = payrollHeading(m_config.staffName, 15, this);
    name->setObjectName(QStringLiteral("salaryConfigName"));
    texts->addWidget(name);
    auto *role = payrollMuted(m_config.role.isEmpty() ? QStringLiteral("Nhân viên") : roleDisplayName(m_config.role), 13, this);
    role->setObjectName(QStringLiteral("salaryConfigRole"));
    texts->addWidget(role);
    auto *chips = new QHBoxLayout;
    auto *chip = payrollChip(salaryModeLabel(m_config.salaryMode), accent, this);
    chip->setObjectName(QStringLiteral("salaryConfigMode"));
    chips->addWidget(chip);
    auto *rate = payrollMuted(rateText(m_config), 13, this);
    rate->setObjectName(QStringLiteral("salaryConfigRate"));
    chips->addWidget(rate);
    chips->addStretch(1);
    texts->addLayout(chips);
    row->addLayout(texts, 1);

    // Just a picture without a handler of its own: the tap is registered on the whole card.
    auto *edit = new QLabel(this);
    edit->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::color(AppColors::mutedGrey), 22));
    row->addWidget(edit);
}

} // namespace app::tinhluong

#include "moc_StaffSalaryConfigScreen.cpp"
