/*
 * Builds the three pages of the template configuration: two that are redrawn from provider data
 * and one fixed list of preset packs. The data pages share a base that listens to the templates
 * and roles cells, clears its column on a change and rebuilds it through two virtual hooks, one
 * for the list and one for the empty case. None of the pages writes anything itself: taps and
 * clicks go to the owning OpsConfigScreen, which runs the form, the confirmation or the seeding. A
 * write comes back as a provider change, and that redraws the data pages. Object names and dynamic
 * properties set on the widgets serve as lookup keys, so they must stay in step with the code that
 * searches for them.
 */
#include "modules/ops/screens/config/ConfigTabs.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/presets/OpsPresetPacks.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsConfigRules.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/screens/config/OpsConfigScreen.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/state/State.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The names handed to groupByRole as its fallback. They differ because the list tab and the
// overview word the same group differently.
const QString kListFallback = QStringLiteral("Tất cả");
const QString kPermissionFallback = QStringLiteral("Tất cả vai trò");

// Turns a count into the header's pill text, for example 3 becomes "3 việc".
QString countText(int n) { return QString::number(n) + QStringLiteral(" việc"); }

// `_RoleHeader` / `_PermRoleHeader`: a dot, the group's name and a pill with its count.
QWidget *groupHeader(const QString &name, const QColor &color, int count, QWidget *parent) {
    // The object name and the groupName property are what groupNames() searches for, so renaming
    // either one empties its result. The dot and the pill take the same colour, which the caller
    // picks.
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("groupHeader"));
    w->setProperty("groupName", name);
    w->setProperty("dotColor", color);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(2, 10, 2, 2);
    row->setSpacing(8);
    row->addWidget(new OpsDot(color, 10, w), 0, Qt::AlignVCenter);
    row->addWidget(textLabel(name, 15, AppColors::color(AppColors::deepNavy), 800, w));
    row->addWidget(pill(countText(count), color, w));
    row->addStretch(1);
    return w;
}

// `_tag` / `_Badge`: a small tinted label with an optional glyph.
QLabel *tag(const QString &text, const QColor &color, QWidget *parent) {
    // Starts from the shared pill and then replaces its style sheet as a whole, so later changes
    // to the pill's own colours or padding do not reach these tags. The object name is replaced
    // too.
    auto *l = pill(text, color, parent);
    l->setObjectName(QStringLiteral("opsTag"));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 1px 7px;"
                                    " font-size: 11px; font-weight: 700; }")
                         .arg(AppColors::css(AppColors::translucent(color.rgb(), 26)), AppColors::css(color)));
    return l;
}

QPushButton *iconButton(const QString &name, const QString &icon, QRgb color, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, AppColors::color(color), 20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    // Qt lets minimum and maximum sizes from a style sheet override setFixedSize, so the 36 is
    // repeated here and a general button rule cannot stretch the square. Change both places
    // together.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0;"
                                    " min-width: 36px; max-width: 36px; min-height: 36px; max-height: 36px; }")
                         .arg(AppColors::css(AppColors::translucent(color, 22))));
    return b;
}

// A card drawn with a coloured bar along its left edge, tappable.
class BarCard : public TapArea {
public:
    // The id selector keeps the border and the background on the card itself; a plain QWidget rule
    // would also reach the labels inside it. The name therefore has to match in setObjectName and
    // in the sheet.
    BarCard(const QColor &bar, QWidget *parent) : TapArea(parent), m_bar(bar) {
        setObjectName(QStringLiteral("permTaskCard"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#permTaskCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ops::cardLine)));
    }
    QColor bar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *) override {
        // A QWidget subclass with its own paintEvent gets its style sheet background only if it
        // draws PE_Widget itself. This has to come first, as the bar is painted over that
        // background.
        QStyleOption option;
        option.initFrom(this);
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_bar);
        // The bar covers x 6 to 10 and stops 10 pixels short of the top and bottom edges, so a
        // card 80 high gets a bar from y 10 to y 70. The card's layout has to keep its left margin
        // beyond 10 or the text runs into the bar; the overview uses 20.
        p.drawRoundedRect(QRectF(6, 10, 4, height() - 20), 2, 2);
    }

private:
    QColor m_bar;
};

