/*
 * Draws the modules as a grid of tiles and lets a user with the right to edit switch them off or
 * add others. update() brings in the visible modules and merges their ids into m_order, from which
 * renderGrid() builds the tiles. A tile's remove button and the add tile start coroutines that
 * wait for an answer, change the key lists, and draw once for the motion and again when it is
 * over. renderGrid() does nothing while keys, edit mode and column count are the same, so a change
 * in anything else must set the "dirty" property on the grid's host first. After each wait the
 * coroutines check that the section still exists.
 */
#include "modules/dashboard/screens/ModuleSection.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SharedCells.h"
#include "core/repositories/ModuleRepository.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/Responsive.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "modules/dashboard/widgets/TileMotion.h"
#include "platform/async/Delay.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/modules/ModulePickerScreen.h"
#include "screens/modules/ModuleTile.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/TapArea.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::dashboard {

using platform::state::ProviderContainer;
using platform::ui::anim::Transition;
namespace C = AppColors::dashboard;

// How long a removed tile stays in the grid for its exit. It is returned by reference, so a caller
// can change the wait; a value shorter than the motion would cut it off.
int &ModuleSection::removeWaitMs() {
    static int ms = 560;
    return ms;
}

// How long a new tile stays wrapped in its entrance before runPicker() draws it as a plain one; it
// can be changed by reference in the same way.
int &ModuleSection::addedWaitMs() {
    static int ms = 620;
    return ms;
}

namespace {

QLabel *label(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(outfitFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    return l;
}

// Equal minimum and maximum heights fix the button at 32, and a radius of half that gives it fully
// round ends.
QString editButtonCss(const QColor &face) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                          " min-height: 32px; max-height: 32px; padding: 0 14px; font-weight: 700; }")
        .arg(AppColors::css(face));
}

// Blends each channel in a straight line: t = 0 gives a, t = 1 gives b, and a red of 0.2 going to
// 0.6 is 0.4 at t = 0.5.
QColor mix(QRgb a, QRgb b, qreal t) {
    const QColor x = AppColors::color(a), y = AppColors::color(b);
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * t, x.greenF() + (y.greenF() - x.greenF()) * t,
                            x.blueF() + (y.blueF() - x.blueF()) * t);
}

// The sheet that asks before a module is switched off; closes with true for "Tắt module".
class RemoveModuleSheet : public QFrame {
public:
    explicit RemoveModuleSheet(const ModuleTileData &tile, QWidget *parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("removeModuleSheet"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 12, 24, 24);
        col->setSpacing(12);
        col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
        auto *pic = new QLabel(this);
        pic->setPixmap(AppIcons::pixmap(tile.icon, tile.qcolor(), 40, devicePixelRatioF()));
        col->addWidget(pic, 0, Qt::AlignHCenter);
        QLabel *title = label(QStringLiteral("Tắt module \"") + tile.title + QStringLiteral("\"?"), 18, QFont::Bold,
                              AppColors::color(AppColors::deepNavy), this);
        title->setObjectName(QStringLiteral("sheetTitle"));
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *text = label(QStringLiteral("Dữ liệu sẽ được giữ nguyên.\nBạn có thể bật lại bất cứ lúc nào."), 14,
                             QFont::Normal, AppColors::color(AppColors::mutedGrey), this);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *keep = new QPushButton(QStringLiteral("Giữ lại"), this);
        keep->setObjectName(QStringLiteral("keepButton"));
        AppTheme_outlined(keep);
        auto *off = new QPushButton(QStringLiteral("Tắt module"), this);
        off->setObjectName(QStringLiteral("switchOffButton"));
        off->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " min-height: 46px; font-weight: 700; }")
                               .arg(AppColors::css(AppColors::red)));
        row->addWidget(keep, 1);
        row->addWidget(off, 1);
        col->addLayout(row);
        // Each button closes the sheet with a bool, which runRemoval() waits for. A sheet closed
        // without an answer counts as keeping the module.
        connect(keep, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this, false); });
        connect(off, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this, true); });
    }

private:
    static void AppTheme_outlined(QPushButton *b) {
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                        " border-radius: 12px; min-height: 46px; font-weight: 700; }")
                             .arg(AppColors::css(AppColors::deepNavy), AppColors::css(AppColors::line)));
    }
};

