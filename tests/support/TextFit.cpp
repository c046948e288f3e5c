#include "support/TextFit.h"

#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/FieldError.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/PaintedText.h"
#include "platform/ui/Banner.h"
#include "platform/ui/SidewaysScroll.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScroller>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace testsupport {

namespace {

constexpr int kSlack = 1;       // rounding of fractional font advances
constexpr int kButtonSlack = 3; // a button's text may take a little of its padding

QString shortClass(const QObject *o) {
    QString name = QString::fromLatin1(o->metaObject()->className());
    const int cut = name.lastIndexOf(QStringLiteral("::"));
    return cut >= 0 ? name.mid(cut + 2) : name;
}

QString plain(const QString &text, Qt::TextFormat format) {
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

bool isScrollViewport(const QWidget *w) {
    auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// Marked as a text that may shorten (a note, an address, a long description).
bool elidesOnPurpose(const QWidget *w) { return w->property("elides").toBool(); }

// Something a person works: its place matters, not only its text.
bool isControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTabBar *>(w);
}

QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// The scroll area whose page holds `w` (the nearest), up to `root`; `down`: only one that scrolls down (a list, not
// a row of chips that scrolls sideways).
QScrollArea *listOf(const QWidget *w, const QWidget *root, bool down = false) {
    for (QWidget *a = w->parentWidget(); a && a != root; a = a->parentWidget())
        if (isScrollViewport(a)) {
            auto *area = qobject_cast<QScrollArea *>(a->parentWidget());
            if (area && (!down || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)) return area;
        }
    return nullptr;
}

// The layout of `layout` or one of its nested layouts holds `w`.
bool holds(const QLayout *layout, const QWidget *w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (holds(item->layout(), w)) return true;
    }
    return false;
}

bool laidOut(const QWidget *w) { return !w->isWindow() && w->parentWidget() && holds(w->parentWidget()->layout(), w); }

// The smallest size a layout gives `w` (the rule of Qt's layouts: the minimum size hint where the policy may
// shrink, the size hint where it may not, nothing where it is ignored; an explicit minimum wins).
QSize layoutMinimum(const QWidget *w) {
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint();
    const QSize minHint = w->minimumSizeHint();
    QSize s(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                       : qMax(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                      : qMax(hint.height(), minHint.height()));
    s = s.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0) s.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0) s.setHeight(w->minimumHeight());
    return s.expandedTo(QSize(0, 0));
}

// QTabBar::tabSizeHint is protected: reached through a member pointer named by a subclass.
struct TabBarAccess : QTabBar {
    static QSize (QTabBar::*tabHint())(int) const { return &TabBarAccess::tabSizeHint; }
};


QString textOf(const QWidget *w) {
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) return b->text();
    if (auto *c = qobject_cast<const QComboBox *>(w)) return c->currentText();
    if (auto *e = qobject_cast<const QLineEdit *>(w)) return e->text().isEmpty() ? e->placeholderText() : e->text();
    return QString();
}

// What a text reads as where "&" marks a shortcut (buttons, tabs, check boxes, group boxes): "&&" is one "&", a
// lone "&" shows nothing (it underlines the next letter).
using platform::ui::readAs;

bool holdsShortcutMark(const QString &label) {
    QString rest = label;
    rest.remove(QStringLiteral("&&"));
    return rest.contains(QLatin1Char('&'));
}

