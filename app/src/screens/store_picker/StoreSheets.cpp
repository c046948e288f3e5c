/*
 * Shows one bottom sheet in two forms, to create a store by name or to join one by code. submit()
 * checks the text and starts runSubmit(), which calls the back end, puts the new membership in the
 * session, selects the store and ends in succeed(). A refusal goes back to the sheet as an error
 * text with the button free again. The busy flag admits one request at a time, and the sheet is
 * held by QPointer because it can be closed during a request.
 */
#include "screens/store_picker/StoreSheets.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/WordCapitalisation.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/AuthWidgets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::state::ProviderContainer;

// The task starts running inside submit(), so the sheet is certainly there until the first
// co_await and the branch without a session uses it unchecked. After each wait it has to be tested
// again. `text` is a copy and does not follow later typing.
QCoro::Task<> runSubmit(QPointer<StoreSheet> sheet, StoreSheet::Kind kind, QString text) {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session) {
        sheet->setBusy(false);
        sheet->setError(QStringLiteral("Phiên đăng nhập hết hạn."));
        co_return;
    }
    const bool create = kind == StoreSheet::Kind::Create;
    CreateStoreResult r;
    if (create)
        r = co_await UserAuthService::createStore(text, session->userId);
    else
        r = co_await UserAuthService::joinStoreByCode(text, session->userId);
    // With the sheet closed during the request, the answer is dropped here: the session and the
    // selected store stay as they were and onSuccess does not run.
    if (!sheet) co_return;
    if (!r.isSuccess) {
        sheet->setBusy(false);
        sheet->setError(r.errorMessage.value_or(QStringLiteral("Có lỗi xảy ra, thử lại sau.")));
        co_return;
    }
    // The store's own name when the back end told it (joining), else what was typed (creating).
    const QString name = create ? text : r.storeName.value_or(QStringLiteral("Quán ăn"));
    // The role is set here and not read from the answer: who creates a store is its "owner", who
    // joins one starts as "waiter". An id or code absent from the answer becomes an empty string.
    const StoreMembership m{r.storeId.value_or(QString()), name, r.storeCode.value_or(QString()),
                            create ? QStringLiteral("owner") : QStringLiteral("waiter"), create};
    // From here on the work needs only `m`, so it is finished even if the sheet closes meanwhile.
    // Both waits come before succeed(), whose callback may open a page that relies on the session
    // and the selected store.
    co_await ProviderContainer::instance().notifier(sessionProvider).updateStore(m);
    co_await UserAuthService::selectStore(m);
    if (sheet) sheet->succeed();
}

// `onSuccess` is moved into the sheet that gets built and is empty here afterwards; the sheet
// calls it from succeed(), so closing the sheet in another way does not.
QCoro::Task<> showSheet(QWidget *context, StoreSheet::Kind kind, std::function<void()> onSuccess) {
    StoreSheet *sheet = nullptr;
    if (kind == StoreSheet::Kind::Create)
        sheet = new CreateStoreSheet(std::move(onSuccess));
    else
        sheet = new JoinStoreSheet(std::move(onSuccess));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

} // namespace