// The card of an empty grid; a tap anywhere opens the picker.
class EmptyModulesCard : public TapArea {
public:
    explicit EmptyModulesCard(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("emptyModulesCard"));
        // Without this attribute a QWidget subclass does not paint the white card from its style
        // sheet.
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("#emptyModulesCard { background: white; border-radius: 18px; }"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(20, 24, 20, 24);
        col->setSpacing(10);
        auto *pic = new QLabel(this);
        pic->setPixmap(AppIcons::pixmap(QStringLiteral("dashboard"), AppColors::color(AppColors::mutedGrey), 40,
                                        devicePixelRatioF()));
        col->addWidget(pic, 0, Qt::AlignHCenter);
        col->addWidget(label(QStringLiteral("Chưa có module nào"), 15, QFont::Bold,
                             AppColors::color(AppColors::deepNavy), this),
                       0, Qt::AlignHCenter);
        // Looks like a button but is a plain label: the tap belongs to the whole card and arrives
        // through onTap, which renderGrid() sets.
        QLabel *add = label(QStringLiteral("+ Thêm module"), 13, QFont::Bold, Qt::white, this);
        add->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 14px; padding: 6px 16px;")
                               .arg(AppColors::css(AppColors::warmOrange)));
        col->addWidget(add, 0, Qt::AlignHCenter);
    }
};

} // namespace

ModuleSection::ModuleSection(QWidget *parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Modules"), 20, QFont::ExtraBold, AppColors::color(AppColors::deepNavy), this));
    m_subtitle = label(QString(), 12, QFont::Normal, AppColors::color(AppColors::mutedGrey), this);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("editModulesButton"));
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setStyleSheet(editButtonCss(AppColors::color(AppColors::navy)));
    connect(m_edit, &QPushButton::clicked, this, &ModuleSection::_toggleEditMode);
    head->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_lock = label(QStringLiteral("Nhân viên không có quyền\nchỉnh sửa"), 11, QFont::DemiBold,
                   AppColors::color(AppColors::mutedGrey), this);
    m_lock->setObjectName(QStringLiteral("lockPill"));
    m_lock->setAlignment(Qt::AlignCenter);
    // Replaces the style sheet that label() has set, so the text colour has to be given again
    // along with the pill's background.
    m_lock->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 10px;")
                              .arg(AppColors::css(AppColors::mutedGrey), AppColors::css(C::lockPill)));
    head->addWidget(m_lock, 0, Qt::AlignVCenter);
    m_column->addLayout(head);

    // The tiles have a host of their own, apart from the heading and the hint, so they can be
    // cleared alone. The host also carries the "built" and "dirty" properties that renderGrid()
    // goes by.
    m_gridHost = new QWidget(this);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kSpacing);
    m_column->addWidget(m_gridHost);
    renderHeader();
}

// The entry for new data. The page calls it on every full render, so often with nothing new;
// renderGrid() sorts those calls out.
void ModuleSection::update(const QList<ModuleConfig> &visible, const std::optional<QString> &role, bool canEdit) {
    m_canEdit = canEdit;
    // The right to edit can go while the edit is open, for instance when the role changes. The
    // mode is cleared before the signal, because the page answers by calling update() again from
    // inside it, and that call must not find the edit still open.
    if (!canEdit && m_editMode) {
        m_editMode = false;
        m_removed.clear();
        emit editModeChanged(false);
    }
    m_visibleCount = int(visible.size());
    QStringList keys;
    for (const ModuleConfig &m : visible) keys << m.id;
    // m_removed goes along so that a module switched off during this edit is not brought back by a
    // catalogue that still lists it.
    m_order.merge(keys, role, m_removed);
    renderHeader();
    renderGrid();
}

void ModuleSection::renderHeader() {
    // The count is of the modules given to update(), not of the tiles in the grid, so a tile that
    // is on its way out does not change it.
    m_subtitle->setText(m_editMode ? QStringLiteral("Nhấn  –  để xoá · Nhấn  +  để thêm")
                                   : QString::number(m_visibleCount) + QStringLiteral(" đang bật • Giữ để sắp xếp"));
    // The pill and the button exclude each other: one of them shows, depending on the right to
    // edit.
    m_lock->setVisible(!m_canEdit);
    m_edit->setVisible(m_canEdit);
    m_edit->setText(m_editMode ? QStringLiteral("Xong") : QStringLiteral("Sửa"));
    m_edit->setIcon(AppIcons::icon(m_editMode ? QStringLiteral("check") : QStringLiteral("tune"), Qt::white, 16));
}

QString ModuleSection::subtitle() const { return m_subtitle->text(); }
bool ModuleSection::showsLockPill() const { return !m_lock->isHidden(); }
bool ModuleSection::showsEmptyCard() const { return m_empty != nullptr; }

