/*
 * Offers a payslip in two paper layouts and runs the export from a button press to a preview page
 * or a share sheet. A press goes through _export, which blocks a second run, to exportFlow, which
 * gathers the data, renders the PDF bytes and then splits into viewing and sharing. The flow owns
 * copies of the record and period and holds the sheet by QPointer, so closing the sheet midway
 * leaves its data valid. Errors from any of these steps end in one handler, which brings the
 * options back.
 */
#include "modules/tinhluong/screens/ExportPdfSheet.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/services/StoreAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/screens/PdfPreviewScreen.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/facades/Share.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

ExportPdfSheet *ExportPdfSheet::open(QWidget *context, PayrollRecordModel record, PayrollPeriodModel period) {
    auto *sheet = new ExportPdfSheet(std::move(record), std::move(period));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

namespace {

// The layout string does three jobs: it forms the object names, it is the selector in the style
// sheet and it is the value passed to _export. It must therefore be valid in a style sheet id as
// well as known to exportFlow.
QWidget *pdfOption(const QString &layout, const QString &title, const QString &subtitle, const QColor &accent,
                   ExportPdfSheet *sheet, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pdfOption_") + layout);
    // The rule is bound to the card's object name because QLabel is itself a QFrame; a plain
    // QFrame rule would draw the border around the labels inside too.
    card->setStyleSheet(QStringLiteral("QFrame#pdfOption_%1 { background: %2; border: 1px solid %3;"
                                       " border-radius: 12px; }")
                            .arg(layout, AppColors::css(AppColors::white), AppColors::css(accent)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto *icon = new QLabel(card);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("pdf"), accent, 28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *t = payrollHeading(title, 15, card);
    // Appended rather than set, so the heading's existing style is kept and just the colour
    // changes.
    t->setStyleSheet(t->styleSheet() + QStringLiteral(" color: %1;").arg(AppColors::css(accent)));
    texts->addWidget(t);
    texts->addWidget(payrollMuted(subtitle, 12, card));
    row->addLayout(texts, 1);
    // False comes first, which puts "Xem" to the left of "Chia sẻ".
    for (const bool share : {false, true}) {
        auto *b = new QPushButton(share ? QStringLiteral("Chia sẻ") : QStringLiteral("Xem"), card);
        b->setObjectName((share ? QStringLiteral("pdfShare_") : QStringLiteral("pdfView_")) + layout);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                        " padding: 4px 10px; min-height: 30px; font-size: 13px; font-weight: 700; }")
                             .arg(AppColors::css(share ? accent : AppColors::translucent(accent.rgb(), 36)),
                                  AppColors::css(share ? AppColors::color(AppColors::white) : accent)));
        // The sheet is the context object, so Qt drops the connection when the sheet is destroyed;
        // layout and share are copied into the lambda.
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, layout, share] { sheet->_export(layout, share); });
        row->addWidget(b);
    }
    return card;
}

} // namespace