// One figure of the summary strip, the number above its label. Both texts are white, so the chip
// needs a dark parent behind it. The raw number is also kept in the statValue property, where it
// can be read without parsing the label.
QWidget *statChip(const QString &name, int value, const QString &label, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setProperty("statValue", value);
    auto *col = new QVBoxLayout(w);
    col->setSpacing(0);
    auto *number = textLabel(QString::number(value), 22, AppColors::color(AppColors::white), 800, w);
    number->setAlignment(Qt::AlignCenter);
    auto *text = textLabel(label, 12, AppColors::translucent(AppColors::white, 200), 500, w);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(number);
    col->addWidget(text);
    return w;
}

} // namespace

// ---- TemplatesPage

TemplatesPage::TemplatesPage(OpsConfigScreen *screen, const QString &name, QWidget *parent)
    : QWidget(parent), m_screen(screen) {
    // The page stays empty at this point. The hooks render() needs are pure virtual and cannot be
    // reached while the base is being constructed, so each subclass calls start() from its own
    // constructor.
    setObjectName(name);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // scrollPage sets m_column through its reference argument and returns the scroll area around
    // it, so both members are filled by this one call and render() depends on it.
    m_scroll = scrollPage(m_column, this);
    root->addWidget(m_scroll);
}

// Both cells lead to the same full redraw, since the roles affect the group colours as well. The
// direct render() at the end gives the page its first content without waiting for either cell to
// change.
void TemplatesPage::start() {
    auto &c = ProviderContainer::instance();
    c.listen(this, opsTemplatesProvider, [this](const auto &) { render(); });
    c.listen(this, opsStoreRolesProvider, [this](const auto &) { render(); });
    render();
}

// Collects the names from the widgets rather than from the data, so it reflects what was really
// drawn. Headers are created from top to bottom, which gives the order. Hidden headers are
// skipped, so one that is merely waiting for deletion does not count.
QStringList TemplatesPage::groupNames() const {
    QStringList out;
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("groupHeader")))
        if (!w->isHidden()) out << w->property("groupName").toString();
    return out;
}

// Rebuilds the whole column from the current values; nothing from the previous drawing is reused.
// The templates decide which state is shown, while the roles never block the page and at worst are
// an empty list before their first value arrives.
void TemplatesPage::render() {
    auto &c = ProviderContainer::instance();
    const AsyncValue<QList<OpsTaskTemplateModel>> templates = c.read(opsTemplatesProvider);
    const AsyncValue<QList<OpsRoleModel>> roles = c.read(opsStoreRolesProvider);
    if (roles.hasValue()) m_lastRoles = roles.value();
    // Must be created before the column is cleared and must live until the new cards are in, as it
    // works with the old scroll position. It matches cards through the key set with
    // ScrollAnchor::setKey, so every card needs its template id as key.
    ScrollAnchor keep(m_scroll);
    clearLayout(m_column);
    // The three handlers capture locals by reference, so they are only valid while render() is
    // running. Each one sets m_state along with its widgets, which keeps bodyState() in line with
    // the screen.
    templates.when(
        [&](const QList<OpsTaskTemplateModel> &list) {
            // An empty list is a state of its own, and renderTemplates is never called with one.
            // The stretch factor of 1 lets the empty view take the full height.
            if (list.isEmpty()) {
                m_state = QStringLiteral("empty");
                m_column->addWidget(emptyView(), 1);
                return;
            }
            m_state = QStringLiteral("list");
            renderTemplates(list, m_lastRoles);
            // The trailing stretch takes up the spare height, so a short list stays at the top
            // instead of spreading out.
            m_column->addStretch(1);
        },
        [&](std::exception_ptr) {
            m_state = QStringLiteral("error");
            m_column->addWidget(
                centredText(QStringLiteral("templatesError"), QStringLiteral("Lỗi: ") + templates.errorText(), this),
                1);
        },
        [&] {
            m_state = QStringLiteral("loading");
            m_column->addWidget(centredProgress(this), 1);
        });
}