void ModuleSection::_toggleEditMode() {
    if (!m_canEdit) return;
    m_editMode = !m_editMode;
    // The button passes from navy to orange (and back) over 300 ms.
    const bool on = m_editMode;
    // The direction is copied into the lambda, so a running tween keeps its own two colours even
    // if the mode is switched again before it ends.
    platform::ui::anim::tween(m_edit, 0, 1, 300, QEasingCurve::InOutQuad, [this, on](qreal t) {
        m_edit->setStyleSheet(editButtonCss(mix(on ? AppColors::navy : AppColors::warmOrange,
                                                on ? AppColors::warmOrange : AppColors::navy, t)));
    });
    // On leaving the edit the removed keys are forgotten and the catalogue is read anew. This has
    // to come before the signal below, since the page answers it with update(), and that merge
    // should no longer hold the keys back.
    if (!m_editMode) {
        m_removed.clear();
        ProviderContainer::instance().invalidate(allModulesProvider);
    }
    renderHeader();
    renderGrid();
    emit editModeChanged(m_editMode);
}

// Rebuilds the grid from scratch when something it depends on has changed; tiles are not reused.
// It also makes the edit hint and ends by setting the heights.
void ModuleSection::renderGrid() {
    QStringList shown;
    // A key whose tile is leaving may already be gone from m_order after a merge; it is put in
    // front so its exit can finish. With a, b, c and b leaving, the list stays a, b, c while b is
    // still in m_order, and becomes b, a, c once a merge has dropped it.
    for (const QString &k : m_removing)
        if (!m_order.keys.contains(k)) shown << k;
    shown += m_order.keys;
    const int columns = columnsNow();
    // The early return saves more than work: a rebuild during an entrance or exit would throw away
    // the moving tile and start its motion again.
    if (shown == m_shownKeys && m_editMode == m_shownEdit && columns == m_columns && m_gridHost->property("built").toBool() &&
        !m_gridHost->property("dirty").toBool())
        return;
    m_shownKeys = shown;
    m_shownEdit = m_editMode;
    m_columns = columns;
    m_gridHost->setProperty("built", true);
    m_gridHost->setProperty("dirty", false);
    clearLayout(m_grid);
    // The card stood in the grid that was just cleared, so the pointer must go too;
    // showsEmptyCard() and sizeTiles() go by it. The hint stands outside the grid and is removed
    // by hand below.
    m_empty = nullptr;
    if (m_hint) {
        m_hint->deleteLater();
        m_hint = nullptr;
    }
    // The card waits until the last leaving tile is gone as well. It spans the full row and opens
    // the picker itself, so an empty grid gets no add tile even in edit mode.
    if (m_order.keys.isEmpty() && m_removing.isEmpty()) {
        auto *card = new EmptyModulesCard(m_gridHost);
        card->onTap = [this] { _openModulePicker(); };
        m_grid->addWidget(card, 0, 0, 1, m_columns);
        m_empty = card;
    } else {
        int cell = 0;
        for (const QString &key : shown) {
            const std::optional<ModuleTileData> data = moduleTile(key);
            // A key without tile data is passed over before the cell is counted, so it leaves no
            // gap.
            if (!data) continue;
            // The flag given to the tile follows the place in m_order. A leaving key that is no
            // longer there has position -1, and -1 % 2 is -1, so it is treated like an odd place.
            const int position = int(m_order.keys.indexOf(key));
            auto *tile = new ModuleTile(*data, m_editMode, position % 2 == 0);
            tile->setObjectName(QStringLiteral("tile_") + key);
            // The route and the key are copied into the two lambdas, because the tile data ends
            // with this pass of the loop while the tile lives on.
            const QString route = data->route;
            connect(tile, &ModuleTile::tapped, this, [this, route] { emit openRoute(route); });
            connect(tile, &ModuleTile::removeRequested, this, [this, key] { _removeModule(key); });
            QWidget *item = tile;
            // The tile was made without a parent: it goes into a TileMotion or directly under the
            // host. Leaving is tested first, so a key that was just added and is already being
            // removed plays its exit.
            if (m_removing.contains(key)) {
                item = new TileMotion(tile, TileMotion::Kind::Exit, m_gridHost);
            } else if (m_justAdded == key) {
                item = new TileMotion(tile, TileMotion::Kind::Enter, m_gridHost);
            } else {
                tile->setParent(m_gridHost);
            }
            item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            item->setMinimumWidth(0);
            // Cells fill row by row: with 4 columns, cell 5 lands in row 1, column 1, both counted
            // from 0.
            m_grid->addWidget(item, cell / m_columns, cell % m_columns);
            ++cell;
        }
        // The add tile takes the cell after the last module, starting a new row when the last one
        // is full.
        if (m_editMode) {
            auto *add = new AddModuleTile(m_gridHost);
            add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            add->setObjectName(QStringLiteral("addModuleTile"));
            connect(add, &AddModuleTile::tapped, this, &ModuleSection::_openModulePicker);
            m_grid->addWidget(add, cell / m_columns, cell % m_columns);
        }
        // A column count that changed leaves no stretch behind on the columns no longer used.
        for (int c = 0; c < qMax(m_columns, m_grid->columnCount()); ++c) m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    }
    // The hint is made anew with each rebuild in edit mode and stands below the grid in the
    // section's own column.
    if (m_editMode) {
        auto *hint = new QFrame(this);
        hint->setObjectName(QStringLiteral("editHint"));
        hint->setStyleSheet(QStringLiteral("#editHint { background: %1; border-radius: 16px; border: 1px solid %2; }")
                                .arg(AppColors::css(C::editHint), AppColors::css(AppColors::warmOrange, 0.3)));
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *pic = new QLabel(hint);
        pic->setPixmap(AppIcons::pixmap(QStringLiteral("edit"), AppColors::color(AppColors::warmOrange), 22,
                                        devicePixelRatioF()));
        row->addWidget(pic);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(QStringLiteral("Đang chỉnh sửa modules"), 14, QFont::Bold,
                               AppColors::color(AppColors::deepNavy), hint));
        texts->addWidget(label(QStringLiteral("Nhấn – đỏ để xoá  •  Nhấn + để thêm"), 12, QFont::Normal,
                               AppColors::color(AppColors::mutedGrey), hint));
        row->addLayout(texts, 1);
        auto *box = new Transition(hint, this);
        box->setObjectName(QStringLiteral("editHintBox"));
        box->fadeSlideIn({0, -0.3}, 280, QEasingCurve::OutCubic, 0, QEasingCurve::OutQuad);
        m_column->addWidget(box);
        // Keeps the outer box and not the frame inside it, since the box is what stands in the
        // column and has to go at the next rebuild.
        m_hint = box;
    }
    // The new tiles have no fixed height yet, so this must follow every rebuild.
    sizeTiles();
}

