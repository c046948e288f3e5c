/*
 * Lets the user pick the table a session moves to and runs the move through an action supplied by
 * the caller. The sheet first draws a waiting state, reads tables and zones, then draws the
 * targets. Every later change goes the same way: a member such as the filter, the choice or the
 * busy flag is set, then render() rebuilds chips, tiles and button from the members. Confirming
 * raises the busy flag, awaits the action and either closes the sheet with an answer or unlocks it
 * with a message. After each await the sheet may already be gone, so a QPointer is checked before
 * any member is touched.
 */
#include "modules/ban/screens/voids/TransferTableSheet.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/ProgressRing.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/rules/VoidRules.h"
#include "modules/ban/screens/BusyVeil.h"
#include "modules/ban/screens/RefusalText.h"
#include "platform/backend/BackendError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::ban {

namespace {

// Lower bound of the tile width worked out in render(); also the width of every tile whose name
// needs 80 px or less, as 16 px are added to the name.
constexpr int kTransferTileWidth = 96;     // a target tile's width for a short name
constexpr int kTransferTileMaxWidth = 200; // past it the name wraps

// The back end's refusal of a target taken meanwhile, in the words of the tap on an occupied table.
std::optional<QString> occupiedRefusal(std::exception_ptr error) {
    // Rethrowing is how the type behind an exception_ptr is inspected. Both the 409 status and the
    // message's opening words must match; a 409 with another text counts as an ordinary failure.
    // The inner catch-all keeps this probe from throwing into confirm(), which calls it from its
    // own handler.
    try {
        std::rethrow_exception(error);
    } catch (const platform::backend::BackendError &e) {
        if (e.status() == 409 && e.message().startsWith(QStringLiteral("⚠️ Bàn "))) return e.message();
    } catch (...) {
    }
    // No value sends confirm() to its general "Lỗi: …" message, with the choice left in place.
    return std::nullopt;
}

} // namespace

// The arguments are taken by value so they stay valid while the coroutine is suspended. True means
// that some answer came back: confirm() closes with std::any(true), while the close button passes
// none. The answer's content is not looked at.
QCoro::Task<bool> TransferTableSheet::open(QWidget *context, QString tableId, QString tableName,
                                           QHash<QString, BanSessionModel> sessions, TransferAction action) {
    auto *sheet = new TransferTableSheet(std::move(tableId), std::move(tableName), std::move(sessions),
                                         std::move(action));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.75;
    const std::any answer = co_await platform::ui::showBottomSheet(context, sheet, options);
    co_return answer.has_value();
}

// Builds the fixed frame once; chips, tiles and the button's text are left to render(). The
// parameters have been moved into the members by the time the body runs, so the header must read
// m_tableName and not tableName.
TransferTableSheet::TransferTableSheet(QString tableId, QString tableName, QHash<QString, BanSessionModel> sessions,
                                       TransferAction action, QWidget *parent)
    : QFrame(parent), m_tableId(std::move(tableId)), m_tableName(std::move(tableName)),
      m_sessions(std::move(sessions)), m_action(std::move(action)), m_zoneFilter(kAllZones) {
    setObjectName(QStringLiteral("transferTableSheet"));
    const QString navy = AppColors::css(AppColors::deepNavy);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto *swap = new QLabel(this);
    swap->setPixmap(AppIcons::pixmap(QStringLiteral("swap_horiz"), AppColors::color(AppColors::tables::cooking), 26));
    header->addWidget(swap);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(text(QStringLiteral("Chuyển bàn"), 18, 800, navy, this));
    titles->addWidget(text(QStringLiteral("Từ: ") + m_tableName, 13, 500, AppColors::css(AppColors::mutedGrey), this));
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("transferClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::deepNavy), 22));
    close->setAutoRaise(true);
    // Ignored while a move is running, so that its outcome can still be reported on this sheet.
    // The back guard set further down applies the same rule to going back.
    connect(close, &QToolButton::clicked, this, [this] {
        if (!m_busy) platform::ui::closeSheet(this);
    });
    platform::ui::setClosesSheet(close);
    header->addWidget(close);
    col->addLayout(header);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::tables::cardLine)));
    col->addWidget(rule);

    // The zones scroll sideways when they do not fit, the row as tall as its chips.
    auto *chipScroll = new ChipStrip(this);
    // Kept so that render() can refill the chips. The strip itself is hidden until zones are
    // known.
    m_chips = chipScroll->widget();
    m_chipRow = chipScroll->row();
    m_chipRow->setContentsMargins(16, 4, 16, 4);
    m_chipRow->setSpacing(8);
    chipScroll->hide();
    col->addWidget(chipScroll);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(scroll);
    m_grid->setObjectName(QStringLiteral("transferTargets"));
    // Installed on m_grid, which owns it. render() fetches it back with a static_cast to
    // QVBoxLayout, so another layout type here would need a change there too.
    new QVBoxLayout(m_grid);
    scroll->setWidget(m_grid);
    col->addWidget(scroll, 1);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("transferConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(16, 0, 16, 0);
    foot->addWidget(m_confirm);
    col->addLayout(foot);

    m_veil = new BusyVeil(QStringLiteral("Đang chuyển bàn..."), this);
    platform::ui::Navigator::setBackGuard(this, [this] { return !m_busy; });
    // Must come after the chip row, grid and button exist, since it fills all three. With nothing
    // loaded yet it draws the waiting ring; load() then runs on its own and draws again when the
    // data is in.
    render();
    load();
}

