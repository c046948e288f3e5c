/*
 * Builds a form out of chips, a text box, an optional picture and a send button, and turns it into
 * a stored report. What was chosen lives in m_kind, m_picture and m_sending; changes to the first
 * two go through render(), which redraws chips and preview from those members, while setSending()
 * keeps the button in step with the third. Picking a picture and sending are static coroutines
 * that hold the page through a QPointer, because the page can be destroyed while they wait. After
 * each wait they test that pointer before touching the page.
 */
#include "modules/settings/feedback/BugReportScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/settings/feedback/BugReporterService.h"
#include "modules/settings/screens/SettingsParts.h"
#include "platform/errors/AppError.h"
#include "platform/facades/FilePicker.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/FlowLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtDebug>

namespace app::settings {

using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {
// Counted in QString units (UTF-16), so a character outside the basic plane, such as many emoji,
// uses two. The counter's "/500" texts are written out separately and have to change together with
// this value.
constexpr int kMaxLength = 500;
// Shared by the preview box and the crop in render(), so the scaled picture fills the box's height
// exactly.
constexpr int kPreviewHeight = 200;
} // namespace

// The order matters: the constructor makes one chip per entry in this order, and render() finds a
// chip's icon by its position. The list is built on the first call and then handed out by
// reference. A key also becomes the bracketed prefix of the report.
const QList<BugReportScreen::Kind> &BugReportScreen::kinds() {
    static const QList<Kind> list{
        {QStringLiteral("bug"), QStringLiteral("Báo lỗi"), QStringLiteral("error"), AppColors::settings::bug},
        {QStringLiteral("feature"), QStringLiteral("Đề xuất"), QStringLiteral("bulb"), AppColors::settings::feature},
        {QStringLiteral("ui"), QStringLiteral("Giao diện"), QStringLiteral("tune"), AppColors::settings::ui},
        {QStringLiteral("other"), QStringLiteral("Khác"), QStringLiteral("notes"), AppColors::settings::other},
    };
    return list;
}

// Only the description is trimmed; the kind goes in as given. Kind "ui" with the text "  menu
// overlaps " gives "[ui] menu overlaps".
QString BugReportScreen::reportText(const QString &kind, const QString &description) {
    return QLatin1Char('[') + kind + QStringLiteral("] ") + description.trimmed();
}

BugReportScreen::BugReportScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bugReportScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // #bugReportScreen selector below keeps the colour from spreading to child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#bugReportScreen { background: %1; }").arg(AppColors::css(AppColors::settings::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makePageBar(this, QStringLiteral("Gửi phản hồi"), true));
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, so the chips can wrap and the page scrolls
    // when it is taller than the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("bugReportContent"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(16, 16, 16, 24);
    v->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    v->addWidget(makeText(QStringLiteral("Loại phản hồi"), AppColors::deepNavy, 15, true, content));
    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips, 8, 8);
    // Shared by the chip and picture handlers below. The picture handlers pass it by value into a
    // coroutine, which keeps its own copy for as long as it runs.
    QPointer<BugReportScreen> self(this);
    for (const Kind &k : kinds()) {
        auto *chip = platform::ui::writtenButton(k.label, chips);
        chip->setObjectName(QStringLiteral("kind_") + k.key);
        // render() reads this property back to tell which kind a chip stands for, so the two names
        // must match.
        chip->setProperty("kindKey", k.key);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [self, key = k.key] {
            if (self) self->selectKind(key);
        });
        flow->addWidget(chip);
        m_chips << chip;
    }
    v->addWidget(chips);

    v->addWidget(makeText(QStringLiteral("Mô tả chi tiết *"), AppColors::deepNavy, 15, true, content));
    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(QStringLiteral("bugDescription"));
    m_description->setPlaceholderText(
        QStringLiteral("Ví dụ: Khi bấm nút \"In bill\" trên màn hình Bán hàng, app bị đứng..."));
    // Room for five lines of the current font plus 20 pixels; a line spacing of 17 gives a height
    // of 105.
    m_description->setFixedHeight(5 * m_description->fontMetrics().lineSpacing() + 20);
    v->addWidget(m_description);
    m_counter = makeText(QStringLiteral("0/500"), AppColors::mutedGrey, 11, false, content);
    m_counter->setAlignment(Qt::AlignRight);
    v->addWidget(m_counter);
    // Enforces the limit after each edit, since QPlainTextEdit has no maximum length of its own.
    // Pasting 620 characters keeps the first 500 and shows "500/500".
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_description->toPlainText();
        if (text.size() > kMaxLength) {
            text.truncate(kMaxLength);
            // setPlainText() would emit textChanged again and re-enter this handler; blocked, the
            // counter is updated once, below, from the shortened text.
            const QSignalBlocker block(m_description);
            m_description->setPlainText(text);
            // setPlainText() puts the cursor back at the start, so without this the next key typed
            // would land in front of the text.
            m_description->moveCursor(QTextCursor::End);
        }
        m_counter->setText(QString::number(text.size()) + QStringLiteral("/500"));
    });

    v->addWidget(makeText(QStringLiteral("Ảnh chụp màn hình (tuỳ chọn)"), AppColors::deepNavy, 15, true, content));
    v->addWidget(makeText(QStringLiteral("Chụp lại màn hình lúc gặp lỗi giúp chúng tôi sửa nhanh hơn"), AppColors::mutedGrey,
                          12, false, content));
    // Picture and remove button share one box, so render() shows or hides both with a single call.
    m_previewBox = new QWidget(content);
    m_previewBox->setFixedHeight(kPreviewHeight);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("bugPicturePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    auto *close = new QPushButton(m_previewBox);
    close->setObjectName(QStringLiteral("removePictureButton"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    close->setFixedSize(28, 28);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 14px; min-height: 28px; }")
                             .arg(AppColors::css(AppColors::red)));
    connect(close, &QPushButton::clicked, this, &BugReportScreen::removePicture);
    auto *pv = new QGridLayout(m_previewBox);
    pv->setContentsMargins(0, 0, 0, 0);
    // Both widgets go into the same grid cell, which lays the remove button over the picture's top
    // right corner. It is created after the label and therefore stacks above it.
    pv->addWidget(m_preview, 0, 0);
    pv->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    v->addWidget(m_previewBox);
    auto *pickRow = new QHBoxLayout;
    auto *camera = new QPushButton(QStringLiteral("Chụp ảnh"), content);
    camera->setObjectName(QStringLiteral("cameraButton"));
    camera->setIcon(AppIcons::icon(QStringLiteral("camera"), AppColors::color(AppColors::navy)));
    AppTheme::setRole(camera, AppTheme::Role::OutlinedButton);
    auto *library = new QPushButton(QStringLiteral("Chọn từ thư viện"), content);
    library->setObjectName(QStringLiteral("libraryButton"));
    library->setIcon(AppIcons::icon(QStringLiteral("photo_library"), AppColors::color(AppColors::navy)));
    AppTheme::setRole(library, AppTheme::Role::OutlinedButton);
    pickRow->addWidget(camera, 1);
    pickRow->addWidget(library, 1);
    v->addLayout(pickRow);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. _pickImage catches its own exceptions, since nobody here could receive them.
    connect(camera, &QPushButton::clicked, this, [self] { _pickImage(self, platform::ImageSource::Camera); });
    connect(library, &QPushButton::clicked, this, [self] { _pickImage(self, platform::ImageSource::Gallery); });

    m_send = new QPushButton(QStringLiteral("Gửi phản hồi"), content);
    m_send->setObjectName(QStringLiteral("sendFeedbackButton"));
    m_send->setIcon(AppIcons::icon(QStringLiteral("share"), Qt::white));
    m_send->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; }"));
    v->addWidget(m_send);
    connect(m_send, &QPushButton::clicked, this, &BugReportScreen::_submit);
    auto *note = makeText(QStringLiteral("Thông tin thiết bị và phiên bản app sẽ được gửi kèm\nđể giúp chúng tôi khắc phục nhanh hơn"),
                          AppColors::mutedGrey, 12, false, content);
    note->setAlignment(Qt::AlignHCenter);
    v->addWidget(note);
    v->addStretch(1);
    // Needed once after all widgets exist: it marks the default kind "bug" and hides the empty
    // preview box.
    render();
}

