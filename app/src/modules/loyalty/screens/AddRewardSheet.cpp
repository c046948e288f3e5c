/*
 * Builds the sheet for a new reward and writes the reward to the repository. A preset chip or
 * typing fills the fields and moves the preview points, from which the header pill is drawn.
 * save() validates, locks the button and starts createReward(), which unlocks it when the write
 * has ended. The coroutine holds the sheet by QPointer, because the sheet may be gone by the time
 * the answer comes. The id in m_kept links repeated attempts from one sheet.
 */
#include "modules/loyalty/screens/AddRewardSheet.h"

#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/SheetBody.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

const QList<RewardPreset> &rewardPresets() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<RewardPreset> presets = {
        {QStringLiteral("☕ Cà phê miễn phí"), 50}, {QStringLiteral("🥤 Nước uống miễn phí"), 30},
        {QStringLiteral("🎁 Giảm 10%"), 100},       {QStringLiteral("🍜 Phần ăn miễn phí"), 200},
        {QStringLiteral("🎂 Bánh sinh nhật"), 150},
    };
    return presets;
}

// Used by the validator, the preview and save(), so all three read the same number from a text:
// "2,5" and " 2.5 " both give 2.5.
std::optional<double> typedPoints(const QString &text) { return parseTypedQuantity(text.trimmed()); }

namespace {

} // namespace

// One id per open sheet, kept while an attempt's outcome is unknown: a lost answer never adds the reward twice.
QCoro::Task<> AddRewardSheet::createReward(QPointer<AddRewardSheet> sheet, QString name, double points) {
    // Everything up to the co_await runs inside the call from save(), while the sheet still
    // exists; after it, the pointer must be tested first.
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    const QPointer<QWidget> target(sheet.data());
    const QString done = QStringLiteral("✅ Đã thêm phần thưởng \"") + name + QStringLiteral("\"");
    // take() hands out the sheet's kept id, and finishKeptWrite() gets m_kept as well, so that it
    // can settle the id by the outcome.
    QCoro::Task<> write = repo->createReward(name, points, sheet->m_kept.take());
    Json stored;
    const rows::SaveOutcome outcome =
        co_await finishKeptWrite(target, std::move(write), &sheet->m_kept, sheet->m_notice, &stored, done);
    // A stored reward closes the sheet, and the user can close it too, so it may have been deleted
    // during the wait.
    if (!sheet) co_return;
    sheet->setSaving(false);
    // The other outcomes need nothing more here. What follows is for an earlier attempt that was
    // stored with values other than those now in the form.
    if (outcome != rows::SaveOutcome::StoredDifferent) co_return;
    // Json(0) makes the conditional a temporary copy, whose life the reference extends to the end
    // of the function. Without a numeric `pts_required` the notice shows 0 points.
    const Json &pts = stored.is_object() && stored.contains("pts_required") ? stored["pts_required"] : Json(0);
    const QString shown = QStringLiteral("tên \"") + rows::textMember(stored, "name").value_or(QString()) +
                          QStringLiteral("\", ") + quantityText(pts.is_number() ? pts.get<double>() : 0) +
                          QStringLiteral(" điểm");
    // The notice names what was stored and warns that one more press writes another reward, so the
    // user can decide whether it is still wanted.
    widgets::showSaveNotice(sheet->m_notice, rows::storedEarlierText(QStringLiteral("Phần thưởng"), shown) +
                                                 QStringLiteral(" Thêm lần nữa sẽ ghi một phần thưởng mới."));
}

void openAddReward(QWidget *context) { openSheet(context, new AddRewardSheet); }