// ---- the list

TemplateListTab::TemplateListTab(OpsConfigScreen *screen, QWidget *parent)
    : TemplatesPage(screen, QStringLiteral("templateListTab"), parent) {
    // Has to run in this constructor and not in the base: only now do virtual calls reach the
    // overrides of this class.
    start();
}

QWidget *TemplateListTab::emptyView() {
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("emptyList"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(24, 40, 24, 24);
    col->setSpacing(8);
    col->addWidget(glyph(QStringLiteral("📋"), 48, w), 0, Qt::AlignHCenter);
    col->addWidget(textLabel(QStringLiteral("Chưa có công việc"), 17, AppColors::color(AppColors::deepNavy), 800, w), 0,
                   Qt::AlignHCenter);
    auto *hintText = textLabel(QStringLiteral("Thêm thủ công hoặc chọn tab \"Bộ Mẫu\" để nạp nhanh."), 13,
                               AppColors::color(AppColors::ops::subtle), 400, w);
    hintText->setWordWrap(true);
    hintText->setAlignment(Qt::AlignCenter);
    col->addWidget(hintText);
    auto *add = new QPushButton(QStringLiteral("Thêm công việc"), w);
    add->setObjectName(QStringLiteral("emptyAdd"));
    add->setMinimumHeight(46);
    add->setCursor(Qt::PointingHandCursor);
    // Opens the form without a template, which is the same path as the floating add button of the
    // screen. The guarded pointer covers a screen that is already gone.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_screen) m_screen->_openForm(std::nullopt);
    });
    col->addWidget(add);
    col->addStretch(1);
    return w;
}

