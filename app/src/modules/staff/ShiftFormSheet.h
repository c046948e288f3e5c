#pragma once
// Creating or editing a shift: four quick presets, the name, start and end times (any pair: an end before the
// start runs past midnight), one of eight colours.
#include "core/models/ShiftConfig.h"

#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class BusyButton;
}

namespace app::staff {

class ChipButton;

class ShiftFormSheet : public QWidget {
    Q_OBJECT
public:
    ShiftFormSheet(QString storeId, std::optional<ShiftConfig> shift, std::function<void()> onSaved,
                   QWidget *parent = nullptr);
    static ShiftFormSheet *open(QWidget *context, QString storeId, std::optional<ShiftConfig> shift,
                                std::function<void()> onSaved);

    QLineEdit *nameField() const { return m_name; }
    QTime startTime() const { return m_start; }
    QTime endTime() const { return m_end; }
    QString colorText() const { return m_color; }
    QString error() const { return m_error; }
    bool isSaving() const { return m_saving; }
    // The preset chip drawn highlighted (the one whose name equals the field's text), if any.
    std::optional<int> highlightedPreset() const;
    std::optional<int> selectedSwatch() const;

    void _applyPreset(int index);
    void setTimes(QTime start, QTime end);
    void setColorText(const QString &color);
    void _pickTime(bool start);
    void _save();

    // The colour text with every "#" removed, "FF" in front, read as hexadecimal ARGB.
    static QColor _parse(const QString &color);

private:
    static QCoro::Task<> pick(QPointer<ShiftFormSheet> self, bool start);
    static QCoro::Task<> save(QPointer<ShiftFormSheet> self, QString name);
    void refresh();
    void setError(const QString &error);

    QString m_storeId;
    std::optional<ShiftConfig> m_shift;
    std::function<void()> m_onSaved;
    QTime m_start;
    QTime m_end;
    QString m_color;
    QString m_error;
    bool m_saving = false;

    QLineEdit *m_name = nullptr;
    QLabel *m_errorLabel = nullptr;
    QList<ChipButton *> m_presets;
    QPushButton *m_startBox = nullptr;
    QPushButton *m_endBox = nullptr;
    QList<QPushButton *> m_swatches;
    BusyButton *m_submit = nullptr;
};

} // namespace app::staff