ExportPdfSheet::ExportPdfSheet(PayrollRecordModel record, PayrollPeriodModel period, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_period(std::move(period)) {
    setObjectName(QStringLiteral("exportPdfSheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(12);
    root->addWidget(platform::ui::makeDragHandle(this));
    auto *head = new QHBoxLayout;
    auto *mark = new QLabel(this);
    mark->setPixmap(AppIcons::pixmap(QStringLiteral("pdf"), AppColors::color(AppColors::red), 32));
    head->addWidget(mark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(payrollHeading(QStringLiteral("Xuất Phiếu Lương"), 18, this));
    // Read from the member, since the constructor's record argument has already been moved from.
    auto *name = payrollMuted(m_record.staffName, 13, this);
    name->setObjectName(QStringLiteral("exportStaffName"));
    titles->addWidget(name);
    head->addLayout(titles, 1);
    root->addLayout(head);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("exportError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
                               .arg(AppColors::css(AppColors::errorTint), AppColors::css(AppColors::red)));
    m_error->hide();
    root->addWidget(m_error);

    m_ring = new BusyRing(AppColors::color(AppColors::orange), 32, this);
    m_ring->setObjectName(QStringLiteral("exportBusy"));
    m_ring->hide();
    root->addWidget(m_ring, 0, Qt::AlignCenter);

    m_options = new QWidget(this);
    auto *options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    options->addWidget(pdfOption(QStringLiteral("A4"), QStringLiteral("Khổ A4"),
                                 QStringLiteral("Phiếu lương chính thức, có chữ ký"),
                                 AppColors::color(AppColors::payroll::approved), this, m_options));
    options->addWidget(pdfOption(QStringLiteral("80mm"), QStringLiteral("Khổ 80mm"),
                                 QStringLiteral("Compact, in máy nhiệt / gửi nhanh"),
                                 AppColors::color(AppColors::payroll::subjectOvertime), this, m_options));
    root->addWidget(m_options);
}

// isVisible is also false while a parent is hidden, so this gives an empty string until the sheet
// itself is on screen, even if an error text is set.
QString ExportPdfSheet::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

// The ring and the options take turns: hiding the options removes both layouts' buttons for the
// length of an export.
void ExportPdfSheet::setBusy(bool busy) {
    m_busy = busy;
    m_ring->setVisible(busy);
    m_options->setVisible(!busy);
}

void ExportPdfSheet::setError(const QString &text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Uses no sheet state, so it can go on after the sheet has closed. It catches nothing: a failed
// read surfaces in exportFlow's handler and stops the export.
QCoro::Task<PayslipStoreInfo> ExportPdfSheet::_loadStoreInfo() {
    PayslipStoreInfo info;
    const StoreInfo store = co_await StoreAuthService::getStoreInfo();
    // A missing name and an empty one are treated alike, so both get the fallback.
    info.storeName = store.storeName && !store.storeName->isEmpty() ? *store.storeName : QStringLiteral("Velico");
    const std::shared_ptr<AppSettingsRepository> settings =
        ProviderContainer::instance().read(settingsRepositoryProvider);
    info.phone = co_await settings->getOrDefault(QStringLiteral("shop_phone"), QString());
    info.address = co_await settings->getOrDefault(QStringLiteral("shop_address"), QString());
    const QString footer =
        co_await settings->getOrDefault(QStringLiteral("bill_footer"), QStringLiteral("Cảm ơn quý khách!"));
    info.footer = payslipFooter(footer);
    co_return info;
}

// The busy flag is set before the flow starts because the coroutine runs straight away up to its
// first suspension. Clearing the error here keeps an old failure from standing above a new
// attempt.
void ExportPdfSheet::_export(const QString &layout, bool share) {
    if (m_busy) return;
    setBusy(true);
    setError(QString());
    exportFlow(this, m_record, m_period, layout, share);
}

QCoro::Task<> ExportPdfSheet::exportFlow(QPointer<ExportPdfSheet> self, PayrollRecordModel record,
                                         PayrollPeriodModel period, QString layout, bool share) {
    try {
        const std::shared_ptr<TinhLuongRepository> repo =
            ProviderContainer::instance().read(tinhLuongRepositoryProvider);
        const std::optional<PayrollRecordModel> fresh = co_await repo->fetchRecordById(record.id);
        // When the repository finds no record any more, the copy the sheet was opened with is used
        // instead of failing.
        const PayrollRecordModel current = fresh.value_or(record);
        const QList<PayrollItemModel> items = co_await repo->fetchItems(record.id);
        const PayslipStoreInfo store = co_await _loadStoreInfo();
        QByteArray pdf;
        // The match is exact, and any value other than "A4" produces the 80mm slip.
        if (layout == QLatin1String("A4"))
            pdf = co_await PayslipPdfService::generateA4(items, period, current, store);
        else
            pdf = co_await PayslipPdfService::generate80mm(items, period, current, store);
        const QString fileName = payslipFileName(record.staffName, period.name, layout);
        // If the sheet was closed while the PDF was being made, the bytes are dropped: no page
        // opens and no file is written.
        if (!self) co_return;
        if (!share) {
            self->setBusy(false);
            // Looked up while the sheet is still open, as the search starts from the sheet. The
            // page is pushed after the sheet closes, and a missing navigator just means no
            // preview.
            platform::ui::Navigator *nav = platform::ui::Navigator::of(self);
            platform::ui::closeSheet(self);
            if (nav)
                nav->push(new PdfPreviewScreen(QStringLiteral("Phiếu Lương ") + record.staffName, period.name, pdf,
                                               fileName));
            co_return;
        }
        // Sharing needs a real file, so the document is written here, after the check on self; the
        // preview branch hands its bytes over in memory.
        const QStringList files{PdfPreviewScreen::writeDocument(fileName, pdf)};
        const QStringList types{QStringLiteral("application/pdf")};
        const QString text = QStringLiteral("Phiếu lương: ") + record.staffName + QStringLiteral(" — ") + period.name;
        // The sheet stays busy until the share call finishes, and if that throws, the sheet stays
        // open with the error.
        co_await platform::Share::shareFiles(files, text, QString(), types);
        if (!self) co_return;
        self->setBusy(false);
        platform::ui::closeSheet(self);
    } catch (...) {
        // Covers fetching, rendering, writing and sharing alike. setBusy(false) may already have
        // run in the preview branch; running it again changes nothing.
        const QString text = QStringLiteral("Lỗi tạo PDF: ") + platform::errorText(std::current_exception());
        if (self) {
            self->setBusy(false);
            self->setError(text);
        }
    }
}

} // namespace app::tinhluong

#include "moc_ExportPdfSheet.cpp"
