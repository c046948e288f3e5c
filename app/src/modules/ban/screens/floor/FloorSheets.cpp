/*
 * Builds the sheets a floor screen opens: one that opens a table with a guest count, a zone form,
 * a table form and a table's single-action sheet. A constructor lays out its column, wires the
 * buttons to the sheet's own methods and sets the first state. The answer leaves through
 * closeSheet as a std::any, so the receiver must cast to exactly the type that was put in. The
 * forms and the options sheet change no stored data; they hand back a choice. The opening sheet
 * runs the action it was given and stays up until that succeeds. Both forms keep their choices in
 * members and redraw from them through render().
 */
#include "modules/ban/screens/floor/FloorSheets.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/ProgressRing.h"
#include "modules/ban/rules/StructureRules.h"
#include "modules/ban/screens/floor/ZoneIcons.h"
#include "modules/ban/screens/BusyVeil.h"
#include "modules/ban/screens/RefusalText.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/WrapButton.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/SheetBody.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::ban {

namespace {



// Installs the sheet's one layout, with the drag handle as its first item, so it must run before
// anything else is added. A widget takes a single layout; callers add to the returned column and
// must not set another.
QVBoxLayout *sheetColumn(QFrame *sheet, const QString &objectName) {
    sheet->setObjectName(objectName);
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(sheet), 0, Qt::AlignHCenter);
    return col;
}

// The disabled face is the same red, green and blue at alpha 110 of 255, about 43 percent, so a
// disabled button keeps its hue. Any alpha the given colour had is replaced in that state.
QString filledButtonCss(const QColor &face) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                          " min-height: 48px; font-size: 15px; font-weight: 700; }"
                          " QPushButton:disabled { background: %2; }")
        .arg(AppColors::css(face), AppColors::css(QColor(face.red(), face.green(), face.blue(), 110)));
}

QPushButton *removeButton(const QString &label, QWidget *parent) {
    auto *b = platform::ui::writtenButton(label, parent);
    // The single argument fills both %1 places, so the text and the border share one colour.
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1;"
                                    " border-radius: 12px; min-height: 48px; font-size: 15px; font-weight: 700; }")
                         .arg(AppColors::css(AppColors::tables::occupied)));
    return b;
}

// A counter: minus, the value, plus.
QHBoxLayout *counterRow(QLabel *value, std::function<void()> minus, std::function<void()> plus, QWidget *parent) {
    // The row has no parent yet: the caller must add it to a layout. The value label is passed in
    // rather than made inside, because the sheet keeps it to rewrite the number; the row itself
    // knows nothing of the count or its limits.
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new CounterButton(QStringLiteral("remove"), std::move(minus), parent));
    row->addWidget(value);
    row->addWidget(new CounterButton(QStringLiteral("add"), std::move(plus), parent));
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------------- counter button

CounterButton::CounterButton(const QString &icon, std::function<void()> onTap, QWidget *parent) : QToolButton(parent) {
    // The icon name becomes part of the object name, so the buttons of a counter row are
    // counter_remove and counter_add.
    setObjectName(QStringLiteral("counter_") + icon);
    setIcon(AppIcons::icon(icon, AppColors::color(AppColors::deepNavy), 20));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    platform::ui::setCounts(this);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(AppColors::css(AppColors::tables::softFace), AppColors::css(AppColors::tables::cardLine)));
    // The callback is copied into the connection and lives as long as the button. The test is
    // needed because calling an empty std::function throws.
    connect(this, &QToolButton::clicked, this, [onTap] { if (onTap) onTap(); });
}

// ---------------------------------------------------------------------------------------------- open table