AddRewardSheet::AddRewardSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("addRewardSheet"));
    setFont(AppEmoji::withFallback(font()));
    auto *col = new QVBoxLayout(this);
    // No side margins here, so that the header's gradient reaches the sheet's edges; the `outer`
    // layout brings its own 20 pixels.
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(12);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("rewardHeader"));
    header->setStyleSheet(QStringLiteral("#rewardHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                         " stop:0 %1, stop:1 %2); border-top-left-radius: 16px;"
                                         " border-top-right-radius: 16px; }")
                              .arg(AppColors::css(L::purple), AppColors::css(L::purpleLight)));
    auto *headCol = new QVBoxLayout(header);
    headCol->setContentsMargins(20, 8, 20, 16);
    headCol->addWidget(platform::ui::makeDragHandle(header), 0, Qt::AlignHCenter);
    auto *headRow = new QHBoxLayout;
    headRow->setSpacing(10);
    headRow->addWidget(iconLabel(QStringLiteral("card_giftcard"), AppColors::color(AppColors::white), 26, header));
    headRow->addWidget(
        styledLabel(QStringLiteral("Thêm phần thưởng"), 18, QFont::ExtraBold, AppColors::css(AppColors::white), header),
        1);
    // Created without text; renderPreview() at the end of the constructor sets the text and hides
    // the pill.
    m_pill = styledLabel(QString(), 13, QFont::ExtraBold, QString(), header);
    m_pill->setObjectName(QStringLiteral("previewPill"));
    m_pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                              .arg(AppColors::css(AppColors::white), AppColors::css(L::amber)));
    headRow->addWidget(m_pill);
    headCol->addLayout(headRow);
    col->addWidget(header);

    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(20, 0, 20, 0);
    outer->setSpacing(12);
    // The presets and fields scroll under the header where the window is low; the button stays in view.
    QVBoxLayout *body = addFittingBody(outer, this, 12);
    body->addWidget(
        styledLabel(QStringLiteral("Chọn mẫu nhanh:"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), this));
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips);
    for (const RewardPreset &preset : rewardPresets()) {
        auto *chip = platform::ui::writtenButton(preset.label, chips);
        chip->setObjectName(QStringLiteral("presetChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                           " border-radius: 14px; padding: 6px 12px; font-size: 13px; font-weight: 600; }")
                .arg(AppColors::css(L::purpleTint), AppColors::css(L::purple), AppColors::css(L::purple, 0.25)));
        const RewardPreset p = preset;
        // The handler owns a copy of its preset, and `this` as the context object drops the
        // connection together with the sheet.
        connect(chip, &QPushButton::clicked, this, [this, p] { applyPreset(p); });
        flow->addWidget(chip);
        m_presets << chip;
    }
    body->addWidget(chips);
    body->addWidget(AppTheme::makeDivider(this));

    // A validator returns the message to show, or nothing when the text is accepted.
    m_name = new Field(
        QStringLiteral("Tên phần thưởng *"), QStringLiteral("card_giftcard"),
        [](const QString &t) -> std::optional<QString> {
            if (t.trimmed().isEmpty()) return QStringLiteral("Vui lòng nhập tên");
            return std::nullopt;
        },
        1, this);
    m_name->setObjectName(QStringLiteral("rewardNameField"));
    m_points = new Field(
        QStringLiteral("Điểm yêu cầu *"), QStringLiteral("star"),
        [](const QString &t) -> std::optional<QString> {
            const std::optional<double> v = typedPoints(t);
            // "Not greater than 0" also refuses NaN, which `<= 0` would let through. "0" and "abc"
            // are refused, "0,5" passes.
            if (!v || !(*v > 0)) return QStringLiteral("Nhập điểm > 0");
            return std::nullopt;
        },
        1, this);
    m_points->setObjectName(QStringLiteral("rewardPointsField"));
    m_points->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_points, &Field::textChanged, this, [this](const QString &text) {
        // A text that is not a number previews as 0, which hides the pill while the user is still
        // typing.
        m_preview = typedPoints(text).value_or(0);
        renderPreview();
    });
    // Takes no validator, and save() does not read this field.
    m_description = new Field(QStringLiteral("Mô tả (tuỳ chọn)"), QStringLiteral("description"), {}, 2, this);
    m_description->setObjectName(QStringLiteral("rewardDescriptionField"));
    body->addWidget(m_name);
    body->addWidget(m_points);
    body->addWidget(m_description);
    m_save =
        new SaveButton(QStringLiteral("Thêm phần thưởng"), QStringLiteral("add"), AppColors::color(L::purple), this);
    m_save->setObjectName(QStringLiteral("saveReward"));
    connect(m_save, &QPushButton::clicked, this, &AddRewardSheet::save);
    m_notice = widgets::makeSaveNotice(this);
    // The notice and the button go into `outer`, not into the scrolling body, so a message about a
    // save is not scrolled out of view.
    outer->addWidget(m_notice);
    outer->addWidget(m_save);
    col->addLayout(outer, 1);
    renderPreview();
}

void AddRewardSheet::applyPreset(const RewardPreset &preset) {
    m_name->setText(preset.label);
    m_points->setText(QString::number(preset.points));
    // Set here as well as in the textChanged handler, so the pill is right even if the points text
    // was already the same and no change is signalled. The preset of 100 points gives the text
    // "100" and the pill "100 điểm".
    m_preview = preset.points;
    renderPreview();
}

void AddRewardSheet::renderPreview() {
    // The test uses the unrounded points; only the text below is rounded to whole points.
    m_pill->setVisible(m_preview > 0);
    m_pill->setText(roundedDecimalText(m_preview, 0) + QStringLiteral(" điểm"));
}

// isVisibleTo() asks whether the pill would show if the sheet did. isVisible() would be false for
// as long as the sheet itself is not on screen.
QString AddRewardSheet::previewText() const { return m_pill->isVisibleTo(this) ? m_pill->text() : QString(); }

void AddRewardSheet::setSaving(bool saving) {
    m_save->setSaving(saving, QStringLiteral("Đang lưu..."));
    // Disabling stops clicks; a direct call of save() is stopped by its own isSaving() test.
    m_save->setEnabled(!saving);
}

void AddRewardSheet::save() {
    // Both results are taken before they are tested: `validate() && validate()` would skip the
    // second field after a failure in the first, and its message would not appear.
    const bool nameOk = m_name->validate();
    const bool pointsOk = m_points->validate();
    if (!nameOk || !pointsOk || m_save->isSaving()) return;
    // Must come before createReward(): a QCoro task starts at the call, so a write that ends at
    // once would unlock the button first and this line would then lock it for good.
    setSaving(true);
    // The returned task is dropped, which does not cancel a QCoro coroutine. The fallback of 0 is
    // not reached, as the points were validated above.
    createReward(QPointer<AddRewardSheet>(this), m_name->text().trimmed(), typedPoints(m_points->text()).value_or(0));
}

} // namespace app::loyalty

#include "moc_AddRewardSheet.cpp"