// The ways a data text reads when a widget changes it, other than as written.
QStringList rewritingsOf(const QString &text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QStringList out{readAs(text), doubled, text.toHtmlEscaped(),
                    QTextDocumentFragment::fromHtml(text).toPlainText()};
    out.removeAll(text);
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// A data text, the ways a widget may change it, and for a text with markers ("%1", "%2") between its words the
// pattern of its reading where a chain of arg() calls replaced them: its other parts in place, anything where a
// marker was.
struct DataText {
    QString text;
    QStringList rewritings;
    QStringList markers;
    QRegularExpression markersReplaced;

    explicit DataText(const QString &t) : text(t), rewritings(rewritingsOf(t)) {
        static const QRegularExpression marker(QStringLiteral("%\\d{1,2}"));
        QStringList pieces;
        qsizetype from = 0;
        for (auto it = marker.globalMatch(t); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            pieces << t.mid(from, m.capturedStart() - from);
            markers << m.captured();
            from = m.capturedEnd();
        }
        pieces << t.mid(from);
        if (markers.isEmpty() || pieces.first().trimmed().isEmpty() || pieces.last().trimmed().isEmpty()) {
            markers.clear();
            return;
        }
        QString pattern = QRegularExpression::escape(pieces.first());
        for (qsizetype i = 1; i < pieces.size(); ++i)
            pattern += QStringLiteral("(.*?)") + QRegularExpression::escape(pieces[i]);
        markersReplaced.setPattern(pattern);
    }

    // How `reads` shows this text otherwise than written, or nothing.
    QString rewrittenIn(const QString &reads) const {
        if (reads.contains(text)) return {};
        for (const QString &other : rewritings)
            if (reads.contains(other)) return other;
        if (markers.isEmpty()) return {};
        const QRegularExpressionMatch m = markersReplaced.match(reads);
        if (!m.hasMatch()) return {};
        for (qsizetype i = 0; i < markers.size(); ++i)
            if (m.captured(int(i) + 1) != markers[i]) return m.captured();
        return {};
    }
};

QList<DataText> &dataTextList() {
    static QList<DataText> texts;
    return texts;
}

class Scanner {
public:
    explicit Scanner(QWidget *root, bool everyChoice = false) : m_root(root), m_everyChoice(everyChoice) {}

    std::optional<FitProblem> overflow(QWidget *page, QSize room) {
        const QSize min = layoutMinimum(page);
        QStringList causes;
        if (min.width() > room.width() + kSlack) causes << minimumCause(page, true);
        if (min.height() > room.height() + kSlack) causes << minimumCause(page, false);
        if (causes.isEmpty()) return std::nullopt;
        causes.removeAll(QString());
        add(FitProblem::Overflows, page, QString(), min, room, causes.join(QStringLiteral(", ")));
        return m_problems.takeLast();
    }

    QList<FitProblem> run() {
        QList<QWidget *> all{m_root};
        all += m_root->findChildren<QWidget *>();
        // What the widgets paint themselves: recorded while the root is drawn once.
        app::PaintedText::setRecording(true);
        app::PaintedText::clear();
        (void)m_root->grab();
        for (QWidget *w : all)
            if (shown(w)) {
                checkPainted(w);
                checkPaintedWords(w);
                keepPaintedBoxes(w);
            }
        for (QWidget *w : all)
            if (shown(w)) checkWritten(w);
        app::PaintedText::setRecording(false);
        QList<QAbstractButton *> floating;
        for (QWidget *w : all)
            if (auto *b = qobject_cast<QAbstractButton *>(w); b && shown(b) && app::FloatingActionDock::of(b))
                floating << b;
        QSet<const QWidget *> placed;
        for (QWidget *w : all) {
            if (!shown(w) || !isControl(w)) continue;
            checkInWindow(w, placed);
            for (QAbstractButton *f : floating) checkCovered(w, f);
        }
        for (QWidget *w : all)
            if (auto *area = qobject_cast<QScrollArea *>(w);
                area && shown(area) && area->objectName() == QStringLiteral("dialogScroll"))
                checkDialogScroll(area);
        for (QWidget *w : all) {
            if (!shown(w)) continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                checkLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                checkButton(button);
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                checkCombo(combo);
            else if (auto *bar = qobject_cast<QTabBar *>(w))
                checkTabs(bar);
            else if (auto *area = qobject_cast<QScrollArea *>(w))
                checkScrollArea(area);
        }
        for (QWidget *w : all)
            if (w != m_root && shown(w)) checkSqueeze(w);
        for (QWidget *w : all)
            if (w->layout() && shown(w)) checkOverlaps(w);
        checkCoveredTexts(all);
        return m_problems;
    }

private:
    // Visible in the root's window, and not inside a container folded to nothing (an animated collapse, say).
    bool shown(const QWidget *w) const {
        if (!w->isVisible() || (w != m_root && w->window() != m_root->window())) return false;
        for (const QWidget *a = w->parentWidget(); a && a != m_root; a = a->parentWidget())
            if (a->width() <= 0 || a->height() <= 0) return false;
        return true;
    }

    void add(FitProblem::Kind kind, QWidget *w, const QString &text, QSize need, QSize box, const QString &detail = {},
             const QString &suffix = {}) {
        FitProblem p;
        p.kind = kind;
        p.widget = w;
        p.path = widgetPath(w, m_root) + suffix;
        p.text = text;
        p.need = need;
        p.box = box;
        p.detail = detail;
        m_problems.append(p);
    }

    // A text widget's own size against its text, then whether its parents show all of it.
    void checkText(QWidget *w, const QString &text, QSize need, QSize box, bool elides, int slack = kSlack) {
        if (!elides && need.width() > box.width() + slack) add(FitProblem::Wider, w, text, need, box);
        if (need.height() > box.height() + kSlack) add(FitProblem::Taller, w, text, need, box);
        checkClipped(w, text);
    }

    // Text a widget painted through `app::PaintedText`: shortened or clipped only where it may be.
    void checkPainted(QWidget *w) {
        const bool marked = elidesOnPurpose(w);
        for (const app::PaintedText::Record &r : app::PaintedText::records(w)) {
            if (r.mayShorten || marked) continue;
            const QSize need = r.drawnBox.size().toSize();
            const QString where = QStringLiteral(" (painted in %1×%2 at %3,%4)")
                                      .arg(qRound(r.box.width()))
                                      .arg(qRound(r.box.height()))
                                      .arg(qRound(r.box.x()))
                                      .arg(qRound(r.box.y()));
            if (r.shortened)
                add(FitProblem::Shortened, w, r.wanted, need, r.box.size().toSize(),
                    QStringLiteral("as \"%1\"").arg(r.drawn), where);
            else if (r.clipped)
                add(FitProblem::Clipped, w, r.wanted, need, r.box.size().toSize(),
                    QStringLiteral("its box or the widget (painted)"), where);
            else if (const QWidget *by = paintedCutBy(w, r.drawnBox.toAlignedRect()))
                add(FitProblem::Clipped, w, r.wanted, need, r.box.size().toSize(),
                    widgetPath(by, m_root) + QStringLiteral(" (painted)"), where);
        }
    }

    // A widget's texts read as written: no shortcut mark where "&" makes one, and every data text it shows whole as
    // it is in the data.
    void checkWritten(QWidget *w) {
        struct Text {
            QString set, reads, where;
            bool shortcuts;
        };
        QList<Text> texts;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts.append({b->text(), readAs(b->text()), {}, true});
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts.append({g->title(), readAs(g->title()), {}, true});
        else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    texts.append({bar->tabText(i), readAs(bar->tabText(i)),
                                  QStringLiteral(" tab %1").arg(i), true});
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            const bool shortcuts = label->buddy() && plain(label->text(), label->textFormat()) == label->text();
            const QString reads = plain(label->text(), label->textFormat());
            texts.append({label->text(), shortcuts ? readAs(reads) : reads, {}, shortcuts});
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            texts.append({combo->currentText(), combo->currentText(), {}, false});
        }
        for (const app::PaintedText::Record &r : app::PaintedText::records(w))
            texts.append({r.wanted, r.drawn, QStringLiteral(" (painted)"), false});
        // A tool tip reads as Qt shows it: as markup where its text looks like some.
        if (const QString tip = w->toolTip(); !tip.isEmpty())
            texts.append({tip, platform::ui::readToolTip(tip), QStringLiteral(" (tool tip)"), false});
        for (const Text &t : texts) {
            if (t.set.isEmpty()) continue;
            if (t.shortcuts && holdsShortcutMark(t.set))
                add(FitProblem::Rewritten, w, t.set, {}, {},
                    QStringLiteral("with a shortcut mark: it reads \"%1\"").arg(t.reads), t.where);
            for (const DataText &data : dataTextList())
                if (const QString other = data.rewrittenIn(t.reads); !other.isEmpty())
                    add(FitProblem::Rewritten, w, t.set, {}, {},
                        QStringLiteral("\"%1\" as \"%2\"").arg(data.text, other), t.where);
        }
    }

    // The ancestor that cuts `box` (in w's coordinates) of what `w` painted, up to the root: a list's view cuts
    // sideways only (what lies below it scrolls into view), a row that scrolls sideways not at all.
    const QWidget *paintedCutBy(const QWidget *w, QRect box) const {
        const QWidget *child = w;
        for (const QWidget *a = w->parentWidget(); a && child != m_root && !child->isWindow();
             child = a, a = a->parentWidget()) {
            box.translate(child->pos());
            const QRect inside = a->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (isScrollViewport(a)) {
                const auto *area = qobject_cast<const QAbstractScrollArea *>(a->parentWidget());
                const bool sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                if (!sideways && (box.left() < inside.left() || box.right() > inside.right())) return a;
                return nullptr;
            }
            if (!inside.contains(box)) return a;
            if (a == m_root) return nullptr;
        }
        return nullptr;
    }

    // A control lies inside its window, or inside a list that scrolls it there.
    void checkInWindow(QWidget *w, QSet<const QWidget *> &placed) {
        // What must lie in the window: the outermost list that scrolls the control into view, else the control.
        const QWidget *target = w;
        while (QScrollArea *area = listOf(target, w->window())) target = area;
        if (placed.contains(target)) return;
        placed.insert(target);
        const QRect r = inWindow(target);
        const QRect win = w->window()->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        if (!win.contains(r))
            add(FitProblem::Outside, w, textOf(w), r.size(), (r & w->window()->rect()).size(),
                target == w ? QString() : QStringLiteral("(its list %1)").arg(widgetPath(target, m_root)));
    }

    // A floating button over a control: the control's list must be able to scroll it out from under the button.
    void checkCovered(QWidget *w, QAbstractButton *floatingButton) {
        if (w == floatingButton || w->isAncestorOf(floatingButton) || floatingButton->isAncestorOf(w)) return;
        const QRect f = inWindow(floatingButton), c = inWindow(w);
        const QRect both = f & c;
        if (both.width() <= kSlack || both.height() <= kSlack) return;
        // Only where the button is on top (not under a sheet over both).
        QWidget *top = w->window()->childAt(both.center());
        if (!top || !(top == floatingButton || floatingButton->isAncestorOf(top))) return;
        if (listScrollsOut(w, floatingButton, f)) return;
        add(FitProblem::Covered, w, textOf(w), both.size(), c.size(), widgetPath(floatingButton, m_root));
    }

    // `w` lies in a list (outside `over`, which covers `f` of the window) that can scroll it out from under `f`.
    static bool listScrollsOut(const QWidget *w, const QWidget *over, QRect f) {
        QScrollArea *area = listOf(w, w->window(), true);
        if (!area || area->isAncestorOf(over)) return false;
        const QWidget *page = area->widget();
        const int c0 = w->mapTo(page, QPoint(0, 0)).y(), c1 = c0 + w->height();
        const int view = area->viewport()->height();
        const int most = qMax(0, page->height() - view);
        const int viewTop = area->viewport()->mapTo(w->window(), QPoint(0, 0)).y();
        const int f0 = f.top() - viewTop, f1 = f.bottom() + 1 - viewTop;
        // Scrolled by s, the control lies at [c0 - s, c1 - s]: above the button, or below it, inside the view.
        const auto free = [&](int lo, int hi) { return qMax(lo, 0) <= qMin(hi, most); };
        return free(qMax(c1 - f0, c1 - view), c0) || free(c1 - view, qMin(c0 - f1, c0));
    }

    // A dialog fits a window of 1024×768 or more without scrolling.
    void checkDialogScroll(QScrollArea *area) {
        const QWidget *win = area->window();
        if (win->width() < 1024 || win->height() < 768 || !area->widget()) return;
        const int need = area->widget()->height(), view = area->viewport()->height();
        if (need > view + kSlack || area->verticalScrollBar()->isVisible())
            add(FitProblem::Scrolls, area, QString(), QSize(area->width(), need), area->viewport()->size(),
                QStringLiteral("in a %1×%2 window").arg(win->width()).arg(win->height()));
    }

    void checkLabel(QLabel *label) {
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->movie()) return;
        const QString text = plain(label->text(), label->textFormat());
        if (text.trimmed().isEmpty()) return;
        // A label that paints itself cut (an `ElidedLabel`) says so through what it painted.
        const bool elides = elidesOnPurpose(label) || qobject_cast<app::ElidedLabel *>(label);
        // A text shortened before it was set ("…" at its end) is cut as much as one the label cuts; a progress
        // text ("Đang tải…") is whole.
        if (!elides && text.size() > 1 && text.endsWith(QChar(0x2026)) && !text.startsWith(QStringLiteral("Đang ")))
            add(FitProblem::Shortened, label, text, label->sizeHint(), label->size(),
                QStringLiteral("ends with \"…\" in an unmarked label"));
        if (label->wordWrap() && !elides && brokenInsideAWord(label, text)) {
            // Wrapped inside a word: its lines break only between words.
        } else if (label->wordWrap()) {
            // Wrapped: its longest word must fit the width, its lines the height.
            const QSize need(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
            checkText(label, text, need, label->size(), elides);
        } else {
            QSize need = label->sizeHint();
            if (elides) need.setHeight(label->minimumSizeHint().height());
            checkText(label, text, need, label->size(), elides);
        }
    }

    void checkButton(QAbstractButton *button) {
        const QString text = button->text();
        if (text.trimmed().isEmpty() || button->property("busy").toBool()) return;
        const QFontMetrics fm = button->fontMetrics();
        const QSize textSize = fm.size(Qt::TextShowMnemonic, text);
        const bool hasIcon = !button->icon().isNull();
        const QSize icon = hasIcon ? button->iconSize() : QSize();
        const bool elides = elidesOnPurpose(button);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect box = button->rect();
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
            if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
            box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        } else if (qobject_cast<QCheckBox *>(button)) {
            box = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        } else if (qobject_cast<QRadioButton *>(button)) {
            box = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        }
        QSize need = textSize;
        auto *tool = qobject_cast<QToolButton *>(button);
        if (hasIcon && (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon))
            need = QSize(textSize.width() + icon.width() + 4, qMax(textSize.height(), icon.height()));
        else if (hasIcon && tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            need = QSize(qMax(textSize.width(), icon.width()), textSize.height() + icon.height());
        else if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        // A label may run into the padding; it is cut where it leaves the button (or its contents box sideways).
        checkText(button, text, need, QSize(box.width(), button->height()), elides, kButtonSlack);
    }

    void checkCombo(QComboBox *combo) {
        if (combo->isEditable() || combo->currentText().trimmed().isEmpty()) return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        QSize need = combo->fontMetrics().size(Qt::TextSingleLine, combo->currentText());
        if (!option.currentIcon.isNull()) need.rwidth() += option.iconSize.width() + 4;
        checkText(combo, combo->currentText(), need, QSize(field.width(), combo->height()), elidesOnPurpose(combo));
    }

    void checkTabs(QTabBar *bar) {
        const QFontMetrics fm = bar->fontMetrics();
        const bool elides = elidesOnPurpose(bar); // a tab keeps its label, whatever the bar's elide mode
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            const QRect tab = bar->tabRect(i);
            if (!tab.intersects(bar->rect())) continue; // scrolled away
            const QString text = bar->tabText(i);
            if (text.trimmed().isEmpty()) continue;
            // What the bar itself asks for this tab (its text in the tabs' own font and padding), and at least the
            // text in the bar's font (a style sheet may fix a tab's width).
            const QSize textSize = fm.size(Qt::TextShowMnemonic, text);
            const QSize need = (bar->*TabBarAccess::tabHint())(i).expandedTo(textSize);
            const QString where = QStringLiteral(" tab %1").arg(i);
            if (!elides && need.width() > tab.width() + kButtonSlack)
                add(FitProblem::Wider, bar, text, need, tab.size(), {}, where);
            if (textSize.height() > tab.height() + kSlack)
                add(FitProblem::Taller, bar, text, textSize, tab.size(), {}, where);
            if (!bar->usesScrollButtons() && !bar->rect().contains(tab))
                add(FitProblem::Clipped, bar, text, tab.size(), (tab & bar->rect()).size(), widgetPath(bar, m_root),
                    where);
        }
        checkClipped(bar, QString());
    }

    // A list (a scroll area that scrolls down) holds its content's width: its cards are never wider than the list,
    // unless it says it scrolls sideways (a wide table). So does a row without a sideways bar, unless it is dragged.
    // (A row of chips scrolls sideways; a wheel still scrolls an area whose bar going down is hidden.)
    void checkScrollArea(QScrollArea *area) {
        QWidget *content = area->widget();
        if (!content || !content->isVisible()) return;
        const QSize view = area->viewport()->size();
        // A row that scrolls sideways shows its content's whole height: nothing scrolls it down (a bar under the
        // chips takes its height from the view, not from the chips).
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && content->height() > view.height() + kSlack)
            add(FitProblem::Clipped, content, QString(), QSize(view.width(), content->height()), view,
                widgetPath(area, m_root) + QStringLiteral(", a row that scrolls sideways; ") +
                    minimumCause(content, false));
        if (content->width() <= view.width() + kSlack) return;
        // A row that scrolls sideways (nothing scrolls it down) shows its bar and takes a plain wheel and a drag.
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && !platform::ui::SidewaysScroll::of(area))
            add(FitProblem::Scrolls, content, QString(), QSize(content->width(), view.height()), view,
                widgetPath(area, m_root) +
                    QStringLiteral(", a row that scrolls sideways without its bar, wheel and drag (SidewaysScroll)"));
        if (m_everyChoice && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            !area->property("scrollsSideways").toBool())
            add(FitProblem::Clipped, content, QString(), QSize(content->width(), view.height()), view,
                widgetPath(area, m_root) + QStringLiteral(", a row of choices that hides some of them; ") +
                    minimumCause(content, true));
        const bool list =
            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !area->property("scrollsSideways").toBool();
        const bool noBar =
            area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && !QScroller::hasScroller(area->viewport());
        if (!list && !noBar) return;
        add(FitProblem::Clipped, content, QString(), QSize(content->width(), view.height()), view,
            widgetPath(area, m_root) + QStringLiteral(", which must hold it; ") + minimumCause(content, true));
    }

    // The part of `w` its ancestors show, up to the first scrolling viewport (what lies beyond it scrolls into
    // view) or the root.
    void checkClipped(QWidget *w, const QString &text) {
        QRect r = w->rect();
        const QWidget *child = w;
        for (QWidget *a = w->parentWidget(); a && child != m_root && !child->isWindow();
             child = a, a = a->parentWidget()) {
            r.translate(child->pos());
            if (isScrollViewport(a)) return;
            if (auto *bar = qobject_cast<QTabBar *>(a); bar && bar->usesScrollButtons()) return; // its tabs scroll
            if (!a->rect().contains(r)) {
                const QRect shown = r & a->rect();
                add(FitProblem::Clipped, w, text, w->size(), shown.size(), widgetPath(a, m_root));
                return;
            }
            if (a == m_root) return;
        }
    }

    void checkSqueeze(QWidget *w) {
        if (!laidOut(w)) return;
        for (const QWidget *a = w->parentWidget(); a && a != m_root; a = a->parentWidget())
            if (m_squeezed.contains(a)) return; // its squeezed ancestor says it
        const QSize min = layoutMinimum(w);
        if (w->width() + kSlack < min.width() || w->height() + kSlack < min.height()) {
            m_squeezed.insert(w);
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = plain(label->text(), label->textFormat());
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            QStringList causes;
            if (w->width() + kSlack < min.width()) causes << minimumCause(w, true);
            if (w->height() + kSlack < min.height()) causes << minimumCause(w, false);
            causes.removeAll(QString());
            add(FitProblem::Squeezed, w, text, min, w->size(), causes.join(QStringLiteral(", ")));
        }
    }

    // The widget below `w` (shown or not: a stack takes the largest minimum of all its pages) whose minimum makes
    // w's in that direction.
    QString minimumCause(QWidget *w, bool byWidth) const {
        const auto dim = [byWidth](QSize s) { return byWidth ? s.width() : s.height(); };
        QWidget *at = w;
        for (;;) {
            QWidget *best = nullptr;
            for (QObject *o : at->children()) {
                auto *c = qobject_cast<QWidget *>(o);
                if (!c || c->isWindow() || !holds(at->layout(), c)) continue;
                if (!best || dim(layoutMinimum(c)) > dim(layoutMinimum(best))) best = c;
            }
            if (!best || dim(layoutMinimum(best)) + 40 < dim(layoutMinimum(at))) break;
            at = best;
        }
        const QSize min = layoutMinimum(at);
        // What its own parts ask for, the largest first.
        QList<QPair<int, QString>> parts;
        for (QObject *o : at->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            if (c && !c->isWindow() && holds(at->layout(), c) && dim(layoutMinimum(c)) >= 20)
                parts.append({dim(layoutMinimum(c)), c->objectName().isEmpty() ? shortClass(c) : c->objectName()});
        }
        std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList partText;
        for (int i = 0; i < parts.size() && i < 5; ++i)
            partText << QStringLiteral("%1 %2").arg(parts[i].second).arg(parts[i].first);
        return QStringLiteral("%1 by %2%3 (minimum %4×%5%6)")
            .arg(byWidth ? QStringLiteral("sideways") : QStringLiteral("downwards"))
            .arg(widgetPath(at, m_root), at->isVisible() ? QString() : QStringLiteral(" (hidden)"))
            .arg(min.width())
            .arg(min.height())
            .arg(partText.isEmpty() ? QString() : QStringLiteral(": ") + partText.join(QStringLiteral(", ")));
    }

    // Widgets of one layout never overlap unless it squeezed them (one inside the other is an overlay).
    void checkOverlaps(QWidget *parent) {
        QList<QWidget *> kids;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && !w->isWindow() && w->isVisible() && holds(parent->layout(), w)) kids.append(w);
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect a = kids[i]->geometry(), b = kids[j]->geometry();
                const QRect both = a & b;
                if (both.width() <= kSlack || both.height() <= kSlack) continue;
                if (a.contains(b) || b.contains(a)) continue;
                add(FitProblem::Overlaps, kids[i], QString(), both.size(), a.size(), widgetPath(kids[j], m_root));
            }
    }

    // ---- A name wrapped inside a word

    // The word of `text` wider than the line `width` leaves it, if any (a wrapped text breaks inside it).
    static QString wordWiderThan(const QString &text, const QFontMetricsF &fm, qreal width) {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        for (const QString &word : text.split(spaces, Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > width + kSlack) return word;
        return {};
    }

    bool brokenInsideAWord(QLabel *label, const QString &text) {
        const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                         -label->margin());
        const int indent = label->indent() > 0 ? label->indent() : 0;
        const QString word = wordWiderThan(text, QFontMetricsF(label->font()), box.width() - indent);
        if (word.isEmpty()) return false;
        add(FitProblem::BrokenWord, label, text, QFontMetrics(label->font()).size(0, word), box.size(),
            QStringLiteral("at \"%1\"").arg(word));
        return true;
    }

    // Painted lines break only between words: a wrapped text whose word is wider than its box, or a line the widget
    // broke itself (`PaintedText::drawPart`) that starts or ends inside a word of its text.
    void checkPaintedWords(QWidget *w) {
        if (elidesOnPurpose(w)) return;
        const auto inWord = [](const QString &whole, int at) {
            return at > 0 && at < whole.size() && whole[at - 1].isLetterOrNumber() && whole[at].isLetterOrNumber();
        };
        for (const app::PaintedText::Record &r : app::PaintedText::records(w)) {
            if (r.mayShorten) continue;
            QString where;
            if (r.wraps) {
                // The record keeps no font: the drawn box of its widest line tells whether a word passed the box.
                if (r.drawnBox.width() > r.box.width() + kSlack) where = QStringLiteral("a word wider than its box");
            } else if (r.from >= 0 && !r.whole.isEmpty()) {
                const int from = int(r.whole.indexOf(r.drawn.trimmed(), r.from));
                const int to = from + int(r.drawn.trimmed().size());
                if (from < 0 || inWord(r.whole, from) || inWord(r.whole, to))
                    where = QStringLiteral("as \"%1\"").arg(r.drawn);
            }
            if (where.isEmpty()) continue;
            add(FitProblem::BrokenWord, w, r.whole.isEmpty() ? r.wanted : r.whole, r.drawnBox.size().toSize(),
                r.box.size().toSize(), where,
                QStringLiteral(" (painted at %1,%2)").arg(qRound(r.box.x())).arg(qRound(r.box.y())));
        }
    }

    // ---- What covers a text or a control

    struct Painted {
        QWidget *widget;
        QRect box; // in the widget
        QString text;
    };

    void keepPaintedBoxes(QWidget *w) {
        for (const app::PaintedText::Record &r : app::PaintedText::records(w))
            if (!r.drawn.trimmed().isEmpty()) m_painted.append({w, r.drawnBox.toAlignedRect(), r.wanted});
    }

    // The part of `r` (in w's coordinates) that w's ancestors show, in its window's coordinates.
    static QRect shownInWindow(const QWidget *w, QRect r) {
        const QWidget *child = w;
        for (const QWidget *a = w->parentWidget(); a && !child->isWindow(); child = a, a = a->parentWidget()) {
            r.translate(child->pos());
            r &= a->rect();
            if (r.isEmpty()) return {};
        }
        return r;
    }

    // Where a label's text lies in it (its alignment in its contents box).
    static QRect labelTextBox(const QLabel *label, const QString &text) {
        const int m = label->margin();
        const QRect box = label->contentsRect().adjusted(m, m, -m, -m);
        int flags = int(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        return label->fontMetrics().boundingRect(box, flags, text) & label->rect();
    }

    // Something that paints over what lies under it: a text, an icon, a control, a scroll bar, a filled box.
    static bool paints(const QWidget *w) {
        if (qobject_cast<const QScrollBar *>(w) || isControl(w)) return true;
        if (auto *label = qobject_cast<const QLabel *>(w))
            return !label->text().trimmed().isEmpty() || !label->pixmap().isNull() || label->movie();
        return w->autoFillBackground() || (w->testAttribute(Qt::WA_StyledBackground) && !isScrollViewport(w));
    }

    // `over` is painted after `under` (later in the stacking order of their nearest common ancestor).
    static bool paintedAfter(const QWidget *over, const QWidget *under) {
        QList<const QWidget *> chain;
        for (const QWidget *a = under; a; a = a->parentWidget()) chain.prepend(a);
        QList<const QWidget *> mine;
        for (const QWidget *a = over; a; a = a->parentWidget()) mine.prepend(a);
        int i = 0;
        while (i < chain.size() && i < mine.size() && chain[i] == mine[i]) ++i;
        if (i == 0 || i >= chain.size() || i >= mine.size()) return false; // other windows, or one holds the other
        const QWidget *common = chain[i - 1];
        // Two widgets a layout places: their overlap is the layout's fault (Overlaps says it).
        if (holds(common->layout(), chain[i]) && holds(common->layout(), mine[i])) return false;
        const QObjectList &kids = common->children();
        return kids.indexOf(const_cast<QWidget *>(mine[i])) > kids.indexOf(const_cast<QWidget *>(chain[i]));
    }

    static bool isDockButton(const QWidget *w) {
        auto *b = qobject_cast<const QAbstractButton *>(w);
        return b && app::FloatingActionDock::of(b);
    }

    // A floating notice (a snack, a banner) or a part of one.
    bool isNotice(const QWidget *w) const {
        QWidget *window = m_root->window();
        for (QWidget *notice : {platform::ui::Snack::current(window), platform::ui::Banner::current(window)})
            if (notice && (notice == w || notice->isAncestorOf(w))) return true;
        return false;
    }

    void checkCoveredTexts(const QList<QWidget *> &all) {
        // What may lie over: every shown widget of the window that paints (a notice over a sheet is not below it).
        struct Cover {
            QWidget *widget;
            QRect shown;
        };
        QList<Cover> covers;
        QWidget *window = m_root->window();
        QList<QWidget *> inWindow{window};
        inWindow += window->findChildren<QWidget *>();
        for (QWidget *w : inWindow) {
            if (!w->isVisible() || w->window() != window || !paints(w)) continue;
            bool dockButton = false;
            for (QWidget *a = w->parentWidget(); a && !dockButton; a = a->parentWidget())
                if (auto *b = qobject_cast<QAbstractButton *>(a)) dockButton = app::FloatingActionDock::of(b);
            if (dockButton) continue;
            const QRect shown = shownInWindow(w, w->rect());
            if (!shown.isEmpty()) covers.append({w, shown});
        }
        const auto check = [&](QWidget *target, QRect box, const QString &text, const QString &suffix) {
            const QRect shown = shownInWindow(target, box);
            if (shown.width() <= kSlack || shown.height() <= kSlack) return;
            for (const Cover &c : covers) {
                const QRect both = shown & c.shown;
                if (both.width() <= 2 || both.height() <= 2) continue;
                if (c.widget == target || c.widget->isAncestorOf(target) || target->isAncestorOf(c.widget)) continue;
                // A control under a floating button is checkCovered's (once, not twice).
                if (isControl(target) && isDockButton(c.widget)) continue;
                if (!paintedAfter(c.widget, target)) continue;
                // What floats over a list (a button, the counter's cart bar: the list's content scrolls by under
                // it) covers only what the list cannot scroll out from under it; a notice covers what lies under it
                // while it shows.
                if (!isNotice(c.widget) && listScrollsOut(target, c.widget, c.shown)) continue;
                // A tab bar's arrows: its tabs (and what they hold) scroll out from under them.
                if (auto *bar = qobject_cast<QTabBar *>(c.widget->parentWidget()); bar && bar->isAncestorOf(target))
                    continue;
                add(FitProblem::Covered, target, text, both.size(), shown.size(), widgetPath(c.widget, m_root),
                    suffix);
                return;
            }
        };
        for (QWidget *w : all) {
            if (!shown(w)) continue;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                const QString text = plain(label->text(), label->textFormat());
                if (!text.trimmed().isEmpty() && label->pixmap().isNull())
                    check(label, labelTextBox(label, text), text, QString());
            } else if (isControl(w)) {
                check(w, w->rect(), textOf(w), QString());
            }
        }
        for (const Painted &p : m_painted)
            if (shown(p.widget))
                check(p.widget, p.box, p.text,
                      QStringLiteral(" (painted at %1,%2)").arg(p.box.x()).arg(p.box.y()));
    }

    QList<Painted> m_painted;
    QWidget *m_root;
    bool m_everyChoice;
    QList<FitProblem> m_problems;
    QSet<const QWidget *> m_squeezed;
};

} // namespace