// The grid fills the section across.
int ModuleSection::gridWidth() const { return width(); }

// The drawing, the resize and the show handler all ask here, so they compare m_columns with a
// number found in the same way.
int ModuleSection::columnsNow() const { return columnsFor(Responsive::gridColumns(this), gridWidth()); }

// The tiles' height by their width; taller where a title needs it to be whole (every tile of the grid alike).
void ModuleSection::sizeTiles() {
    const int width = gridWidth();
    // Before the first layout there is no width to work from; the resize or show that brings one
    // calls this again.
    if (width <= 0) return;
    // There is one gap fewer than there are columns: 3 columns give up 2 times kSpacing before the
    // rest is shared.
    const int tileWidth = (width - kSpacing * (m_columns - 1)) / m_columns;
    int tileHeight = qMax(60, qRound(tileWidth / aspectFor(m_columns)));
    // Each tile gets the height reached so far and answers with what its title needs, so the value
    // is carried from tile to tile.
    for (ModuleTile *tile : tiles()) tileHeight = tile->heightForTitle(tileWidth, tileHeight);
    for (int i = 0; i < m_grid->count(); ++i) {
        QWidget *w = m_grid->itemAt(i)->widget();
        // Going over the layout's items and not over tiles() also reaches the motion boxes and the
        // add tile; the empty card keeps its natural height.
        if (!w || w == m_empty) continue;
        w->setFixedHeight(tileHeight);
    }
}

void ModuleSection::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Another column count needs other cells and not just other heights. renderGrid() sets the
    // heights itself, hence the return.
    if (columnsNow() != m_columns) {
        renderGrid();
        return;
    }
    sizeTiles();
}

void ModuleSection::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The column count depends on more than the section's own width, so it is checked at each
    // showing as well as at each resize.
    if (columnsNow() != m_columns) renderGrid();
    sizeTiles();
}

// Looks inside the motion boxes too, so tiles that are entering or leaving are counted. The add
// tile and the empty card are left out.
QList<ModuleTile *> ModuleSection::tiles() const {
    QList<ModuleTile *> out;
    for (int i = 0; i < m_grid->count(); ++i) {
        QWidget *w = m_grid->itemAt(i)->widget();
        if (!w) continue;
        if (auto *tile = qobject_cast<ModuleTile *>(w)) out << tile;
        else if (auto *box = qobject_cast<TileMotion *>(w))
            if (auto *inner = qobject_cast<ModuleTile *>(box->tile())) out << inner;
    }
    return out;
}

