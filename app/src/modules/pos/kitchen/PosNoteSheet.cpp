/*
 * Builds the bottom sheet in which a note is typed for one cart line or for the whole order, and
 * writes the result to the cart. The static openers create the sheet with a save callback already
 * bound to the line's id or to the order, so the sheet itself only hands over a text. Saving
 * passes the trimmed field and clearing passes an empty string; both then close the sheet. The
 * cart reaches these sheets through the CartNoteSheets hooks, so install() has to run before a tap
 * there can open one.
 */
#include "modules/pos/kitchen/PosNoteSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/screens/CartPanel.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/SidewaysScroll.h"
#include "platform/ui/WrittenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace app::pos {

using AppColors::css;
using platform::state::ProviderContainer;

namespace {

// A single row of chips that scrolls sideways: as tall as its chips, and the scroll bar when the row is wider
// than the sheet.
class ChipRow : public QScrollArea {
public:
    explicit ChipRow(QWidget *parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("quickNotes"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        platform::ui::SidewaysScroll::install(this);
    }

protected:
    // The base class takes the event first, so fit() measures a scroll area that has already
    // handled it. A resize can change whether the chips overflow, a layout request follows a
    // change in their size, and the show event covers the first display.
    bool event(QEvent *event) override {
        const bool handled = QScrollArea::event(event);
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            fit();
        return handled;
    }

private:
    // Sets the height from the chips: if they want 500 x 34 in a row 360 wide, the height is 34
    // plus the scroll bar; at 300 wide it is just 34. The new height causes another resize, which
    // settles at once because the result depends on the row's width and the chips, not on its
    // height.
    void fit() {
        // Events can arrive before setWidget() has given the row its strip.
        if (!widget()) return;
        // The chips keep the width of their texts (the theme's small minimum would let the row squeeze them).
        const QSize chips = widget()->sizeHint();
        widget()->setMinimumWidth(chips.width());
        const bool bar = chips.width() > width();
        setFixedHeight(chips.height() + (bar ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

} // namespace

// Built on the first call and shared from then on. Each text serves as the chip's label, as what a
// tap appends and as the key by which chip() finds the button, so changing one here changes all
// three.
const QStringList &PosNoteSheet::quickNotes() {
    static const QStringList notes{QStringLiteral("Không hành"), QStringLiteral("Ít đường"), QStringLiteral("Ít đá"),
                                   QStringLiteral("Không đá"),   QStringLiteral("Thêm sauce"), QStringLiteral("Chín kỹ"),
                                   QStringLiteral("Không cay"),  QStringLiteral("Thêm phần")};
    return notes;
}

// forItem picks the title, the chips, the placeholder and the field's height. The opening note
// decides whether the clear button is made: for an empty one m_clear stays null, so a user of
// clearButton() must expect nullptr.
PosNoteSheet::PosNoteSheet(bool forItem, QString subtitle, QString note, Save save, QWidget *parent)
    : QFrame(parent), m_save(std::move(save)) {
    setObjectName(QStringLiteral("posNoteSheet"));
    setStyleSheet(QStringLiteral("#posNoteSheet { background: %1; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }")
                      .arg(css(AppColors::white)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(forItem ? QStringLiteral("📝 Ghi chú món") : QStringLiteral("🧾 Ghi chú đơn hàng"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    titles->addWidget(title);
    titles->addWidget(new QLabel(subtitle, this));
    head->addLayout(titles, 1);
    if (!note.isEmpty()) {
        m_clear = new QPushButton(QStringLiteral("Xóa"), this);
        AppTheme::setRole(m_clear, AppTheme::Role::TextButton);
        m_clear->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppColors::red)));
        connect(m_clear, &QPushButton::clicked, this, [this] {
            // Sends an empty text whatever the field holds by now, so edits made since opening are
            // dropped. The callback runs before the sheet closes, while its members surely exist.
            if (m_save) m_save(QString());
            platform::ui::closeSheet(this);
        });
        head->addWidget(m_clear);
    }
    column->addLayout(head);
    if (forItem) {
        auto *scroll = new ChipRow(this);
        auto *strip = new QWidget(scroll);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        for (const QString &text : quickNotes()) {
            auto *chip = platform::ui::writtenButton(text, strip);
            chip->setObjectName(QStringLiteral("quickNote"));
            connect(chip, &QPushButton::clicked, this, [this, text] { appendChip(text); });
            row->addWidget(chip);
        }
        // Takes the spare width when the chips are narrower than the sheet, so they stay together
        // at the left.
        row->addStretch(1);
        scroll->setWidget(strip);
        column->addWidget(scroll);
    }
    m_field = new QPlainTextEdit(note, this);
    m_field->setPlaceholderText(forItem ? QStringLiteral("Vd: không hành, thêm sauce...")
                                        : QStringLiteral("Vd: khách dị ứng hành, giao trước 12h..."));
    // Two text lines for an item, three for an order, plus 16 pixels for the frame and margins:
    // with a line spacing of 18 that is 52 or 70.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * (forItem ? 2 : 3) + 16);
    column->addWidget(m_field);
    m_saveButton = new QPushButton(QStringLiteral("Lưu ghi chú"), this);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { min-height: 44px; background: %1; color: %2;"
                                               " border-radius: 12px; font-weight: bold; }")
                                    .arg(css(AppColors::warmOrange), css(AppColors::white)));
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // A field holding only spaces is trimmed to an empty text and so saved like a cleared
        // note.
        if (m_save) m_save(m_field->toPlainText().trimmed());
        platform::ui::closeSheet(this);
    });
    column->addWidget(m_saveButton);
}

// With "Ít đá" in the field, a tap on "Không cay" gives "Ít đá, Không cay". Repeats are not
// filtered: a second tap adds the text again.
void PosNoteSheet::appendChip(const QString &text) {
    const QString current = m_field->toPlainText();
    m_field->setPlainText(current.isEmpty() ? text : current + QStringLiteral(", ") + text);
    // setPlainText() puts the cursor back at the start; typing should go on after the appended
    // text.
    m_field->moveCursor(QTextCursor::End);
}

QPushButton *PosNoteSheet::chip(const QString &text) const {
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("quickNote")))
        if (b->text() == text) return b;
    return nullptr;
}

namespace {
void showSheet(QWidget *context, PosNoteSheet *created) {
    // The sheet may already be deleted when showBottomSheet() returns; the QPointer is then null
    // and the focus step is skipped.
    QPointer<PosNoteSheet> sheet(created);
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    platform::ui::showBottomSheet(context, created, options);
    if (sheet) sheet->field()->setFocus();
}
} // namespace

void PosNoteSheet::openForLine(QWidget *context, const QString &lineId, const QString &productName,
                               std::optional<QString> note) {
    // The id is captured by value because the callback outlives this call and its reference
    // parameters. A missing note becomes an empty text, which also leaves out the clear button.
    showSheet(context, new PosNoteSheet(true, productName, note.value_or(QString()), [lineId](QString text) {
             ProviderContainer::instance().notifier(cartProvider).setItemNote(lineId, text);
         }));
}

void PosNoteSheet::openForOrder(QWidget *context, std::optional<QString> note) {
    showSheet(context, new PosNoteSheet(false, QStringLiteral("Áp dụng cho toàn bộ đơn"), note.value_or(QString()),
                                   [](QString text) {
                                       ProviderContainer::instance().notifier(cartProvider).setOrderNote(text);
                                   }));
}

void PosNoteSheet::install() {
    CartNoteSheets::itemNote = [](QWidget *context, CartLine line) {
        openForLine(context, line.lineId, line.productName, line.note);
    };
    CartNoteSheets::orderNote = [](QWidget *context, std::optional<QString> note) { openForOrder(context, note); };
}

} // namespace app::pos

#include "moc_PosNoteSheet.cpp"