// Draws the total with the delete-all button, then for each role group a header followed by its
// cards. The column has already been cleared by render(), so this only appends.
void TemplateListTab::renderTemplates(const QList<OpsTaskTemplateModel> &templates, const QList<OpsRoleModel> &roles) {
    auto *head = new QHBoxLayout;
    auto *count = textLabel(QString::number(templates.size()) + QStringLiteral(" mẫu công việc"), 14,
                            AppColors::color(AppColors::deepNavy), 700, this);
    count->setObjectName(QStringLiteral("templateCount"));
    head->addWidget(count, 1);
    auto *all =
        new QPushButton(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::ops::critical), 18),
                        QStringLiteral("Xoá tất cả"), this);
    all->setObjectName(QStringLiteral("deleteAll"));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 13px;"
                                      " font-weight: 700; padding: 4px 6px; min-height: 0; }")
                           .arg(AppColors::css(AppColors::ops::critical)));
    // No question is asked here; the screen confirms before it deletes.
    connect(all, &QPushButton::clicked, this, [this] {
        if (m_screen) m_screen->_deleteAll();
    });
    head->addWidget(all);
    m_column->addLayout(head);

    // The header colour is looked up from the group's name and the roles, so a change in the roles
    // cell can recolour the groups without any change to the templates.
    for (const OpsTemplateGroup &group : groupByRole(templates, kListFallback)) {
        m_column->addWidget(
            groupHeader(group.name, listGroupColor(group.name, roles), int(group.templates.size()), this));
        for (const OpsTaskTemplateModel &t : group.templates) {
            auto *card = ops::card(QStringLiteral("templateCard"), this);
            card->setProperty("templateTitle", t.title);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 10, 10, 10);
            row->setSpacing(10);
            row->addWidget(lineIcon(QStringLiteral("checklist"), AppColors::color(AppColors::deepNavy), 20, card), 0,
                           Qt::AlignTop);
            auto *text = new QVBoxLayout;
            text->setSpacing(4);
            auto *title = textLabel(t.title, 14, AppColors::color(AppColors::deepNavy), 700, card);
            title->setWordWrap(true);
            text->addWidget(title);
            // Up to three tags in a plain row that does not wrap: time, shift and number of staff.
            // With none of them the row is left with only its stretch.
            auto *tags = new QHBoxLayout;
            tags->setSpacing(6);
            // The time is printed as it is stored. Only the exact kEndOfShift text gets the
            // end-of-shift colour; any other value is drawn in navy.
            if (t.targetTime)
                tags->addWidget(tag(
                    *t.targetTime,
                    AppColors::color(*t.targetTime == kEndOfShift ? AppColors::ops::endOfShift : AppColors::deepNavy),
                    card));
            if (t.shiftConfigId)
                tags->addWidget(tag(QStringLiteral("Gắn ca"), AppColors::color(AppColors::deepNavy), card));
            // Shows how many staff ids are set, so three ids read "3 NV". Without ids there is no
            // tag rather than a zero.
            if (!t.assignedStaffIds.isEmpty())
                tags->addWidget(tag(QString::number(t.assignedStaffIds.size()) + QStringLiteral(" NV"),
                                    AppColors::color(AppColors::deepNavy), card));
            tags->addStretch(1);
            text->addLayout(tags);
            row->addLayout(text, 1);
            auto *edit =
                iconButton(QStringLiteral("editTemplate"), QStringLiteral("settings"), AppColors::deepNavy, card);
            // The template is captured by value, because the groups belong to a temporary that is
            // gone once this method returns. The button thus works on the template as it was
            // drawn, and a redraw replaces it with a fresh copy.
            connect(edit, &QPushButton::clicked, this, [this, t] {
                if (m_screen) m_screen->_openForm(t);
            });
            auto *remove =
                iconButton(QStringLiteral("deleteTemplate"), QStringLiteral("delete"), AppColors::ops::critical, card);
            connect(remove, &QPushButton::clicked, this, [this, t] {
                if (m_screen) m_screen->_delete(t);
            });
            row->addWidget(edit, 0, Qt::AlignVCenter);
            row->addWidget(remove, 0, Qt::AlignVCenter);
            // Ties the card to its template across redraws, so the scroll position can follow the
            // same row when others are added or removed.
            ScrollAnchor::setKey(card, t.id);
            m_column->addWidget(card);
        }
    }
}

// ---- the overview of whom the templates target

PermissionTab::PermissionTab(OpsConfigScreen *screen, QWidget *parent)
    : TemplatesPage(screen, QStringLiteral("permissionTab"), parent) {
    start();
}

// Plain text without a button: adding is done in the list tab, which the message names.
QWidget *PermissionTab::emptyView() {
    return centredText(QStringLiteral("emptyPermissions"),
                       QStringLiteral("Chưa có mẫu công việc.\nHãy thêm trong tab \"Danh Sách\"."), this);
}