void setDataTexts(const QStringList &texts) {
    dataTextList().clear();
    for (const QString &t : texts) dataTextList().append(DataText(t));
}

QList<FitProblem> textFitProblems(QWidget *root) {
    if (!root || !root->isVisible()) return {};
    return Scanner(root).run();
}

QList<FitProblem> textFitProblemsShowingEveryChoice(QWidget *root) {
    if (!root || !root->isVisible()) return {};
    return Scanner(root, true).run();
}

std::optional<FitProblem> overflowOf(QWidget *page, QSize room, QWidget *root) {
    if (!page || !root) return std::nullopt;
    return Scanner(root).overflow(page, room);
}

QList<FitProblem> messageMovesControls(QWidget *root) {
    QList<FitProblem> out;
    if (!root || !root->isVisible()) return out;
    const auto settle = [] {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    for (QWidget *scroll : root->findChildren<QWidget *>(QStringLiteral("dialogScroll"))) {
        if (!scroll->isVisible()) continue;
        QList<QLabel *> messages;
        for (QLabel *l : scroll->findChildren<QLabel *>()) {
            const QString name = l->objectName();
            const bool message = dynamic_cast<app::FieldError *>(l) || name.endsWith(QStringLiteral("Error")) ||
                                 name.endsWith(QStringLiteral("error"));
            if (message && !l->isVisible() && l->parentWidget() && l->parentWidget()->isVisible()) messages << l;
        }
        if (messages.isEmpty()) continue;
        QList<QPointer<QWidget>> controls;
        QList<QRect> before;
        for (QWidget *w : scroll->findChildren<QWidget *>())
            if (w->isVisible() && isControl(w)) {
                controls << w;
                before << inWindow(w);
            }
        QList<QString> texts;
        for (QLabel *l : messages) {
            texts << l->text();
            l->setText(QStringLiteral("Mã PIN Quản lý không đúng"));
            l->setVisible(true);
        }
        settle();
        for (int i = 0; i < controls.size(); ++i) {
            if (!controls[i]) continue;
            const QRect now = inWindow(controls[i]);
            if (now.topLeft() != before[i].topLeft()) {
                FitProblem p;
                p.kind = FitProblem::Moves;
                p.widget = controls[i];
                p.path = widgetPath(controls[i], root);
                p.text = textOf(controls[i]);
                p.need = now.size();
                p.box = before[i].size();
                p.detail = QStringLiteral("(from %1,%2 to %3,%4)")
                               .arg(before[i].x())
                               .arg(before[i].y())
                               .arg(now.x())
                               .arg(now.y());
                out << p;
            }
        }
        for (int i = 0; i < messages.size(); ++i) {
            messages[i]->setVisible(false);
            messages[i]->setText(texts[i]);
        }
        settle();
    }
    return out;
}

namespace {

// The layer's panel (a sheet's or a dialog's) and the scroll area that holds its content.
QScrollArea *outerScrollOf(QWidget *layer) {
    for (const char *name : {"bottomSheetScroll", "dialogScroll"})
        if (auto *area = layer->findChild<QScrollArea *>(QLatin1String(name)); area && area->isVisible()) return area;
    return nullptr;
}

FitProblem problem(FitProblem::Kind kind, QWidget *w, QWidget *root, QSize need, QSize box, const QString &detail) {
    FitProblem p;
    p.kind = kind;
    p.widget = w;
    p.path = widgetPath(w, root);
    p.text = textOf(w);
    p.need = need;
    p.box = box;
    p.detail = detail;
    return p;
}

} // namespace

std::optional<FitProblem> actionOutOfView(QWidget *action, QWidget *layer) {
    if (!action || !layer || !action->isVisible()) return std::nullopt;
    // Inside a part of the layer that scrolls: scrolled, the content takes it out of view.
    for (QWidget *a = action->parentWidget(); a && a != layer; a = a->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(a); area && area->widget() && area->widget()->isAncestorOf(action)) {
            const QScrollBar *bar = area->verticalScrollBar();
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > 0)
                return problem(FitProblem::OutOfView, action, layer, QSize(area->width(), area->widget()->height()),
                               area->viewport()->size(),
                               QStringLiteral("inside %1, which scrolls it with the content")
                                   .arg(widgetPath(area, layer)));
        }
    QRect shown = action->rect();
    const QWidget *child = action;
    for (QWidget *a = action->parentWidget(); a && !child->isWindow(); child = a, a = a->parentWidget()) {
        shown.translate(child->pos());
        shown &= a->rect();
    }
    if (shown.size() != action->size())
        return problem(FitProblem::OutOfView, action, layer, action->size(), shown.size(),
                       QStringLiteral("(%1×%2 of it shows in the window)").arg(shown.width()).arg(shown.height()));
    return std::nullopt;
}

