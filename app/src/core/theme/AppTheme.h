#pragma once
// The application's one theme: a palette and a style sheet installed on the application, and the roles that
// give a widget a themed component look (app bar, button kinds, card, dialog, snack bar …).
#include <QPalette>
#include <QString>

class QApplication;
class QFrame;
class QWidget;

namespace app {

struct ThemeData {
    QPalette palette;
    QString styleSheet;
    bool operator==(const ThemeData &other) const {
        return palette == other.palette && styleSheet == other.styleSheet;
    }
};

class AppTheme {
public:
    // Plain QPushButtons are elevated buttons and plain inputs are themed input fields; other components
    // take a role.
    enum class Role {
        AppBar,          // navy bar; its labels and tool buttons are white
        AppBarTitle,     // QLabel in an app bar
        OutlinedButton,  // QPushButton
        TextButton,      // QPushButton
        Fab,             // QPushButton / QToolButton: floating action button
        Card,            // QFrame
        InputLabel,      // QLabel above an input field
        Dialog,          // QFrame drawn as a dialog inside a window
        DialogTitle,     // QLabel
        DialogContent,   // QLabel
        SnackBar,        // QFrame holding the message QLabel
        Divider,         // QFrame, 1 thick
    };

    static constexpr const char *kRoleProperty = "themeRole";
    static constexpr const char *kErrorProperty = "themeError";
    static constexpr int kIconSize = 24;

    // Builds the theme; every call gives a new, equal value.
    static ThemeData lightTheme();

    // Installs the theme on the application (Fusion as the base style, so the palette is
    // honoured everywhere, with icons of 24).
    static void apply(QApplication *app);

    static QString roleName(Role role);
    static void setRole(QWidget *widget, Role role);
    // Shows an input field with the error border (or back to normal).
    static void setError(QWidget *input, bool hasError);
    // A 1-thick divider in the line colour.
    static QFrame *makeDivider(QWidget *parent = nullptr, bool vertical = false);

private:
    static void repolish(QWidget *widget);
};

} // namespace app