// Draws a strip with three figures, then the role groups, then a further section for templates
// with staff of their own. Unlike the list tab it offers no delete, but a tap on a card still
// opens the edit form.
void PermissionTab::renderTemplates(const QList<OpsTaskTemplateModel> &templates, const QList<OpsRoleModel> &roles) {
    auto *summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("permSummary"));
    summary->setStyleSheet(
        QStringLiteral("#permSummary { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 16px; }")
            .arg(AppColors::css(AppColors::ops::heroTop), AppColors::css(AppColors::ops::heroBottom)));
    auto *chips = new QHBoxLayout(summary);
    chips->setContentsMargins(12, 12, 12, 12);
    chips->addWidget(
        statChip(QStringLiteral("statTemplates"), int(templates.size()), QStringLiteral("Mẫu việc"), summary), 1);
    chips->addWidget(
        statChip(QStringLiteral("statRoles"), distinctRoleNames(templates), QStringLiteral("Vai trò"), summary), 1);
    // Computed once and used three times: for the chip, for the test whether the extra section is
    // drawn and for the count in that section's header. This keeps the three in agreement.
    const int assigned = assignedCount(templates);
    chips->addWidget(statChip(QStringLiteral("statAssigned"), assigned, QStringLiteral("Assign cá nhân"), summary), 1);
    m_column->addWidget(summary);

    // Shared by the role groups and the section for assigned staff, so a template looks and
    // behaves the same in both.
    const auto addCard = [this](const OpsTaskTemplateModel &t) {
        // One colour for both the bar and the priority badge, so the two cannot drift apart.
        const QColor color = priorityColor(t.priority);
        auto *card = new BarCard(color, this);
        card->setProperty("templateTitle", t.title);
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(20, 10, 12, 10);
        col->setSpacing(5);
        auto *title = textLabel(t.title, 14, AppColors::color(AppColors::deepNavy), 700, card);
        title->setWordWrap(true);
        col->addWidget(title);
        auto *badges = new QWidget(card);
        // There can be as many as six badges here, so they go into a flow layout on a widget of
        // their own instead of a single row.
        auto *flow = new FlowLayout(badges, 5, 5);
        flow->setContentsMargins(0, 0, 0, 0);
        const QColor navy = AppColors::color(AppColors::deepNavy);
        if (t.targetTime) flow->addWidget(tag(QStringLiteral("🕐 ") + *t.targetTime, navy, badges));
        if (t.shiftConfigId) flow->addWidget(tag(QStringLiteral("Gắn ca"), navy, badges));
        if (t.requiresPhoto)
            flow->addWidget(tag(QStringLiteral("📷 Ảnh bắt buộc"), AppColors::color(AppColors::ops::photo), badges));
        if (!t.assignedStaffIds.isEmpty())
            flow->addWidget(tag(QString::number(t.assignedStaffIds.size()) + QStringLiteral(" NV"),
                                AppColors::color(AppColors::ops::assigned), badges));
        // A missing list of days and an empty one both give no badge. Three entries read "3
        // ngày/tuần".
        if (t.activeDays && !t.activeDays->isEmpty())
            flow->addWidget(tag(QString::number(t.activeDays->size()) + QStringLiteral(" ngày/tuần"), navy, badges));
        // "normal" is the quiet default and shows no badge. Any other text is printed as stored,
        // for example "⚑ high", so a new priority appears here without a change.
        if (t.priority != QLatin1String("normal"))
            flow->addWidget(tag(QStringLiteral("⚑ ") + t.priority, color, badges));
        col->addWidget(badges);
        // Captured by value for the same reason as in the list tab: the card outlives the list it
        // was drawn from.
        card->onTap = [this, t] {
            if (m_screen) m_screen->_openForm(t);
        };
        ScrollAnchor::setKey(card, t.id);
        m_column->addWidget(card);
    };

    // The colour comes from the group's first template and not from its name as in the list tab.
    // Calling first() needs at least one element, so groupByRole must not hand back an empty
    // group.
    for (const OpsTemplateGroup &group : groupByRole(templates, kPermissionFallback)) {
        m_column->addWidget(groupHeader(group.name, permissionGroupColor(group.templates.first(), roles),
                                        int(group.templates.size()), this));
        for (const OpsTaskTemplateModel &t : group.templates) addCard(t);
    }
    // These cards come in addition to the role groups, so a template with assigned staff can
    // appear twice on the page. With nobody assigned the header is left out as well.
    if (assigned > 0) {
        m_column->addWidget(
            groupHeader(QStringLiteral("Assign cá nhân"), AppColors::color(AppColors::ops::assigned), assigned, this));
        for (const OpsTaskTemplateModel &t : templates)
            if (!t.assignedStaffIds.isEmpty()) addCard(t);
    }
}

// ---- the built-in packs

