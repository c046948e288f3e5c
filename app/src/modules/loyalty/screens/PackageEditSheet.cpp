/*
 * Lets the user type one top-up package, checks the input and stores it through the loyalty
 * repository. save() takes the fields through readPackage() and either shows the refusal or locks
 * the button and starts savePackage(). That coroutine awaits the write, invalidates
 * _packagesProvider on success so the list is read again, and unlocks the button in both cases. It
 * holds the sheet by QPointer, because the sheet may be gone before the write ends.
 */
#include "modules/loyalty/screens/PackageEditSheet.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

// Format 'f' rules out exponent notation, and QString::number() ignores the user's locale, so the
// decimal sign is a dot.
QString editableNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

namespace {

// The package is taken by value because save() returns while the write is still running, and the
// coroutine's frame must own its data by then. The shared_ptr in the frame likewise keeps the
// repository alive until the write is over.
QCoro::Task<> savePackage(QPointer<PackageEditSheet> sheet, TopupPackageModel package) {
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    const QPointer<QWidget> target(sheet.data());
    QCoro::Task<> write = repo->upsertPackage(package);
    const bool written = co_await finishWrite(target, std::move(write));
    if (written) ProviderContainer::instance().invalidate(_packagesProvider);
    // Runs after success and failure alike, so a sheet that stays open can be saved again. The
    // check is needed after the await: the QPointer is null once the sheet is deleted.
    if (sheet) sheet->setSaving(false);
}

QLineEdit *numberField(const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                                        " padding: 10px; font-size: 15px; }")
                             .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::line)));
    return field;
}

// Moves an existing field under a new box with its caption. The box is the field's parent from
// here on, so the field lives as long as the box does.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(styledLabel(label, 12, QFont::Bold, AppColors::css(AppColors::labelBrown), box));
    field->setParent(box);
    col->addWidget(field);
    return box;
}

} // namespace

// An empty optional opens the form for a new package, a filled one opens it for editing that
// package.
void openEditPackage(QWidget *context, std::optional<TopupPackageModel> package) {
    openSheet(context, new PackageEditSheet(std::move(package)));
}

PackageEditSheet::PackageEditSheet(std::optional<TopupPackageModel> package, QWidget *parent)
    : QFrame(parent), m_package(std::move(package)) {
    setObjectName(QStringLiteral("packageEditSheet"));
    setFont(AppEmoji::withFallback(font()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    QLabel *title = styledLabel(m_package ? QStringLiteral("Sửa gói nạp") : QStringLiteral("Thêm gói nạp mới"), 18,
                                QFont::ExtraBold, AppColors::css(AppColors::ink), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    col->addWidget(title);

    m_name = numberField(QString(), this);
    m_name->setObjectName(QStringLiteral("packageName"));
    col->addWidget(labelled(QStringLiteral("Tên gói (VD: Gói Vàng)"), m_name, this));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_amount = numberField(QStringLiteral("VD: 500000"), this);
    m_amount->setObjectName(QStringLiteral("packageAmount"));
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_percent = numberField(QStringLiteral("VD: 15"), this);
    m_percent->setObjectName(QStringLiteral("packagePercent"));
    m_percent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The "%" is a label laid over the right end of the field, not part of its text, so
    // readPackage() parses the bare number. SetNoConstraint keeps this inner layout from imposing
    // a size on the field.
    auto *suffix = new QHBoxLayout(m_percent);
    suffix->setSizeConstraint(QLayout::SetNoConstraint);
    suffix->setContentsMargins(0, 0, 12, 0);
    suffix->addStretch(1);
    suffix->addWidget(
        styledLabel(QStringLiteral("%"), 14, QFont::Bold, AppColors::css(AppColors::mutedGrey), m_percent));
    row->addWidget(labelled(QStringLiteral("Nạp từ (đ)"), m_amount, this), 1);
    row->addWidget(labelled(QStringLiteral("% Bonus"), m_percent, this), 1);
    col->addLayout(row);
    m_error = styledLabel(QString(), 12, QFont::Medium, AppColors::css(AppColors::red), this);
    m_error->setObjectName(QStringLiteral("packageError"));
    m_error->setWordWrap(true);
    m_error->hide();
    col->addWidget(m_error);

    m_save = new SaveButton(m_package ? QStringLiteral("Lưu thay đổi") : QStringLiteral("Thêm gói"), QString(),
                            AppColors::color(L::purple), this);
    m_save->setObjectName(QStringLiteral("savePackage"));
    connect(m_save, &QPushButton::clicked, this, &PackageEditSheet::save);
    col->addWidget(m_save);

    if (m_package) {
        m_name->setText(m_package->name);
        // The amount is shown without decimals, but the percent goes in unrounded: 12.5 must not
        // turn into a whole number just by opening the sheet.
        m_amount->setText(roundedDecimalText(m_package->minAmount, 0));
        m_percent->setText(editableNumber(m_package->bonusPct));
    }
}

std::optional<TopupPackageModel> PackageEditSheet::readPackage(QString *error) const {
    const QString name = m_name->text().trimmed();
    const std::optional<qint64> amount = parseTypedMoney(m_amount->text().trimmed());
    const std::optional<double> percent = parseTypedQuantity(m_percent->text().trimmed());
    QString message;
    // The first failing check wins, so one message is shown at a time. `!(*percent > 0)` also
    // refuses a NaN, which `*percent <= 0` would let through.
    if (name.isEmpty())
        message = QStringLiteral("Vui lòng nhập tên gói");
    else if (!amount || *amount <= 0)
        message = QStringLiteral("Số tiền nạp phải là số lớn hơn 0");
    else if (!percent || !(*percent > 0))
        message = QStringLiteral("% bonus phải là số lớn hơn 0");
    if (!message.isEmpty()) {
        if (error) *error = message;
        return std::nullopt;
    }
    // Starts from a fresh model: id and sort order are carried over from an edited package, and
    // isActive is set to true for edited and new ones alike.
    TopupPackageModel p;
    p.id = m_package ? m_package->id : m_newId; // one id per open sheet: a retry upserts the same package
    p.name = name;
    p.minAmount = double(*amount);
    p.bonusPct = *percent;
    p.isActive = true;
    p.sortOrder = m_package ? m_package->sortOrder : 0;
    return p;
}

// isVisibleTo() asks whether the label would show if the sheet did, so the text is also reported
// while the sheet itself is not on screen.
QString PackageEditSheet::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

void PackageEditSheet::setSaving(bool saving) {
    m_save->setSaving(saving);
    m_save->setEnabled(!saving);
}

void PackageEditSheet::save() {
    // save() is public, so the disabled button alone does not stop a second write.
    if (m_save->isSaving()) return;
    // readPackage() writes here only when it refuses. After valid input the text is still empty,
    // which clears the message of an earlier attempt.
    QString error;
    const std::optional<TopupPackageModel> package = readPackage(&error);
    m_error->setText(error);
    m_error->setVisible(!package);
    if (!package) return;
    // Must come before savePackage(): the coroutine starts running at once, and if it finished
    // without suspending, its setSaving(false) would be overwritten and the button would stay
    // locked.
    setSaving(true);
    savePackage(QPointer<PackageEditSheet>(this), *package);
}

} // namespace app::loyalty

#include "moc_PackageEditSheet.cpp"
