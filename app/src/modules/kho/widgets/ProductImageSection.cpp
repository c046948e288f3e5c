/*
 * Builds the picture area of the product editor once and afterwards redraws it from a
 * ProductImageState. The constructor creates a stack of three preview pages, the buttons, the busy
 * box and the error line; setState then switches the page and shows or hides those widgets, and
 * keeps no copy of the state. Clicks run the public std::function members, so the owner changes
 * its own state and calls setState again to make the result visible. The query methods at the end
 * read their answers back from the widgets.
 */
#include "modules/kho/widgets/ProductImageSection.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/NetworkImage.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;

namespace {

// Text and icon take the full colour, the background the same colour at 0.1 alpha. The height of
// 36 stands both on the widget and in the style sheet, so the two have to change together.
QPushButton *imageButton(const QString &icon, const QString &label, QRgb color, QWidget *parent) {
    auto *b = platform::ui::writtenButton(label, parent);
    b->setIcon(AppIcons::icon(icon, AppColors::color(color), 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                    " font-weight: 700; font-size: 12px; min-height: 36px; max-height: 36px;"
                                    " padding: 0 6px; }")
                         .arg(AppColors::css(color, 0.1), AppColors::css(color)));
    return b;
}

// Paint callback handed to the NetworkImage below. The sign is centred by taking half its size off
// the centre: in a 112 by 112 box at the origin it starts at 56 - 16 = 40 both ways.
void paintBroken(QPainter &p, const QRectF &box) {
    p.fillRect(box, AppColors::color(AppColors::sand));
    const int size = 32;
    p.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0),
                 AppIcons::pixmap(QStringLiteral("broken_image"), AppColors::color(AppColors::mutedGrey), size));
}

} // namespace

ProductImageSection::ProductImageSection(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("productImageSection"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(styledLabel(QStringLiteral("Ảnh sản phẩm"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown),
                               this));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);

    // The order of the addWidget calls fixes the page numbers: 0 placeholder, 1 new picture, 2
    // stored picture. setState and previewKind use these numbers directly, so a page put in
    // between would break both.
    m_preview = new QStackedWidget(this);
    m_preview->setFixedSize(kPreview, kPreview);
    auto *placeholder = new TapArea(m_preview);
    placeholder->setObjectName(QStringLiteral("addPicture"));
    // A QWidget subclass needs this attribute to draw the background and border of its style
    // sheet, unless it paints them itself. The sheet selects by object name so that the dashed
    // border does not spread to the labels inside.
    placeholder->setAttribute(Qt::WA_StyledBackground);
    placeholder->setStyleSheet(QStringLiteral("#addPicture { background: %1; border: 1.5px dashed %2; border-radius: 14px; }")
                                   .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::line)));
    auto *pc = new QVBoxLayout(placeholder);
    pc->addStretch(1);
    auto *pIcon = new QLabel(placeholder);
    pIcon->setPixmap(AppIcons::pixmap(QStringLiteral("add_photo"), AppColors::color(AppColors::mutedGrey), 30));
    pIcon->setAlignment(Qt::AlignCenter);
    pc->addWidget(pIcon);
    auto *pText = styledLabel(QStringLiteral("Thêm ảnh"), 12, QFont::DemiBold, AppColors::css(AppColors::mutedGrey),
                              placeholder);
    pText->setAlignment(Qt::AlignCenter);
    pc->addWidget(pText);
    pc->addStretch(1);
    // The handler is tested at the tap, not here, so the owner may set or replace it after
    // construction, and a tap while it is unset does nothing. The buttons below work the same way.
    placeholder->onTap = [this] {
        if (onGallery) onGallery();
    };
    m_preview->addWidget(placeholder);
    m_newPicture = new QLabel(m_preview);
    m_newPicture->setObjectName(QStringLiteral("newPicture"));
    m_newPicture->setAlignment(Qt::AlignCenter);
    m_preview->addWidget(m_newPicture);
    m_stored = new NetworkImage(kPreview, 14, paintBroken, m_preview);
    m_stored->setObjectName(QStringLiteral("storedPicture"));
    m_preview->addWidget(m_stored);
    row->addWidget(m_preview, 0, Qt::AlignTop);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    auto *gallery = imageButton(QStringLiteral("photo_library"), QStringLiteral("Thư viện"), AppColors::navy, this);
    gallery->setObjectName(QStringLiteral("pickGallery"));
    connect(gallery, &QPushButton::clicked, this, [this] {
        if (onGallery) onGallery();
    });
    auto *camera = imageButton(QStringLiteral("camera"), QStringLiteral("Camera"), AppColors::navy, this);
    camera->setObjectName(QStringLiteral("pickCamera"));
    connect(camera, &QPushButton::clicked, this, [this] {
        if (onCamera) onCamera();
    });
    pair->addWidget(gallery, 1);
    pair->addWidget(camera, 1);
    buttons->addLayout(pair);
    m_search = imageButton(QStringLiteral("image_search"), QStringLiteral("Tìm ảnh từ Recipo"), AppColors::orange, this);
    m_search->setObjectName(QStringLiteral("searchPicture"));
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (onSearch) onSearch();
    });
    buttons->addWidget(m_search);
    // Takes the place of the search button while a search runs. Both stand in the same column and
    // are 36 high, so swapping them does not move what is below.
    m_searching = new QFrame(this);
    m_searching->setObjectName(QStringLiteral("searchingBox"));
    m_searching->setStyleSheet(QStringLiteral("#searchingBox { background: %1; border-radius: 10px; }")
                                   .arg(AppColors::css(AppColors::orange, 0.1)));
    m_searching->setFixedHeight(36);
    auto *sr = new QHBoxLayout(m_searching);
    sr->setContentsMargins(10, 0, 10, 0);
    sr->addStretch(1);
    sr->addWidget(new BusyRing(AppColors::color(AppColors::orange), 16, m_searching));
    sr->addWidget(styledLabel(QStringLiteral("Đang tìm..."), 13, QFont::DemiBold, AppColors::css(AppColors::orange),
                              m_searching));
    sr->addStretch(1);
    m_searching->hide();
    buttons->addWidget(m_searching);
    m_remove = new QPushButton(QStringLiteral("Xoá ảnh"), this);
    m_remove->setObjectName(QStringLiteral("removePicture"));
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                           " text-decoration: underline; font-size: 12px; }")
                                .arg(AppColors::css(AppColors::red)));
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (onRemove) onRemove();
    });
    buttons->addWidget(m_remove, 0, Qt::AlignLeft);
    buttons->addStretch(1);
    row->addLayout(buttons, 1);
    col->addLayout(row);

    m_error = styledLabel(QString(), 12, QFont::Medium, AppColors::css(AppColors::red), this);
    m_error->setObjectName(QStringLiteral("pictureError"));
    m_error->setWordWrap(true);
    m_error->hide();
    col->addWidget(m_error);
}

