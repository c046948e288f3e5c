/*
 * Builds the card of one production order once, in the constructor, from the look that statusLook
 * gives for its status. The heading is made whatever the status, while the buttons follow only for
 * a look with actions. The order, the recipe and the busy flag are kept as copies so that shows()
 * can tell whether the card still fits; nothing here updates a built card, so changed data needs a
 * new one.
 */
#include "modules/kho_chuyen_nghiep/widgets/ProductionCard.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/ui/WrittenText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

using namespace khopro;

namespace {

// The 1 px border is always there, so passing the background colour as `border` hides the outline
// without changing the size. Disabling turns text and border grey but leaves the background, so
// the white cancel button gains a visible outline then.
QPushButton *actionButton(const QString &text, const QString &icon, QRgb fg, QRgb bg, QRgb border,
                          const QString &name, QWidget *parent) {
    auto *b = platform::ui::writtenButton(text, parent);
    b->setIcon(AppIcons::icon(icon, AppColors::color(fg), 16));
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                    " min-height: 36px; font-size: 13px; font-weight: 700; padding: 0 10px; }"
                                    " QPushButton:disabled { color: %4; border-color: %4; }")
                         .arg(AppColors::css(bg), AppColors::css(fg), AppColors::css(border),
                              AppColors::css(palette::grey)));
    return b;
}

} // namespace

// The actions are not stored in the card and shows() does not compare them: each button keeps its
// own copy, so a card that is kept goes on calling the actions it was built with.
ProductionCard::ProductionCard(const ProductionOrderModel &order, const std::optional<RecipeModel> &recipe, bool busy,
                               Actions actions, QWidget *parent)
    : QFrame(parent), m_order(order), m_recipe(recipe), m_busy(busy) {
    setObjectName(QStringLiteral("productionCard"));
    setAttribute(Qt::WA_StyledBackground);
    const StatusLook look = statusLook(order.status);
    const bool cancelled = order.status == QLatin1String("cancelled");
    setStyleSheet(QStringLiteral("#productionCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    if (cancelled) {
        // The opacity effect fades the card together with its children, and the card takes
        // ownership of it. A cancelled card gets no shadow.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    } else {
        ShadowStyle::apply(this, KhoTheme::cardShadow());
    }
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(AppColors::css(look.color, 0.12)));
    icon->setPixmap(AppIcons::pixmap(cancelled ? QStringLiteral("cancel") : QStringLiteral("factory"),
                                     AppColors::color(look.color), 22, devicePixelRatioF()));
    top->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = nameLabel(order.recipeName, 15, 700, cancelled ? palette::grey : palette::text, this,
                                   QStringLiteral("productionName"));
    if (cancelled) {
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    texts->addWidget(name);
    // Without a recipe the unit falls back to "phần" and the cost to a dash, as there is no cost
    // per serving to multiply. With 15,000 per serving and a quantity of 3, _fmt receives 45,000.
    const QString unit = recipe ? recipe->servingUnit : QStringLiteral("phần");
    const QString cost = recipe ? _fmt(recipe->costPerServing() * order.quantity) : QStringLiteral("—");
    // One arg() call with all three texts fills the places in a single pass, so a percent sign
    // followed by a digit inside the unit is not taken for another place.
    m_detail = QStringLiteral("%1 %2  ·  Giá vốn: %3").arg(wholeText(order.quantity), unit, cost);
    texts->addWidget(textLabel(m_detail, 12, 500, palette::subtle, this, QStringLiteral("productionDetail")));
    top->addLayout(texts, 1);
    m_badge = look.badge;
    top->addWidget(chip(look.badge, look.color, this, QStringLiteral("productionBadge")), 0, Qt::AlignTop);
    col->addLayout(top);

    // The heading is already in the column, so a card without buttons can end here; whatever such
    // a card must also show has to be added before this line.
    if (!look.hasActions) return;
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    if (look.canStart) {
        QPushButton *start = actionButton(QStringLiteral("Bắt đầu"), QStringLiteral("chevron_right"), palette::purple,
                                          AppColors::white, palette::purple, QStringLiteral("productionStart"), this);
        start->setEnabled(!busy);
        // The check makes a click on a button without an action do nothing, as calling an empty
        // std::function throws.
        connect(start, &QPushButton::clicked, this, [a = actions.start] { if (a) a(); });
        row->addWidget(start, 1);
    }
    QPushButton *done = actionButton(QStringLiteral("Hoàn thành"), QStringLiteral("check"), AppColors::white,
                                     palette::green, palette::green, QStringLiteral("productionComplete"), this);
    done->setEnabled(!busy);
    connect(done, &QPushButton::clicked, this, [a = actions.complete] { if (a) a(); });
    row->addWidget(done, 1);
    col->addLayout(row);
    QPushButton *cancel = actionButton(QStringLiteral("Hủy lệnh"), QStringLiteral("cancel"), palette::red,
                                       AppColors::white, AppColors::white, QStringLiteral("productionCancel"), this);
    cancel->setEnabled(!busy);
    connect(cancel, &QPushButton::clicked, this, [a = actions.cancel] { if (a) a(); });
    col->addWidget(cancel);
}

QString ProductionCard::detailText() const { return m_detail; }
QString ProductionCard::badgeText() const { return m_badge; }

} // namespace app

#include "moc_ProductionCard.cpp"