// The key is stored without a check against kinds(); with an unknown key no chip would be drawn as
// selected.
void BugReportScreen::selectKind(const QString &key) {
    m_kind = key;
    render();
}

// Forgets only the path held by the page; the picture file itself is not touched.
void BugReportScreen::removePicture() {
    m_picture.reset();
    render();
}

// Redraws chips and preview from m_kind and m_picture, so it can be called repeatedly and in any
// state once the constructor has created the widgets. Whoever changes either member has to call it
// afterwards.
void BugReportScreen::render() {
    for (QPushButton *chip : m_chips) {
        const QString key = chip->property("kindKey").toString();
        // Stays grey if no kind has the chip's key.
        QRgb color = AppColors::mutedGrey;
        for (const Kind &k : kinds())
            if (k.key == key) color = k.color;
        const bool on = key == m_kind;
        chip->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %2; border-radius: 16px;"
                                " padding: 4px 14px; font-weight: 700; min-height: 32px; }")
                     .arg(AppColors::css(color, 0.12), AppColors::css(color))
               : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                                " padding: 4px 14px; min-height: 32px; }")
                     .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::mutedGrey),
                          AppColors::css(AppColors::line)));
        // The chip's index in m_chips doubles as its index in kinds(). This holds because the
        // constructor appends exactly one chip per kind, in order.
        chip->setIcon(AppIcons::icon(kinds()[m_chips.indexOf(chip)].icon, AppColors::color(on ? color : AppColors::mutedGrey), 16));
    }
    m_previewBox->setVisible(m_picture.has_value());
    if (m_picture) {
        const QPixmap pixmap(*m_picture);
        // 32 is the content's left and right margin of 16 each. The floor of 200 keeps the target
        // usable on a very narrow page: a width of 220 would give 188 and is raised to 200.
        const int w = qMax(width() - 32, 200);
        // Scales until the picture covers the whole target, then cuts off the excess from the
        // right or the bottom. With w = 368, a 1280x960 picture becomes 368x276 and its top 200
        // rows are kept. A file that does not load as an image clears the label instead of scaling
        // a null pixmap.
        m_preview->setPixmap(pixmap.isNull() ? QPixmap()
                                             : pixmap.scaled(w, kPreviewHeight, Qt::KeepAspectRatioByExpanding,
                                                             Qt::SmoothTransformation)
                                                   .copy(0, 0, w, kPreviewHeight));
    }
}

