#include "core/theme/AppTheme.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppFonts.h"
#include "core/theme/ShadowStyle.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QDateTime>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeView>

#include <algorithm>

// The app's resources live in a static library: register them before the style sheet refers to them.
static void initAppResources() { Q_INIT_RESOURCE(app); }

namespace app {
namespace {

using namespace AppColors;

QRgb withAlpha(QRgb argb, double opacity) { return (argb & 0x00FFFFFFu) | (QRgb(qRound(opacity * 255)) << 24); }

QString buildStyleSheet() {
    // Buttons get no "min-width": a style sheet's minimum becomes the widget's own minimum size, which lets layouts
    // squeeze a button below the width of its label.
    // %1 navy, %2 orange, %3 cream, %4 ink, %5 white, %6 line, %7 red, %8 label brown,
    // %9 ink 12 %, %10 ink 38 %, %11 white 60 %, %12 orange pressed, %13 navy 8 %, %14 orange 8 %,
    // %15 white 28 % and %16 white 45 % (scroll bars on the dark sign-in screens).
    QString sheet = QStringLiteral(R"(
QDialog, QMessageBox { background: %3; }
QMessageBox QLabel { color: %4; font-size: 15px; font-weight: 400; }

QToolBar, QWidget[themeRole="appBar"] { background: %1; border: none; spacing: 8px; }
QToolBar QLabel, QToolBar QToolButton, QWidget[themeRole="appBar"] QLabel,
QWidget[themeRole="appBar"] QToolButton { color: %5; background: transparent; border: none; }
QLabel[themeRole="appBarTitle"] { color: %5; font-size: 20px; font-weight: 800; letter-spacing: -0.3px; }

QPushButton { background: %2; color: %5; border: none; border-radius: 14px; padding: 14px 24px;
  min-height: 24px; font-size: 18px; font-weight: 700; letter-spacing: 0.3px; }
QPushButton:pressed { background: %12; }
QPushButton:disabled { background: %9; color: %10; }
QPushButton[themeRole="outlined"] { background: transparent; color: %1; border: 2px solid %1;
  padding: 12px 20px; min-height: 20px; font-size: 15px; font-weight: 600; letter-spacing: 0.2px; }
QPushButton[themeRole="outlined"]:pressed { background: %13; }
QPushButton[themeRole="outlined"]:disabled { background: transparent; color: %10; border-color: %9; }
QPushButton[themeRole="text"] { background: transparent; color: %2; border: none; padding: 8px 12px;
  min-height: 28px; font-size: 15px; font-weight: 600; letter-spacing: 0.2px; }
QPushButton[themeRole="text"]:pressed { background: %14; }
QPushButton[themeRole="text"]:disabled { background: transparent; color: %10; }
QPushButton[themeRole="fab"], QToolButton[themeRole="fab"] { background: %2; color: %5; border: none;
  border-radius: 16px; padding: 0px 20px; min-width: 56px; min-height: 56px; font-size: 24px; }
QPushButton[themeRole="fab"]:pressed, QToolButton[themeRole="fab"]:pressed { background: %12; }

QFrame[themeRole="card"] { background: %5; border: 1.5px solid %6; border-radius: 16px; margin: 0px; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox { background: %5; border: 1.5px solid %6;
  border-radius: 12px; padding: 14px 18px; font-size: 15px; selection-background-color: %1; selection-color: %5; }
QTextEdit, QPlainTextEdit { padding: 8px 12px; }
QComboBox { padding-right: 36px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 36px; border: none;
  background: transparent; }
QComboBox::down-arrow { image: url(:/app/theme/chevron-down.svg); width: 20px; height: 20px; }
QAbstractSpinBox { padding-right: 30px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: padding; width: 28px; border: none;
  background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { image: url(:/app/theme/chevron-up.svg); width: 16px; height: 16px; }
QAbstractSpinBox::down-arrow { image: url(:/app/theme/chevron-down.svg); width: 16px; height: 16px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: 2px solid %1; }
QLineEdit[themeError="true"], QTextEdit[themeError="true"], QPlainTextEdit[themeError="true"],
QAbstractSpinBox[themeError="true"], QComboBox[themeError="true"] { border: 1.5px solid %7; }
QLineEdit[themeError="true"]:focus, QTextEdit[themeError="true"]:focus, QPlainTextEdit[themeError="true"]:focus,
QAbstractSpinBox[themeError="true"]:focus, QComboBox[themeError="true"]:focus { border: 2px solid %7; }
QLabel[themeRole="inputLabel"] { color: %8; font-size: 13px; font-weight: 600; letter-spacing: 0.5px; }

QFrame[themeRole="dialog"] { background: %3; border: none; border-radius: 20px; }
QLabel[themeRole="dialogTitle"] { color: %4; font-size: 20px; font-weight: 700; letter-spacing: -0.2px; }
QLabel[themeRole="dialogContent"] { color: %4; font-size: 15px; font-weight: 400; }

QFrame[themeRole="snackBar"] { background: %1; border: none; border-radius: 12px; }
QFrame[themeRole="snackBar"] QLabel { color: %5; background: transparent; font-size: 15px; font-weight: 400; }

QTabBar { background: %1; }
QTabBar::tab { background: %1; color: %11; border: none; border-bottom: 2px solid transparent; padding: 12px 16px;
  font-size: 14px; font-weight: 400; }
QTabBar::tab:selected { color: %5; font-weight: 700; border-bottom: 2px solid %5; }

QFrame[themeRole="divider"], QFrame[frameShape="HLine"], QFrame[frameShape="VLine"] { background: %6; border: none; }
QFrame[frameShape="HLine"] { min-height: 1px; max-height: 1px; }
QFrame[frameShape="VLine"] { min-width: 1px; max-width: 1px; }

QWidget[themeSurface="dark"] QScrollBar { background: transparent; border: none; }
QWidget[themeSurface="dark"] QScrollBar:vertical { width: 8px; margin: 2px 1px; }
QWidget[themeSurface="dark"] QScrollBar:horizontal { height: 8px; margin: 1px 2px; }
QWidget[themeSurface="dark"] QScrollBar::handle { background: %15; border-radius: 3px; }
QWidget[themeSurface="dark"] QScrollBar::handle:hover, QWidget[themeSurface="dark"] QScrollBar::handle:pressed {
  background: %16; }
QWidget[themeSurface="dark"] QScrollBar::handle:vertical { min-height: 32px; }
QWidget[themeSurface="dark"] QScrollBar::handle:horizontal { min-width: 32px; }
QWidget[themeSurface="dark"] QScrollBar::add-line, QWidget[themeSurface="dark"] QScrollBar::sub-line {
  width: 0px; height: 0px; border: none; background: transparent; }
QWidget[themeSurface="dark"] QScrollBar::add-page, QWidget[themeSurface="dark"] QScrollBar::sub-page {
  background: transparent; }
)");
    return sheet
        .arg(css(navy), css(orange), css(cream), css(ink), css(white), css(line), css(red), css(labelBrown),
             css(withAlpha(ink, 0.12)))
        .arg(css(withAlpha(ink, 0.38)), css(withAlpha(white, 0.60)), QColor::fromRgba(orange).darker(112).name(),
             css(withAlpha(navy, 0.08)), css(withAlpha(orange, 0.08)), css(withAlpha(white, 0.28)),
             css(withAlpha(white, 0.45)));
}

QPalette buildPalette() {
    QPalette p;
    const QColor inkDisabled = color(withAlpha(ink, 0.38));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, color(cream));
        p.setColor(group, QPalette::WindowText, disabled ? inkDisabled : color(ink));
        p.setColor(group, QPalette::Base, color(white));
        p.setColor(group, QPalette::AlternateBase, color(cream));
        p.setColor(group, QPalette::Text, disabled ? inkDisabled : color(ink));
        p.setColor(group, QPalette::PlaceholderText, color(mutedGrey));
        p.setColor(group, QPalette::Button, color(white));
        p.setColor(group, QPalette::ButtonText, disabled ? inkDisabled : color(ink));
        p.setColor(group, QPalette::BrightText, color(white));
        p.setColor(group, QPalette::Highlight, color(navy));
        p.setColor(group, QPalette::HighlightedText, color(white));
        p.setColor(group, QPalette::Link, color(navy));
        p.setColor(group, QPalette::LinkVisited, color(navy));
        p.setColor(group, QPalette::ToolTipBase, color(navy));
        p.setColor(group, QPalette::ToolTipText, color(white));
        p.setColor(group, QPalette::Light, color(white));
        p.setColor(group, QPalette::Midlight, color(cream));
        p.setColor(group, QPalette::Mid, color(line));
        p.setColor(group, QPalette::Dark, color(mutedGrey));
        p.setColor(group, QPalette::Shadow, color(ink));
    }
    return p;
}

// Fusion with the theme's default icon size; sizes a widget sets itself still win.
// A label of the app shows its text as written unless it was made rich on purpose: left to guess, a name from the
// store's data such as "Size <S>" or "Combo <b>" would read as markup. Qt's own dialogs and tool tips keep their
// guess.
class ThemeStyle : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        if (metric == PM_ButtonIconSize || metric == PM_ToolBarIconSize) return AppTheme::kIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    void polish(QWidget *widget) override {
        QProxyStyle::polish(widget);
        if (auto *label = qobject_cast<QLabel *>(widget);
            label && label->textFormat() == Qt::AutoText && !inQtDialog(label))
            label->setTextFormat(Qt::PlainText);
    }
    using QProxyStyle::polish;

private:
    static bool inQtDialog(const QWidget *widget) {
        for (const QWidget *w = widget; w; w = w->parentWidget())
            if (w->inherits("QMessageBox") || w->inherits("QFileDialog") || w->inherits("QAbstractPrintDialog") ||
                w->inherits("QPrintPreviewDialog") || w->inherits("QPageSetupDialog") || w->inherits("QInputDialog") ||
                w->inherits("QColorDialog") || w->inherits("QFontDialog") || w->inherits("QProgressDialog") ||
                w->inherits("QErrorMessage") || w->inherits("QWizard") || w->inherits("QPrintPropertiesDialog") ||
                w->inherits("QTipLabel"))
                return true;
        return false;
    }
};

// The file list of Qt's file dialog: Qt sizes its size, kind and date columns for English samples ("128.88 GB"),
// too narrow for their Vietnamese headers ("Kích thước") and for sizes and dates as the system's locale writes
// them. Each is widened, never narrowed, to its header, the widest size or date of the locale and the texts of the
// rows shown (the first 200; a kind takes at most a third of the list).
void fitFileColumns(QTreeView *view) {
    QAbstractItemModel *model = view->model();
    if (!model) return;
    QHeaderView *header = view->header();
    const QLocale locale = QLocale::system();
    const QFontMetrics metrics(view->font());
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 8;
    const auto widest = [&](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts) width = std::max(width, metrics.horizontalAdvance(text) + margins);
        return width;
    };
    QStringList sizes;
    for (qint64 unit = 1; unit <= (qint64(1) << 50); unit <<= 10) sizes << locale.formattedDataSize(unit * 1024 - 1);
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << locale.toString(QDateTime(QDate(2028, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    enum Column { Size = 1, Kind = 2, Modified = 3 };
    const int rows = std::min(model->rowCount(view->rootIndex()), 200);
    for (const auto &[column, samples] :
         {std::pair{int(Size), widest(sizes)}, std::pair{int(Kind), 0}, std::pair{int(Modified), widest(dates)}}) {
        if (column >= header->count()) continue;
        int shown = 0;
        for (int row = 0; row < rows; ++row)
            shown = std::max(shown, view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
        if (column == Kind) shown = std::min(shown, view->viewport()->width() / 3);
        const int width = std::max({header->sectionSizeHint(column), samples, shown});
        if (header->sectionSize(column) < width) header->resizeSection(column, width);
    }
}

// As the dialog opens, the name column (which Qt makes wide and which shortens long names in their middle) gives
// the others their room when the list is too narrow for all, down to a third of the list.
void makeRoomBesideNames(QTreeView *view) {
    QHeaderView *header = view->header();
    // The folder is still being read: leave room for the scroll bar its rows will bring.
    const int bar = view->verticalScrollBar()->isVisible()
                        ? 0
                        : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    const int room = view->viewport()->width() - bar;
    int others = 0;
    for (int column = 1; column < header->count(); ++column) others += header->sectionSize(column);
    const int name = std::max(room / 3, room - others);
    if (header->count() > 1 && header->sectionSize(0) > name) header->resizeSection(0, name);
}

// Fits the columns as the dialog first shows and again whenever a folder has been read.
void fitFileColumns(QDialog *dialog) {
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view) return;
    fitFileColumns(view);
    if (view->property("columnsFollowFolders").toBool()) return;
    view->setProperty("columnsFollowFolders", true);
    makeRoomBesideNames(view);
    if (auto *files = dialog->findChild<QFileSystemModel *>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] { fitFileColumns(view); });
}

// The buttons of Qt's own dialogs (files, printing) keep the width their text needs: a style sheet's "min-width"
// gives a button a minimum of its own, below which those dialogs' layouts squeeze them ("Thuộc tính" cut).
// A file dialog's list gets columns that hold their headers and texts.
class StandardDialogButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && isStandardDialog(dialog)) {
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) release(button);
                if (dialog->inherits("QFileDialog")) fitFileColumns(dialog);
            }
        } else if (event->type() == QEvent::ChildPolished) {
            auto *button = qobject_cast<QPushButton *>(static_cast<QChildEvent *>(event)->child());
            if (button && isStandardDialog(button->window())) release(button);
        }
        return false;
    }

