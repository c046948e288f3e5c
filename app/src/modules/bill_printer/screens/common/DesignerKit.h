#pragma once
// The controls the designers, the block settings sheet and the gallery share: choice chips, a slider row with a
// value badge, a switch row, small labels and tinted note boxes.
//
//   auto *row = new SliderRow({.label = "Cỡ chữ", .min = 8, .max = 14, .whole = true, .suffix = "pt"}, 10);
//   row->onChange = [](double v) { ... };   // whole sliders give whole values
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace app {
class ToggleSwitch;
}

namespace app::bill_printer {

// A chip: filled with `accent` and bold white text when selected, light grey with grey text otherwise. Its
// "selected" property says which (tests).
QPushButton *choiceChip(const QString &label, QWidget *parent);
void setChipSelected(QPushButton *chip, bool selected, QRgb accent);

// Small grey text above a field.
QLabel *fieldLabel(const QString &text, QWidget *parent);
// A bold heading over the fields under it.
QLabel *sectionLabel(const QString &text, QWidget *parent);
// A rounded note box on `background`.
QLabel *noteBox(const QString &text, QRgb background, QWidget *parent);

class SliderRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        double min = 0;
        double max = 1;
        bool whole = true; // whole sliders write whole numbers
        QString suffix;    // after the badge's number: "pt", "px"
        QRgb accent = 0xFF1C2151;
        QString hint; // small grey italics under the slider
    };
    // The slider has round(max − min) steps (1 … 100); the knob stays within the range, while the badge shows
    // `value` rounded to a whole number (halves away from zero).
    SliderRow(Options options, double value, QWidget *parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }
    QString badgeText() const;
    QSlider *slider() const { return m_slider; }
    int steps() const { return m_steps; }
    // The value the slider gives at step `position` (rounded for whole sliders).
    double valueAt(int position) const;

    std::function<void(double)> onChange;

private:
    void show(double value);

    Options m_options;
    int m_steps;
    double m_value;
    QLabel *m_badge;
    QSlider *m_slider;
};

class SwitchRow : public QWidget {
    Q_OBJECT
public:
    // `icon` (AppIcons name) and `badge` (a small green mark after the label) are optional.
    SwitchRow(const QString &label, bool value, QWidget *parent = nullptr, const QString &icon = {},
              const QString &badge = {});
    void setValue(bool value);
    bool value() const;
    ToggleSwitch *toggle() const { return m_switch; }

    std::function<void(bool)> onChange;

private:
    ToggleSwitch *m_switch;
};

} // namespace app::bill_printer