OpenTableSheet::OpenTableSheet(const BanTableModel &table, const BanZoneModel &zone, OpenAction open, QWidget *parent)
    : QFrame(parent), m_open(std::move(open)) {
    // The table and zone are read during construction and not kept, so the sheet doesn't follow
    // later changes to them. Only the action and the count live on as members.
    QVBoxLayout *col = sheetColumn(this, QStringLiteral("openTableSheet"));
    // The zone's colour fills both the chip and the confirm button.
    const QColor color = argb(zone.colorValue);
    auto *chip = new QFrame(this);
    chip->setObjectName(QStringLiteral("openTableChip"));
    // The id selector limits the background to the chip itself. Without a selector the rule would
    // also reach the labels inside it.
    chip->setStyleSheet(QStringLiteral("#openTableChip { background: %1; border-radius: 14px; }")
                            .arg(AppColors::css(color)));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 6, 14, 6);
    auto *icon = new QLabel(chip);
    icon->setPixmap(zoneIconPixmap(zone.iconCode, Qt::white, 18));
    chipRow->addWidget(icon);
    // The zone and the table, whole: a long pair goes on over more lines in a narrow window (the chip then takes
    // the sheet's width).
    QLabel *names = text(zone.name + QStringLiteral(" · ") + table.name, 14, 700, QStringLiteral("white"), chip);
    names->setObjectName(QStringLiteral("openTableNames"));
    names->setWordWrap(true);
    chipRow->addWidget(names, 1);
    col->addWidget(chip);
    col->addWidget(text(QStringLiteral("Số khách"), 14, 600, AppColors::css(AppColors::mutedGrey), this), 0,
                   Qt::AlignHCenter);
    // The starting text must agree with m_guests, which begins at 1; after this the label is
    // rewritten only when plus() or minus() changes the count.
    m_count = text(QStringLiteral("1"), 36, 900, AppColors::css(AppColors::deepNavy), this);
    m_count->setObjectName(QStringLiteral("guestCount"));
    // The least width leaves room for a second digit, so going from 9 to 10 need not move the
    // buttons.
    m_count->setMinimumWidth(64);
    m_count->setAlignment(Qt::AlignCenter);
    auto *counter = counterRow(m_count, [this] { minus(); }, [this] { plus(); }, this);
    // One stretch before and one after the three widgets keep the counter centred at any sheet
    // width.
    counter->insertStretch(0, 1);
    counter->addStretch(1);
    col->addLayout(counter);
    // The capacity is shown for information. plus() doesn't compare the count with it, so a table
    // for 4 can be opened with 6 guests.
    col->addWidget(text(QStringLiteral("Sức chứa tiêu chuẩn: ") + QString::number(table.capacity) +
                            QStringLiteral(" người (Có thể thêm ghế)"),
                        13, 400, AppColors::css(AppColors::mutedGrey), this),
                   0, Qt::AlignHCenter);
    m_confirm = new QPushButton(QStringLiteral("Mở bàn"), this);
    m_confirm->setObjectName(QStringLiteral("openTableConfirm"));
    m_confirm->setStyleSheet(filledButtonCss(color));
    // confirm() is a coroutine and its task is dropped at once. A QCoro task starts running when
    // called and goes on without its handle, so nothing has to be stored; errors must be caught
    // inside, as no one awaits them.
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    col->addWidget(m_confirm);

    // Made after the sheet's other children, so it stacks above them; a widget added later would
    // lie over the veil.
    m_veil = new BusyVeil(QStringLiteral("Đang mở bàn..."), this);
    // The guard answers false while an opening runs. It reads m_busy at the moment it is asked, so
    // setBusy() needs no extra call for it.
    platform::ui::Navigator::setBackGuard(this, [this] { return !m_busy; });
}

// Defined in this file because turning a BusyVeil pointer into a QWidget pointer needs the full
// class, and the header only declares its name.
QWidget *OpenTableSheet::veil() const { return m_veil; }

// Has no upper limit. The count stands still while busy, so the number on screen stays the one
// confirm() sent.
void OpenTableSheet::plus() {
    if (m_busy) return;
    m_count->setText(QString::number(++m_guests));
}

// Stops at 1: with m_guests at 1 the call returns before the label is touched, so 0 guests can't
// be sent from this sheet.
void OpenTableSheet::minus() {
    if (m_busy || m_guests <= 1) return;
    m_count->setText(QString::number(--m_guests));
}

// Keeps the flag, the button and the veil in step; change the busy state only through this method.
// The flag is what stops plus(), minus() and a second confirm(), even when they are called from
// code and not from a button.
void OpenTableSheet::setBusy(bool busy) {
    m_busy = busy;
    m_confirm->setEnabled(!busy);
    setButtonBusy(m_confirm, busy);
    m_veil->setBusy(busy);
}