private:
    static bool isStandardDialog(const QWidget *window) {
        return window && (window->inherits("QFileDialog") || window->inherits("QAbstractPrintDialog") ||
                          window->inherits("QPrintPropertiesDialog") || window->inherits("QPageSetupDialog"));
    }
    // No minimum of its own: the layout gives the button its size hint.
    static void release(QPushButton *button) {
        if (button->minimumWidth() > 0) button->setMinimumWidth(0);
    }
};

void installStandardDialogButtons(QApplication *app) {
    static QPointer<StandardDialogButtons> installed;
    if (installed) return;
    installed = new StandardDialogButtons(app);
    app->installEventFilter(installed);
}

} // namespace

ThemeData AppTheme::lightTheme() { return ThemeData{buildPalette(), buildStyleSheet()}; }

void AppTheme::apply(QApplication *app) {
    if (!app) return;
    initAppResources();
    AppFonts::registerOutfit();
    AppEmoji::installFallback();
    QApplication::setStyle(new ThemeStyle);
    const ThemeData theme = lightTheme();
    QApplication::setPalette(theme.palette);
    app->setStyleSheet(theme.styleSheet);
    installStandardDialogButtons(app);
}

QString AppTheme::roleName(Role role) {
    switch (role) {
    case Role::AppBar:
        return QStringLiteral("appBar");
    case Role::AppBarTitle:
        return QStringLiteral("appBarTitle");
    case Role::OutlinedButton:
        return QStringLiteral("outlined");
    case Role::TextButton:
        return QStringLiteral("text");
    case Role::Fab:
        return QStringLiteral("fab");
    case Role::Card:
        return QStringLiteral("card");
    case Role::InputLabel:
        return QStringLiteral("inputLabel");
    case Role::Dialog:
        return QStringLiteral("dialog");
    case Role::DialogTitle:
        return QStringLiteral("dialogTitle");
    case Role::DialogContent:
        return QStringLiteral("dialogContent");
    case Role::SnackBar:
        return QStringLiteral("snackBar");
    case Role::Divider:
        return QStringLiteral("divider");
    }
    return {};
}

void AppTheme::setRole(QWidget *widget, Role role) {
    if (!widget) return;
    widget->setProperty(kRoleProperty, roleName(role));
    switch (role) {
    case Role::AppBar:
    case Role::Card:
    case Role::Dialog:
    case Role::SnackBar:
    case Role::Divider:
        widget->setAttribute(Qt::WA_StyledBackground, true);
        break;
    default:
        break;
    }
    if (role == Role::Divider) {
        if (auto *frame = qobject_cast<QFrame *>(widget)) frame->setFrameShape(QFrame::NoFrame);
    }
    if (role == Role::Fab) ShadowStyle::applyElevation(widget, 4);
    if (role == Role::Dialog) ShadowStyle::applyElevation(widget, 8);
    repolish(widget);
}

void AppTheme::setError(QWidget *input, bool hasError) {
    if (!input) return;
    input->setProperty(kErrorProperty, hasError);
    repolish(input);
}

QFrame *AppTheme::makeDivider(QWidget *parent, bool vertical) {
    auto *frame = new QFrame(parent);
    setRole(frame, Role::Divider);
    if (vertical)
        frame->setFixedWidth(1);
    else
        frame->setFixedHeight(1);
    return frame;
}

void AppTheme::repolish(QWidget *widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace app