// Null outside edit mode and while the empty card is shown, as renderGrid() makes no add tile
// then.
AddModuleTile *ModuleSection::addTile() const {
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto *add = qobject_cast<AddModuleTile *>(m_grid->itemAt(i)->widget())) return add;
    return nullptr;
}

void ModuleSection::_openModulePicker() { runPicker(QPointer<ModuleSection>(this), m_order.keys); }

// Waits for the picker page, adds what was chosen and later ends the tile's entrance. The shown
// keys are a copy from the moment of opening, so changes to m_order meanwhile do not reach the
// picker.
QCoro::Task<> ModuleSection::runPicker(QPointer<ModuleSection> self, QStringList shown) {
    platform::ui::Navigator *nav = platform::ui::Navigator::of(self);
    if (!nav) co_return;
    const std::any result = co_await nav->push(new ModulePickerScreen(shown));
    const std::optional<QString> key = platform::ui::resultAs<QString>(result);
    // Everything is checked again after the wait: the section may be gone, the picker may have
    // been left without a choice, or a merge may already have brought the same key in.
    if (!self || !key || self->m_order.keys.contains(*key)) co_return;
    self->addFromPicker(*key);
    co_await platform::delay(addedWaitMs());
    if (!self) co_return;
    // Another module may have been added during the wait. If A is followed by B before A's time is
    // up, A's coroutine finds B here and leaves it alone, and B's own coroutine ends its entrance.
    if (self->m_justAdded == key) {
        self->m_justAdded.reset();
        // The keys are the same as before, so without this mark renderGrid() would return early
        // and the tile would stay in its motion box.
        self->m_gridHost->setProperty("dirty", true);
        self->renderGrid();
    }
}

// Puts the tile at the end at once, without waiting for the catalogue that is read again. The key
// also leaves m_removed, or a module switched off and added back in the same edit would be held
// out by the next merge.
void ModuleSection::addFromPicker(const QString &key) {
    if (!m_order.keys.contains(key)) m_order.keys.append(key);
    m_removed.remove(key);
    m_justAdded = key;
    ProviderContainer::instance().invalidate(allModulesProvider);
    m_gridHost->setProperty("dirty", true);
    renderGrid();
}

void ModuleSection::_removeModule(const QString &key) {
    const std::optional<ModuleTileData> tile = moduleTile(key);
    if (!tile) return;
    runRemoval(QPointer<ModuleSection>(this), *tile);
}

// The tile data comes by value, because the caller's copy is gone once this coroutine first waits.
QCoro::Task<> ModuleSection::runRemoval(QPointer<ModuleSection> self, ModuleTileData tile) {
    if (!self) co_return;
    const std::any answer = co_await platform::ui::showBottomSheet(self, new RemoveModuleSheet(tile));
    if (!self || !platform::ui::resultAs<bool>(answer).value_or(false)) co_return;
    const QString key = tile.key;
    // The two sets last for different times: m_removing covers the exit motion only, while
    // m_removed holds the key back from merges until the edit ends.
    self->m_removing.insert(key);
    self->m_removed.insert(key);
    // The key is still in m_order, so the list of shown keys has not changed; without the mark the
    // exit would not be drawn.
    self->m_gridHost->setProperty("dirty", true);
    self->renderGrid();
    // Taken before the wait, so a failure can still be reported on the window if the section has
    // gone by then; the window may go too, hence the QPointer.
    const QPointer<QWidget> window = self->window();
    co_await platform::delay(removeWaitMs());
    if (self) {
        // The key leaves both lists together and the grid closes up. If that was the last module,
        // the empty card appears now.
        self->m_order.keys.removeAll(key);
        self->m_removing.remove(key);
        self->m_gridHost->setProperty("dirty", true);
        self->renderGrid();
    }
    // The switch-off is stored even when the page has gone meanwhile.
    try {
        co_await ProviderContainer::instance().read(moduleRepositoryProvider)->deactivate(key);
    } catch (const std::exception &e) {
        // The tile is not put back on failure. As the module is still active, it returns with the
        // merge after the edit is closed, when m_removed is empty.
        qInfo().noquote() << "[Dashboard] deactivate error: " + platform::errorText(e);
        if (window) platform::ui::Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

} // namespace app::dashboard

#include "moc_ModuleSection.cpp"