// Runs the opening once: marks the sheet busy, awaits the action, then closes with the session or
// shows the refusal and lets the user try again. Everything after the await must assume the sheet
// may have been destroyed in the meantime.
QCoro::Task<> OpenTableSheet::confirm() {
    if (m_busy) co_return;
    setBusy(true);
    // Turns null when the sheet is destroyed during the await; a plain this would dangle.
    QPointer<OpenTableSheet> self(this);
    // The copy lives in the coroutine's frame. If the action is itself a coroutine lambda, it
    // reads its captures from the function object, which must therefore outlive the sheet and its
    // m_open member.
    const OpenAction open = m_open;
    const int guests = m_guests;
    try {
        BanSessionModel session = co_await open(guests);
        // The sheet stays busy on success, so a further tap before it disappears can't open the
        // table a second time.
        if (self) platform::ui::closeSheet(self, std::any(session));
        co_return;
    } catch (...) {
        // Must come before any use of a member: with the sheet gone there is nothing to reset and
        // nowhere to show the message.
        if (!self) co_return;
        // Busy is cleared before the message, so the same count can be sent again at once.
        setBusy(false);
        platform::ui::SnackOptions options;
        options.background = AppColors::color(AppColors::tables::occupied);
        options.bold = true;
        // std::current_exception() is valid only inside the catch block, so the text is made right
        // where the error is caught.
        platform::ui::Snack::show(self, QStringLiteral("Lỗi mở bàn: ") + refusalText(std::current_exception()),
                                  options);
    }
}

// ---------------------------------------------------------------------------------------------- zone form

ZoneFormSheet::ZoneFormSheet(std::optional<BanZoneModel> zone, QWidget *parent)
    : QFrame(parent), m_edit(zone.has_value()), m_color(zone ? zone->colorValue : kNewZoneColor),
      m_icon(zone ? zone->iconCode : kNewZoneIcon) {
    // Whether a zone was given decides the mode for the sheet's whole life. The colour and icon
    // start from that zone or from the new-zone defaults; the zone's id isn't kept, so the caller
    // must remember which zone it is editing.
    QVBoxLayout *col = sheetColumn(this, QStringLiteral("zoneFormSheet"));
    const QString navy = AppColors::css(AppColors::deepNavy);
    col->addWidget(text(m_edit ? QStringLiteral("Sửa khu vực") : QStringLiteral("Thêm khu vực"), 18, 800, navy, this));
    m_name = new QLineEdit(zone ? zone->name : QString(), this);
    m_name->setObjectName(QStringLiteral("zoneName"));
    m_name->setPlaceholderText(QStringLiteral("Tên khu vực"));
    col->addWidget(text(QStringLiteral("Tên khu vực"), 13, 600, navy, this));
    col->addWidget(m_name);
    col->addWidget(text(QStringLiteral("Biểu tượng"), 13, 600, navy, this));
    m_icons = new QWidget(this);
    // The layout installs itself on its parent widget, which is why render() can reach it through
    // m_icons->layout() without a member.
    new FlowLayout(m_icons, 8, 8);
    col->addWidget(m_icons);
    col->addWidget(text(QStringLiteral("Màu sắc"), 13, 600, navy, this));
    m_colors = new QWidget(this);
    auto *swatches = new QHBoxLayout(m_colors);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(6);
    col->addWidget(m_colors);
    auto *buttons = new QHBoxLayout;
    // A new zone has nothing to remove, so the button exists only when editing. Stretches 1 and 2
    // then give removal about a third of the row; when adding, the confirm button has the row to
    // itself.
    if (m_edit) {
        QPushButton *del = removeButton(QStringLiteral("Xoá khu"), this);
        del->setObjectName(QStringLiteral("zoneRemove"));
        connect(del, &QPushButton::clicked, this, [this] { remove(); });
        buttons->addWidget(del, 1);
    }
    m_confirm = new QPushButton(m_edit ? QStringLiteral("Lưu") : QStringLiteral("Thêm khu vực"), this);
    m_confirm->setObjectName(QStringLiteral("zoneConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(m_confirm, 2);
    col->addLayout(buttons);
    // Must stay last: render() uses m_icons, m_colors and m_confirm, which have no value until the
    // lines above have run.
    render();
}

// The value isn't checked against the offered colours. One outside them leaves no swatch ticked
// but still colours the confirm button and is returned by submit(), so a zone with an unlisted
// colour keeps it when only its name is edited.
void ZoneFormSheet::chooseColor(qint64 value) {
    m_color = value;
    render();
}

void ZoneFormSheet::chooseIcon(int code) {
    m_icon = code;
    render();
}

// Rebuilds both rows of choices from m_color and m_icon and leaves the name field alone, so typed
// text survives. A tap on a tile or swatch leads here while that button's clicked signal is still
// being sent, so clearLayout() must not destroy the button on the spot.
void ZoneFormSheet::render() {
    const QColor chosen = argb(m_color);
    clearLayout(m_icons->layout());
    for (int code : zoneIconChoices()) {
        auto *tile = new QToolButton(m_icons);
        // The code is written in hexadecimal: 0xe88a gives the name zoneIcon_e88a.
        tile->setObjectName(QStringLiteral("zoneIcon_%1").arg(code, 0, 16));
        const bool on = code == m_icon;
        tile->setIcon(zoneIconPixmap(code, on ? chosen : AppColors::color(AppColors::deepNavy), 24));
        tile->setIconSize({24, 24});
        tile->setFixedSize(48, 48);
        // The chosen tile gets a faint tint, alpha 36 of 255 or about 14 percent, and a 2 px
        // border in place of 1 px. The fixed 48 by 48 size keeps the thicker border from moving
        // its neighbours.
        tile->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: %2px solid %3; border-radius: 12px; }")
                                .arg(on ? AppColors::css(QColor(chosen.red(), chosen.green(), chosen.blue(), 36))
                                        : AppColors::css(AppColors::white),
                                     on ? QStringLiteral("2") : QStringLiteral("1"),
                                     on ? AppColors::css(chosen) : AppColors::css(AppColors::deepNavy, 0.3)));
        // The code is captured by value, since the loop variable is gone by the time of the tap.
        connect(tile, &QToolButton::clicked, this, [this, code] { chooseIcon(code); });
        m_icons->layout()->addWidget(tile);
    }
    clearLayout(m_colors->layout());
    for (qint64 value : zoneColorChoices()) {
        auto *swatch = new QToolButton(m_colors);
        // mid(1) drops the leading "#", leaving only the digits in the object name.
        swatch->setObjectName(QStringLiteral("zoneColor_") + colorToHex(value).mid(1));
        swatch->setMinimumSize(24, 32);
        // The swatches share the row's width evenly and may shrink to 24 px. Ten of them with 6 px
        // gaps then need at least 10 × 24 + 9 × 6 = 294 px.
        swatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (value == m_color) swatch->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 16));
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                                  .arg(AppColors::css(argb(value))));
        connect(swatch, &QToolButton::clicked, this, [this, value] { chooseColor(value); });
        m_colors->layout()->addWidget(swatch);
    }
    // The confirm button wears the chosen colour, which previews it and has to be redone on each
    // change.
    m_confirm->setStyleSheet(filledButtonCss(chosen));
}