QList<FitProblem> scrollsWithRoomToGrow(QWidget *layer) {
    QList<FitProblem> out;
    QScrollArea *outer = layer ? outerScrollOf(layer) : nullptr;
    if (!outer || !outer->widget()) return out;
    const QWidget *window = layer->window();
    QWidget *panel = outer->parentWidget();
    const bool dialog = outer->objectName() == QStringLiteral("dialogScroll");
    if (outer->verticalScrollBar()->isVisible() || outer->widget()->height() > outer->viewport()->height() + kSlack)
        out << problem(FitProblem::Scrolls, outer, layer, QSize(outer->width(), outer->widget()->height()),
                       outer->viewport()->size(),
                       QStringLiteral("as a whole (an outer scroll bar) in a %1×%2 window")
                           .arg(window->width())
                           .arg(window->height()));
    // The most the panel may take (its layer says it; else a dialog the window less its margins, a sheet 9/16 of it
    // or all of it, where it is already taller).
    int most = dialog ? window->height() - 48
                      : (panel->height() > window->height() * 9 / 16 ? window->height() : window->height() * 9 / 16);
    if (const QVariant said = panel->property("mostHeight"); said.isValid()) most = said.toInt();
    for (QScrollArea *list : outer->widget()->findChildren<QScrollArea *>()) {
        if (!list->isVisible() || !list->widget() || list->property("scrollsSideways").toBool()) continue;
        if (list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
        const int overflow = list->widget()->height() - list->viewport()->height();
        if (overflow <= kSlack) continue;
        if (panel->height() + overflow <= most)
            out << problem(FitProblem::Scrolls, list, layer, QSize(list->width(), list->widget()->height()),
                           list->viewport()->size(),
                           QStringLiteral("though its sheet has room for its rows (%1 px more; the sheet is %2 of "
                                          "at most %3 px)")
                               .arg(overflow)
                               .arg(panel->height())
                               .arg(most));
    }
    return out;
}

QString widgetPath(const QWidget *widget, const QWidget *root) {
    QStringList parts;
    for (const QWidget *a = widget->parentWidget(); a && a != root; a = a->parentWidget())
        if (!a->objectName().isEmpty()) parts.prepend(a->objectName());
    QString own = shortClass(widget);
    if (!widget->objectName().isEmpty()) own += QLatin1Char('#') + widget->objectName();
    parts.append(own);
    return parts.join(QLatin1Char('/'));
}

QString FitProblem::toString() const {
    static const char *const kinds[] = {
        "text wider than its box",    "text taller than its box", "cut by", "squeezed below its minimum", "overlaps",
        "needs more room than it has", "painted shortened", "outside its window", "covered by",
        "scrolls", "moves when its dialog shows a message", "shows a text otherwise than written:",
        "wrapped inside a word", "out of view"};
    QString what = QString::fromLatin1(kinds[kind]);
    if (!detail.isEmpty()) what += QLatin1Char(' ') + detail;
    QString shown = text.simplified();
    if (shown.size() > 60) shown = shown.left(59) + QChar(0x2026);
    if (kind == Rewritten) return QStringLiteral("%1: %2 (set as \"%3\")").arg(path, what, text);
    const QString sizes = kind == Clipped ? QStringLiteral("%1×%2 shown of %3×%4")
                                                .arg(box.width())
                                                .arg(box.height())
                                                .arg(need.width())
                                                .arg(need.height())
                          : kind == Overlaps ? QStringLiteral("%1×%2 in common").arg(need.width()).arg(need.height())

                                             : QStringLiteral("needs %1×%2, has %3×%4")
                                                   .arg(need.width())
                                                   .arg(need.height())
                                                   .arg(box.width())
                                                   .arg(box.height());
    return QStringLiteral("%1: %2 \"%3\" (%4)").arg(path, what, shown, sizes);
}

QString describe(const QList<FitProblem> &problems) {
    QStringList lines;
    for (const FitProblem &p : problems) lines.append(p.toString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace testsupport