// Reads into locals and copies them to the members once the sheet is known to be alive. A failure
// of either read empties both lists, even when the tables had already arrived, and the sheet then
// shows its "no other table" text without chips.
QCoro::Task<> TransferTableSheet::load() {
    QPointer<TransferTableSheet> self(this);
    const std::shared_ptr<BanRepository> repo =
        platform::state::ProviderContainer::instance().read(banRepositoryProvider);
    QList<BanTableModel> tables;
    QList<BanZoneModel> zones;
    try {
        tables = co_await repo->getAllTables();
        zones = co_await repo->getZones();
    } catch (...) {
        tables.clear();
        zones.clear(); // no table to offer
    }
    if (!self) co_return;
    m_tables = tables;
    m_zones = zones;
    // Set after a failed read as well; otherwise the ring would turn for ever.
    m_loaded = true;
    render();
}

// Same call with the same arguments as in render(), so the names match the tiles and their order.
QStringList TransferTableSheet::shownTableNames() const {
    QStringList names;
    for (const BanTableModel &t : transferTargets(m_tables, m_zones, m_tableId, m_zoneFilter)) names << t.name;
    return names;
}

// Entry 0 stands for all zones and entry i for m_zones[i - 1]; render() relies on this offset.
// Empty before loading or when there are no zones, which hides the strip.
QStringList TransferTableSheet::zoneChipNames() const {
    QStringList names;
    if (!m_loaded || m_zones.isEmpty()) return names;
    names << kAllZones;
    for (const BanZoneModel &z : m_zones) names << z.name;
    return names;
}

// The chosen table is kept when the zone changes: the button goes on naming it even if its tile is
// no longer among those shown.
void TransferTableSheet::setZoneFilter(const QString &zoneId) {
    if (zoneId == m_zoneFilter) return;
    m_zoneFilter = zoneId;
    render();
}

// Searches all loaded tables, not just the filtered ones; an unknown id does nothing. An occupied
// table gives a warning and leaves an earlier choice as it was. During a move taps are dropped, so
// the button keeps naming the table being moved to.
void TransferTableSheet::tapTable(const QString &tableId) {
    if (m_busy) return;
    for (const BanTableModel &t : m_tables) {
        if (t.id != tableId) continue;
        if (m_sessions.contains(t.id)) {
            warn(occupiedTargetText(t.name));
            return;
        }
        m_selectedId = t.id;
        m_selectedName = t.name;
        render();
        return;
    }
}

void TransferTableSheet::warn(const QString &text) {
    platform::ui::SnackOptions options;
    options.background = AppColors::color(AppColors::tables::cooking);
    options.durationMs = 2000;
    platform::ui::Snack::show(this, text, options);
}