// A name of nothing but spaces counts as empty: the call returns, no message is shown and the
// sheet stays open.
void ZoneFormSheet::submit() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) return;
    platform::ui::closeSheet(this, std::any(ZoneFormResult{false, name, colorToHex(m_color), m_icon}));
}

// Only the remove flag carries meaning in this result; the receiver must test it before reading
// the blank name, colour and icon.
void ZoneFormSheet::remove() { platform::ui::closeSheet(this, std::any(ZoneFormResult{true, {}, {}, 0})); }

// ---------------------------------------------------------------------------------------------- table form

TableFormSheet::TableFormSheet(QList<BanZoneModel> zones, std::optional<QString> presetZoneId,
                               std::optional<BanTableModel> table, QWidget *parent)
    : QFrame(parent), m_zones(std::move(zones)), m_edit(table.has_value()),
      m_zoneId(table ? table->zoneId : presetZoneId.value_or(QString())), m_seats(table ? table->capacity : 4) {
    // A given table wins over the preset zone. With neither, m_zoneId stays empty and submit()
    // does nothing until a chip is chosen. Seats start at the table's capacity, or at 4 for a new
    // one.
    QVBoxLayout *col = sheetColumn(this, QStringLiteral("tableFormSheet"));
    const QString navy = AppColors::css(AppColors::deepNavy);
    col->addWidget(text(m_edit ? QStringLiteral("Sửa bàn") : QStringLiteral("Thêm bàn"), 18, 800, navy, this));
    // The form scrolls between the title and the actions where the window is too short for it (a store's many or
    // long zones take more lines of chips).
    QVBoxLayout *form = addFittingBody(col, this, 12);
    m_name = new QLineEdit(table ? table->name : QString(), this);
    m_name->setObjectName(QStringLiteral("tableName"));
    m_name->setPlaceholderText(QStringLiteral("Tên bàn (vd: Bàn 1, Bàn VIP)"));
    form->addWidget(text(QStringLiteral("Tên bàn (vd: Bàn 1, Bàn VIP)"), 13, 600, navy, this));
    form->addWidget(m_name);
    form->addWidget(text(QStringLiteral("Khu vực"), 13, 600, navy, this));
    m_zoneChips = new QWidget(this);
    new FlowLayout(m_zoneChips, 8, 8);
    form->addWidget(m_zoneChips);
    // The batch controls exist only when adding. When editing, m_preview, m_batchLabel and m_quick
    // stay null, and render() returns before it reaches them.
    if (!m_edit) {
        auto *head = new QHBoxLayout;
        head->addWidget(text(QStringLiteral("Số lượng bàn"), 13, 600, navy, this));
        QLabel *badge = text(QStringLiteral("Tiết kiệm thời gian!"), 11, 700, QStringLiteral("white"), this);
        // Appended to the label's existing style, because setting a new one would replace the old.
        badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" background: %1; border-radius: 8px; padding: 2px 8px;")
                                                       .arg(AppColors::css(AppColors::warmOrange)));
        head->addWidget(badge);
        head->addStretch(1);
        form->addLayout(head);
        m_preview = text(QString(), 12, 400, AppColors::css(AppColors::mutedGrey), this);
        m_preview->setObjectName(QStringLiteral("batchPreview"));
        m_preview->setWordWrap(true);
        // Caps the wrapped preview at 36 px so that a long one can't push the counter down the
        // form.
        m_preview->setMaximumHeight(36);
        form->addWidget(m_preview);
        m_batchLabel = text(QString(), 28, 900, navy, this);
        m_batchLabel->setAlignment(Qt::AlignCenter);
        m_batchLabel->setMinimumWidth(64);
        auto *counter = counterRow(m_batchLabel, [this] { stepBatch(-1); }, [this] { stepBatch(1); }, this);
        counter->insertStretch(0, 1);
        counter->addStretch(1);
        form->addLayout(counter);
        m_quick = new QWidget(this);
        // The quick counts go on over more lines where one is too narrow for them.
        auto *quick = new FlowLayout(m_quick, 6, 6);
        quick->setContentsMargins(0, 0, 0, 0);
        form->addWidget(m_quick);
        // Connected only when adding, since the preview is the one part that depends on the name.
        // m_seatsLabel isn't made yet at this point, so the constructor must not change the name's
        // text between this line and the creation of that label.
        connect(m_name, &QLineEdit::textChanged, this, [this] { render(); });
    }
    auto *seatsRow = new QHBoxLayout;
    seatsRow->addWidget(text(QStringLiteral("Số chỗ ngồi"), 14, 600, navy, this), 1);
    m_seatsLabel = text(QString(), 18, 800, navy, this);
    m_seatsLabel->setAlignment(Qt::AlignCenter);
    m_seatsLabel->setMinimumWidth(36);
    seatsRow->addLayout(counterRow(m_seatsLabel, [this] { stepSeats(-1); }, [this] { stepSeats(1); }, this));
    form->addLayout(seatsRow);
    auto *buttons = new QHBoxLayout;
    if (m_edit) {
        QPushButton *del = removeButton(QStringLiteral("Xoá bàn"), this);
        del->setObjectName(QStringLiteral("tableRemove"));
        connect(del, &QPushButton::clicked, this, [this] { remove(); });
        buttons->addWidget(del, 1);
    }
    auto *confirm = new QPushButton(m_edit ? QStringLiteral("Lưu") : QStringLiteral("Thêm bàn"), this);
    confirm->setObjectName(QStringLiteral("tableConfirm"));
    confirm->setStyleSheet(filledButtonCss(AppColors::color(AppColors::deepNavy)));
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(confirm, 2);
    // Added to the outer column and not to the form, so that the actions stay in view while the
    // fields scroll.
    col->addLayout(buttons);
    // Fills in the chips and the labels that were created empty, so it must follow the creation of
    // all of them.
    render();
}