// The flag guards _submit() while the disabled button and its text show the same state to the
// user, so the three are set together here.
void BugReportScreen::setSending(bool sending) {
    m_sending = sending;
    m_send->setEnabled(!sending);
    m_send->setText(sending ? QStringLiteral("Đang gửi...") : QStringLiteral("Gửi phản hồi"));
}

// Static with a guarded pointer, because the picker may stay open longer than the page lives. The
// result is used only if the page still exists and a path came back; without a path, an earlier
// picture stays in place.
QCoro::Task<> BugReportScreen::_pickImage(QPointer<BugReportScreen> self, platform::ImageSource source) {
    try {
        // Asks the picker for a reduced picture, which keeps the later upload small.
        platform::ImagePickOptions options;
        options.maxWidth = 1280;
        options.maxHeight = 1280;
        options.imageQuality = 75;
        const std::optional<QString> path = co_await platform::FilePicker::pickImage(source, options);
        if (self && path) {
            self->m_picture = *path;
            self->render();
        }
    } catch (...) {
        // A failed pick is only logged; the page and any earlier picture stay as they were, and a
        // report can still be sent without one.
        qInfo().noquote() << QStringLiteral("[BugReport] Pick image error: ") +
                                 platform::errorText(std::current_exception());
    }
}

// Checks the input and locks the form before starting the coroutine. The lock has to come first,
// as send() begins running inside the call.
void BugReportScreen::_submit() {
    if (m_sending) return;
    // Trimming first means that a description of only spaces or line breaks counts as empty and is
    // refused.
    const QString text = m_description->toPlainText().trimmed();
    if (text.isEmpty()) {
        Snack::error(this, QStringLiteral("Vui lòng mô tả vấn đề bạn gặp phải"));
        return;
    }
    setSending(true);
    send(QPointer<BugReportScreen>(this), text);
}

// Uploads the picture first, because the report row carries its address, then stores the row.
// Success leaves early through co_return; a refusal or an exception shows a message and reaches
// the last line, which unlocks the form with its contents intact.
QCoro::Task<> BugReportScreen::send(QPointer<BugReportScreen> self, QString description) {
    try {
        std::optional<QString> url;
        const std::optional<QString> picture = self ? self->m_picture : std::nullopt;
        // A failed upload yields no address rather than an exception, so the report still goes
        // out, just without its picture.
        if (picture) url = co_await BugReporterService::uploadScreenshot(*picture);
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        // Without a session or a chosen store the report is sent with no store.
        const std::optional<QString> store = session ? session->storeId : std::nullopt;
        const QString kind = self ? self->m_kind : QStringLiteral("bug");
        const QString report = reportText(kind, description);
        const bool sent = co_await BugReporterService::submitReport(report, url, store);
        // If the page was closed meanwhile, the outcome is not shown, as there is no page left to
        // show it on.
        if (!self) co_return;
        if (sent) {
            // The thanks are attached to the window, not to this page, because the page is about
            // to be popped and would take the message with it.
            QPointer<QWidget> window(self->window());
            if (window) Snack::success(window, QStringLiteral("Cảm ơn bạn! Phản hồi đã được gửi thành công ✅"));
            if (auto *nav = platform::ui::Navigator::of(self)) nav->maybePop();
            co_return;
        }
        Snack::error(self, QStringLiteral("Không gửi được. Kiểm tra kết nối mạng và thử lại"));
    } catch (...) {
        if (self) Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
    // Reached after a failure only; it enables the button again for another try.
    if (self) self->setSending(false);
}

} // namespace app::settings

#include "moc_BugReportScreen.cpp"