// A new picture wins over the stored address, and an empty address counts as none. Each call sets
// the page, the buttons and the error line together, so the caller passes the whole state: a field
// left at its default clears what was shown before.
void ProductImageSection::setState(const ProductImageState &state) {
    if (state.newPicture) {
        QImage image;
        image.loadFromData(*state.newPicture);
        // Scales until the shorter side is 112 and then cuts out the middle square: a 400 by 200
        // picture becomes 224 by 112 and is copied from x = (224 - 112) / 2 = 56, y = 0.
        const QPixmap scaled = QPixmap::fromImage(image).scaled(kPreview, kPreview, Qt::KeepAspectRatioByExpanding,
                                                                Qt::SmoothTransformation);
        m_newPicture->setPixmap(scaled.copy((scaled.width() - kPreview) / 2, (scaled.height() - kPreview) / 2, kPreview,
                                            kPreview));
        m_preview->setCurrentIndex(1);
    } else if (state.currentUrl && !state.currentUrl->isEmpty()) {
        m_stored->setUrl(*state.currentUrl);
        m_preview->setCurrentIndex(2);
    } else {
        m_preview->setCurrentIndex(0);
    }
    m_search->setVisible(!state.searching);
    m_searching->setVisible(state.searching);
    // The same conditions as for the page above, so the link is offered just when the preview is
    // not the placeholder.
    m_remove->setVisible(state.newPicture || (state.currentUrl && !state.currentUrl->isEmpty()));
    m_error->setText(QStringLiteral("⚠ ") + state.error);
    m_error->setVisible(!state.error.isEmpty());
}

// mid(2) drops the sign and the space that setState puts in front, one UTF-16 unit each, so a
// change of that prefix must change this number too. isHidden looks at the widget's own flag, so
// after setState the answers also hold while the section itself is not on the screen; isVisible
// would be false then.
QString ProductImageSection::errorText() const { return m_error->isHidden() ? QString() : m_error->text().mid(2); }
bool ProductImageSection::isSearchShown() const { return !m_search->isHidden(); }
bool ProductImageSection::isRemoveShown() const { return !m_remove->isHidden(); }

QString ProductImageSection::previewKind() const {
    // Indexed by the page number, hence in the order of the addWidget calls in the constructor.
    static const char *names[] = {"placeholder", "new", "stored"};
    return QString::fromLatin1(names[m_preview->currentIndex()]);
}

} // namespace app

#include "moc_ProductImageSection.cpp"