void TableFormSheet::chooseZone(const QString &zoneId) {
    // Stored before the redraw: the reference may point at the string held by the pressed chip's
    // own click handler, and render() clears that chip away.
    m_zoneId = zoneId;
    render();
}

// Raises anything below 1 to 1 and sets no upper limit. The stepper and the quick counts both come
// through this method, so the limit has one home.
void TableFormSheet::setBatchCount(int count) {
    m_batch = qMax(1, count);
    render();
}

// At a count of 1, a step of -1 asks for 0 and setBatchCount() turns it back into 1.
void TableFormSheet::stepBatch(int delta) { setBatchCount(m_batch + delta); }

// Keeps at least one seat: from 2, steps of -1 give 1 and then 1 again.
void TableFormSheet::stepSeats(int delta) {
    m_seats = qMax(1, m_seats + delta);
    render();
}

// Worked out on each call from the raw text of the name field and the current count, so it can't
// lag behind either.
QString TableFormSheet::preview() const { return batchPreview(m_name->text(), m_batch); }

// Redraws everything that depends on the zone, the seats, the batch and the name. The name field
// is only read, so typing, which leads here when adding, keeps its cursor.
void TableFormSheet::render() {
    clearLayout(m_zoneChips->layout());
    for (const BanZoneModel &zone : m_zones) {
        const QColor color = argb(zone.colorValue);
        const bool on = zone.id == m_zoneId;
        // A long zone name wraps between words in a row narrower than it.
        auto *chip = new WrapButton(zone.name,
                                    QStringLiteral("color: %1; font-weight: 600;")
                                        .arg(on ? QStringLiteral("white") : AppColors::css(color)),
                                    m_zoneChips);
        chip->setObjectName(QStringLiteral("zoneChip_") + zone.id);
        chip->setLeadingIcon(zoneIconPixmap(zone.iconCode, on ? QColor(Qt::white) : color, 18));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }")
                                .arg(on ? AppColors::css(color)
                                        : AppColors::css(QColor(color.red(), color.green(), color.blue(), 30))));
        // The handler gets its own copy of the id, so it doesn't depend on the list element the
        // loop refers to.
        const QString id = zone.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseZone(id); });
        m_zoneChips->layout()->addWidget(chip);
    }
    m_seatsLabel->setText(QString::number(m_seats));
    // Needed for safety as well as speed: the widgets below are null when editing.
    if (m_edit) return;
    m_preview->setText(preview());
    QFont f = m_preview->font();
    // Italic marks a preview that stands for several tables; a count of 1 is shown upright.
    f.setItalic(m_batch > 1);
    m_preview->setFont(f);
    m_batchLabel->setText(QString::number(m_batch) + QStringLiteral("\nbàn"));
    clearLayout(m_quick->layout());
    // A count reached with the stepper that isn't among the choices leaves every quick button
    // unlit.
    for (int choice : batchChoices()) {
        auto *b = new QPushButton(QString::number(choice), m_quick);
        b->setObjectName(QStringLiteral("batch_%1").arg(choice));
        const bool on = choice == m_batch;
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 8px; min-height: 32px; font-weight: 700; }")
                             .arg(on ? AppColors::css(AppColors::deepNavy) : AppColors::css(AppColors::white),
                                  on ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy),
                                  AppColors::css(AppColors::deepNavy, 0.3)));
        connect(b, &QPushButton::clicked, this, [this, choice] { setBatchCount(choice); });
        m_quick->layout()->addWidget(b);
    }
}