PresetsTab::PresetsTab(OpsConfigScreen *screen, QWidget *parent) : QWidget(parent) {
    // Built once from the compiled-in packs and not tied to any provider. A reload of the
    // templates therefore leaves these cards and their buttons in place, which lets a busy button
    // survive its own seeding.
    setObjectName(QStringLiteral("presetsTab"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Filled by scrollPage through its reference argument, so it must not be used before that
    // call.
    QVBoxLayout *col = nullptr;
    root->addWidget(scrollPage(col, this));
    col->addWidget(
        textLabel(QStringLiteral("Chọn nhóm để nạp"), 12, AppColors::color(AppColors::ops::subtle), 600, this));
    col->addWidget(textLabel(QStringLiteral("Checklist chuẩn theo từng vai trò"), 17,
                             AppColors::color(AppColors::deepNavy), 800, this));
    // A guarded copy for the click handlers, as this class keeps no member for the screen.
    const QPointer<OpsConfigScreen> owner(screen);
    for (const OpsPresetPack &pack : opsPresetPacks()) {
        auto *card = ops::card(QStringLiteral("presetCard"), this);
        card->setProperty("packName", pack.name);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto *icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("packIcon"));
        icon->setFixedSize(44, 44);
        icon->setAlignment(Qt::AlignCenter);
        // The pixmap is rendered for the label's pixel ratio at this moment and is not redrawn if
        // the window later moves to a screen with another ratio.
        icon->setPixmap(AppEmoji::pixmap(pack.icon, 26, icon->devicePixelRatioF()));
        icon->setStyleSheet(QStringLiteral("#packIcon { background: %1; border-radius: 12px; }")
                                .arg(AppColors::css(AppColors::translucent(pack.accent, 36))));
        row->addWidget(icon);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(textLabel(pack.name, 15, AppColors::color(AppColors::deepNavy), 800, card));
        auto *subtitle = textLabel(pack.subtitle, 12, AppColors::color(AppColors::ops::subtle), 400, card);
        subtitle->setWordWrap(true);
        text->addWidget(subtitle);
        row->addLayout(text, 1);
        auto *seed = new BusyButton(QString(), QStringLiteral("Nạp"), true, card);
        seed->setObjectName(QStringLiteral("seedButton"));
        // The key seedButton() looks for. The card carries the same property, but the lookup goes
        // by the button's.
        seed->setProperty("packName", pack.name);
        seed->setFixedSize(64, 36);
        seed->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                           " padding: 0; min-width: 64px; max-width: 64px; min-height: 36px; max-height: 36px;"
                           " font-size: 14px; font-weight: 800; }")
                .arg(AppColors::css(pack.accent), AppColors::css(AppColors::white)));
        // The pack name is copied because the loop variable is gone by the time of the click. The
        // busy flag is set before the call, as the seeding clears it at its end and could finish
        // before _seedRole returns; set afterwards, it would then stick. A click on a busy button
        // is dropped, while the buttons of other packs stay usable.
        connect(seed, &QPushButton::clicked, this, [owner, seed, name = pack.name] {
            if (seed->isBusy() || !owner) return;
            seed->setBusy(true);
            owner->_seedRole(name, seed);
        });
        row->addWidget(seed, 0, Qt::AlignVCenter);
        col->addWidget(card);
    }
    col->addStretch(1);
}

// Compares the full name, case included, and returns null for a name no button carries, so the
// caller has to check.
BusyButton *PresetsTab::seedButton(const QString &pack) const {
    for (BusyButton *b : findChildren<BusyButton *>(QStringLiteral("seedButton")))
        if (b->property("packName").toString() == pack) return b;
    return nullptr;
}

// Counts by object name among QFrame children, so it relies on the name given to the cards in the
// constructor.
int PresetsTab::cardCount() const { return int(findChildren<QFrame *>(QStringLiteral("presetCard")).size()); }

} // namespace app::ops

#include "moc_ConfigTabs.cpp"