StoreSheet::StoreSheet(Kind kind, std::function<void()> onSuccess, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_onSuccess(std::move(onSuccess)), m_field(new QLineEdit(this)),
      m_error(new QLabel(this)),
      m_button(new ActionBtn(kind == Kind::Create ? QStringLiteral("Tạo quán ngay") : QStringLiteral("Kết nối ngay"),
                             AppColors::color(kind == Kind::Create ? AppColors::orange : AppColors::navy), this)) {
    const bool create = kind == Kind::Create;
    // Must come before the style sheet, which takes objectName() as its selector:
    // "#createStoreSheet" or "#joinStoreSheet". With an empty name the white background and round
    // corners would match nothing.
    setObjectName(create ? QStringLiteral("createStoreSheet") : QStringLiteral("joinStoreSheet"));
    using namespace AppColors;
    setStyleSheet(QStringLiteral("#%1 { background: white; border-top-left-radius: 24px; border-top-right-radius: 24px; }"
                                 "QLineEdit { background: %2; border: 1px solid %3; border-radius: 12px;"
                                 " padding: 0 10px; color: %4; }"
                                 "QLineEdit:focus { border: 1.5px solid %5; }")
                      .arg(objectName(), css(cream), css(AppColors::line), css(ink), css(orange)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 10, 24, 28);
    col->setSpacing(0);
    auto *handle = platform::ui::makeDragHandle(this);
    col->addWidget(handle, 0, Qt::AlignHCenter);
    col->addSpacing(18);

    const QColor accent = AppColors::color(create ? AppColors::orange : AppColors::navy);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(create ? QStringLiteral("store") : QStringLiteral("qr_scanner"), accent, 44,
                                     devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(create ? QStringLiteral("Tạo quán của bạn") : QStringLiteral("Kết nối vào quán"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-family: Outfit; font-size: 22px; font-weight: 800;")
                         .arg(css(deepNavy)));
    auto *line = new QLabel(create ? QStringLiteral("Bạn sẽ là chủ quán và quản lý toàn bộ hệ thống")
                                   : QStringLiteral("Nhập mã quán do chủ quán cung cấp (ví dụ: VL-XXXX)"),
                            this);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(css(mutedGrey)));
    col->addWidget(icon);
    col->addSpacing(10);
    col->addWidget(title);
    col->addSpacing(6);
    col->addWidget(line);
    col->addSpacing(22);

    auto *label = new QLabel(create ? QStringLiteral("Tên quán") : QStringLiteral("Mã kết nối quán"), this);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(css(labelBrown)));
    m_field->setObjectName(QStringLiteral("storeSheetField"));
    m_field->setPlaceholderText(create ? QStringLiteral("Ví dụ: Quán Trà Sữa Bình Dân") : QStringLiteral("VL-XXXX"));
    m_field->setMinimumHeight(create ? 50 : 56);
    m_field->addAction(AppIcons::icon(create ? QStringLiteral("store") : QStringLiteral("key"),
                                      AppColors::color(AppColors::mutedGrey), 20),
                       QLineEdit::LeadingPosition);
    if (create) {
        // Each word capitalised as it is typed: only the typed letters, nothing before or after them.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString &t) {
            // textEdited comes before textChanged, so m_shownText still holds the text from before
            // this edit, and with the cursor it tells which letters are new. The cursor is read
            // first because setText() moves it to the end. setText() does not emit textEdited, so
            // the handler does not call itself.
            const int pos = m_field->cursorPosition();
            const QString out = capitaliseTypedWords(m_shownText, t, pos);
            if (out != t) {
                m_field->setText(out);
                m_field->setCursorPosition(pos);
            }
        });
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString &t) { m_shownText = t; });
    } else {
        // The sheet's style gives QLineEdit no font, which lets setFont() take effect; a font-size
        // added to that rule would win over the 22 pixels set here.
        QFont f = m_field->font();
        f.setPixelSize(22);
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        m_field->setFont(f);
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString &t) {
            const QString upper = t.toUpper();
            if (upper != t) {
                // Typing "a" after the dash of "VL-12" gives "VL-a12" with the cursor at 4.
                // setText() would leave it at 6, behind the last digit, so it is put back to 4 and
                // typing goes on in the middle.
                const int pos = m_field->cursorPosition();
                m_field->setText(upper);
                m_field->setCursorPosition(pos);
            }
        });
    }
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy) submit();
    });
    m_error->setObjectName(QStringLiteral("storeSheetError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(red)));
    m_error->hide();
    col->addWidget(label);
    col->addSpacing(6);
    col->addWidget(m_field);
    col->addSpacing(6);
    col->addWidget(m_error);
    col->addSpacing(18);

    m_button->setIcon(AppIcons::icon(create ? QStringLiteral("add") : QStringLiteral("link"), Qt::white, 20));
    connect(m_button, &QPushButton::clicked, this, &StoreSheet::submit);
    col->addWidget(m_button);
}

// The focus is asked for on the next turn of the event loop, when the show has finished and the
// code that opens the sheet has had its say about focus. The timer is bound to the field and
// lapses with it.
void StoreSheet::showEvent(QShowEvent *) {
    QTimer::singleShot(0, m_field, [f = QPointer<QLineEdit>(m_field)] {
        if (f) f->setFocus(Qt::OtherFocusReason);
    });
}

QString StoreSheet::errorText() const { return m_error->text(); }

// Text and visibility change together: an empty text hides the label, so it takes no height in the
// sheet.
void StoreSheet::setError(const QString &text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void StoreSheet::setBusy(bool busy) {
    m_busy = busy;
    m_button->setBusy(busy);
}

// Reached from the button and from Return in the field. Text of spaces only counts as empty and
// sends no request.
void StoreSheet::submit() {
    if (m_busy) return;
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        setError(m_kind == Kind::Create ? QStringLiteral("Vui lòng nhập tên quán") : QStringLiteral("Vui lòng nhập mã quán"));
        return;
    }
    // Both lines must come before runSubmit(): without a session it fails before returning here,
    // having freed the button and set its error. Done afterwards, they would wipe that message and
    // leave the sheet busy for good.
    setBusy(true);
    setError(QString());
    runSubmit(QPointer<StoreSheet>(this), m_kind, text);
}

// The callback is copied out before closing, so that it does not depend on the sheet still
// existing after closeSheet(). The sheet is closed first because the callback may replace the page
// under it. An empty callback is allowed.
void StoreSheet::succeed() {
    std::function<void()> done = m_onSuccess;
    platform::ui::closeSheet(this);
    if (done) done();
}

QCoro::Task<> showCreateStoreSheet(QWidget *context, std::function<void()> onSuccess) {
    return showSheet(context, StoreSheet::Kind::Create, std::move(onSuccess));
}

QCoro::Task<> showJoinStoreSheet(QWidget *context, std::function<void()> onSuccess) {
    return showSheet(context, StoreSheet::Kind::Join, std::move(onSuccess));
}

} // namespace app

#include "moc_StoreSheets.cpp"