// Throws away chips and tiles and builds them anew from the members, so it has to be called after
// any change to tables, zones, filter, choice, sessions or busy flag. Pointers to single chips or
// tiles must not be kept across a call.
void TransferTableSheet::render() {
    const QString navy = AppColors::css(AppColors::deepNavy);
    const QString amber = AppColors::css(AppColors::tables::cooking);
    clearLayout(m_chipRow);
    const QStringList chips = zoneChipNames();
    // The chips' widget sits in a viewport inside the strip, so the strip is two parents up.
    // Putting another widget between them would hide the wrong one.
    m_chips->parentWidget()->parentWidget()->setVisible(!chips.isEmpty());
    for (int i = 0; i < chips.size(); ++i) {
        // With zones A and B the chips are all, A, B: chip 1 takes its id from m_zones[0], chip 2
        // from m_zones[1].
        const QString id = i == 0 ? kAllZones : m_zones[i - 1].id;
        const bool on = id == m_zoneFilter;
        auto *chip = platform::ui::writtenButton(chips[i], m_chips);
        chip->setObjectName(QStringLiteral("transferZoneChip"));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 16px; min-height: 32px; padding: 0 14px; font-weight: %4; }")
                                .arg(on ? navy : AppColors::css(AppColors::white), on ? QStringLiteral("white") : navy,
                                     on ? navy : AppColors::css(AppColors::tables::cardLine))
                                .arg(on ? 800 : 500));
        connect(chip, &QPushButton::clicked, this, [this, id] { setZoneFilter(id); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);

    auto *gridCol = static_cast<QVBoxLayout *>(m_grid->layout());
    clearLayout(gridCol);
    gridCol->setContentsMargins(16, 4, 16, 4);
    // Three states: the ring before loading, a notice when the filter leaves no target, otherwise
    // the tiles.
    if (!m_loaded) {
        gridCol->addStretch(1);
        gridCol->addWidget(new BusyRing(AppColors::color(AppColors::deepNavy), 28, m_grid), 0, Qt::AlignHCenter);
        gridCol->addStretch(1);
    } else {
        const QList<BanTableModel> targets = transferTargets(m_tables, m_zones, m_tableId, m_zoneFilter);
        if (targets.isEmpty()) {
            gridCol->addStretch(1);
            auto *icon = new QLabel(m_grid);
            icon->setPixmap(AppIcons::pixmap(QStringLiteral("table"), AppColors::color(AppColors::mutedGrey), 44));
            gridCol->addWidget(icon, 0, Qt::AlignHCenter);
            QLabel *empty = text(QStringLiteral("Không có bàn nào khác ở phân khu này"), 14, 500,
                                  AppColors::css(AppColors::mutedGrey), m_grid);
            empty->setObjectName(QStringLiteral("transferEmpty"));
            gridCol->addWidget(empty, 0, Qt::AlignHCenter);
            gridCol->addStretch(1);
        } else {
            auto *wrap = new QWidget(m_grid);
            auto *flow = new FlowLayout(wrap, 10, 10);
            for (const BanTableModel &t : targets) {
                // Occupied tiles stay clickable so that tapTable() can say why they are refused. A
                // tile is not both busy and chosen: tapTable() refuses occupied tables, and
                // confirm() drops the choice when its target turns out to be taken.
                const bool busy = m_sessions.contains(t.id);
                const bool chosen = t.id == m_selectedId;
                auto *tile = new QPushButton(wrap);
                tile->setObjectName(QStringLiteral("transferTile"));
                tile->setProperty("tableId", t.id);
                auto *tileCol = new QVBoxLayout(tile);
                tileCol->setContentsMargins(6, 6, 6, 6);
                tileCol->setSpacing(0);
                const QString ink = chosen ? QStringLiteral("white")
                                           : (busy ? AppColors::css(AppColors::deepNavy, 0.4) : navy);
                // A tile widens to a longer name, up to a limit past which the name wraps and the tile grows
                // taller.
                QLabel *name = text(t.name, 14, 800, ink, tile);
                name->setAlignment(Qt::AlignCenter);
                name->setWordWrap(true);
                // Applies the style's font now; without it the measurements below could use the
                // default font and cut the name.
                name->ensurePolished();
                // The 16 covers the two 6 px side margins and 4 px to spare. A name 60 px wide
                // gives 76, raised to 96; 120 gives 136; 250 gives 266, cut to 200, and wraps.
                const int tileWidth = qBound(kTransferTileWidth,
                                             name->fontMetrics().horizontalAdvance(t.name) + 16, kTransferTileMaxWidth);
                // Height is summed by hand because the tile gets a fixed size: 12 for the top and
                // bottom margins plus the name wrapped to the inner width, 188 for a 200 px tile.
                // Whatever is added to the column below must be added here too.
                int tileHeight = 12 + name->heightForWidth(tileWidth - 12);
                platform::ui::setWrittenToolTip(tile, t.name);
                if (busy) {
                    // The people icon in the tile's top-right corner, in a row of its own above the name (over the
                    // name it would hide its last letters).
                    auto *people = new QLabel(tile);
                    people->setObjectName(QStringLiteral("transferBusyIcon"));
                    people->setPixmap(AppIcons::pixmap(QStringLiteral("people"),
                                                       AppColors::color(AppColors::tables::occupied), 12));
                    people->setFixedSize(12, 12);
                    tileCol->addWidget(people, 0, Qt::AlignRight);
                    tileHeight += people->height();
                }
                tileCol->addWidget(name);
                if (busy) {
                    QLabel *guests = text(QStringLiteral("Có khách"), 11, 600,
                                           AppColors::css(AppColors::tables::occupied, 0.7), tile);
                    guests->setAlignment(Qt::AlignCenter);
                    guests->ensurePolished();
                    tileHeight += guests->sizeHint().height();
                    tileCol->addWidget(guests);
                }
                // At least 64 high. A free tile with a 20 px name needs 32 and gets 64; an
                // occupied one with a 40 px name and a 15 px guest line needs 12 + 40 + 12 + 15 =
                // 79 and gets it.
                tile->setFixedSize(tileWidth, qMax(64, tileHeight));
                // Selecting by object name keeps the border and background off the labels inside
                // the tile.
                tile->setStyleSheet(QStringLiteral("QPushButton#transferTile { background: %1; border: 1px solid %2;"
                                                   " border-radius: 12px; }")
                                        .arg(chosen ? amber
                                                    : (busy ? AppColors::css(AppColors::tables::busyTile)
                                                            : AppColors::css(AppColors::white)),
                                             chosen ? amber : AppColors::css(AppColors::tables::cardLine)));
                // Copied for the click handler, which outlives the loop's reference.
                const QString id = t.id;
                connect(tile, &QPushButton::clicked, this, [this, id] { tapTable(id); });
                flow->addWidget(tile);
            }
            gridCol->addWidget(wrap);
            gridCol->addStretch(1);
        }
    }

    const bool chosen = !m_selectedId.isEmpty();
    m_confirm->setEnabled(chosen && !m_busy);
    platform::ui::setWritten(m_confirm, chosen ? QStringLiteral("Chuyển sang ") + m_selectedName
                                               : QStringLiteral("Chọn bàn đích"));
    m_confirm->setIcon(chosen && !m_busy ? AppIcons::icon(QStringLiteral("check"), Qt::white, 20) : QIcon());
    // The colour follows the choice alone, so the button stays amber while the move runs, though
    // it is disabled then.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 12px; min-height: 50px; font-size: 15px; font-weight: 800; }")
                                 .arg(chosen ? amber : AppColors::css(AppColors::tables::transferIdle)));
}