void TableFormSheet::submit() {
    // A zone is the one thing that must be chosen. The name needs no such check, because
    // tableBaseName() supplies one when the field is empty.
    if (m_zoneId.isEmpty()) return;
    platform::ui::closeSheet(this,
                             std::any(TableFormResult{false, tableBaseName(m_name->text()), m_zoneId, m_seats, m_batch}));
}

// As in the zone form, the remove flag must be read first: the zeros for seats and batch are
// fillers below the form's own minimum of 1.
void TableFormSheet::remove() { platform::ui::closeSheet(this, std::any(TableFormResult{true, {}, {}, 0, 0})); }

// ---------------------------------------------------------------------------------------------- options

TableOptionsSheet::TableOptionsSheet(const BanTableModel &table, bool hasSession, QWidget *parent) : QFrame(parent) {
    // Whether the table has a session is settled once, at construction, and picks the row's text
    // and icon.
    QVBoxLayout *col = sheetColumn(this, QStringLiteral("tableOptionsSheet"));
    col->addWidget(text(table.name, 18, 800, AppColors::css(AppColors::deepNavy), this));
    m_row = new QPushButton(hasSession ? QStringLiteral("Chuyển bàn") : QStringLiteral("Sửa thông tin bàn"), this);
    m_row->setObjectName(QStringLiteral("tableOptionRow"));
    m_row->setIcon(AppIcons::icon(hasSession ? QStringLiteral("refresh") : QStringLiteral("edit"),
                                  AppColors::color(AppColors::deepNavy), 20));
    m_row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                        " text-align: left; min-height: 48px; font-size: 15px; font-weight: 600; }")
                             .arg(AppColors::css(AppColors::deepNavy)));
    // The answer is true for either action, so the caller must know from its own session state
    // whether it means moving the guests or editing the table.
    connect(m_row, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this, std::any(true)); });
    col->addWidget(m_row);
}

} // namespace app::ban

#include "moc_FloorSheets.cpp"