// The flag is set first because render() reads it to enable the button and choose its icon.
void TransferTableSheet::setBusy(bool busy) {
    m_busy = busy;
    setButtonBusy(m_confirm, busy);
    m_veil->setBusy(busy);
    render();
}

// Runs the move once per press: the guard drops a press without a choice or during a running move.
// The action reports failure by throwing; returning normally counts as moved.
QCoro::Task<> TransferTableSheet::confirm() {
    if (m_selectedId.isEmpty() || m_busy) co_return;
    setBusy(true);
    QPointer<TransferTableSheet> self(this);
    // Action and target are copied into the coroutine, so they last until the move ends even if
    // the sheet is destroyed meanwhile.
    const TransferAction action = m_action;
    const QString target = m_selectedId;
    try {
        co_await action(target);
        if (self) {
            // Cleared directly and not through setBusy(), as a sheet about to close needs no
            // redraw. The back guard reads this flag.
            self->m_busy = false;
            platform::ui::closeSheet(self, std::any(true));
        }
        co_return;
    } catch (...) {
        // With the sheet gone there is nothing to unlock or to show the message over, so the error
        // is dropped.
        if (!self) co_return;
        const std::exception_ptr error = std::current_exception();
        // Unlocks before any message, so the user can choose again or retry at once.
        setBusy(false);
        if (const std::optional<QString> occupied = occupiedRefusal(error)) {
            // An empty session is enough, since tapTable() and render() ask just whether the key
            // is present.
            m_sessions.insert(target, BanSessionModel{}); // taken meanwhile: shown as occupied from now on
            m_selectedId.clear();
            m_selectedName.clear();
            // Needed a second time: the redraw in setBusy(false) came before the table was marked
            // and the choice cleared.
            render();
            warn(*occupied);
            co_return;
        }
        // Any other failure keeps the choice, so the same button can be pressed again.
        platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + refusalText(error));
    }
}

} // namespace app::ban

#include "moc_TransferTableSheet.cpp"
