#pragma once
// The add-reward sheet: five quick presets, the name, the points (a decimal number, "," or "." as the mark) and
// an optional description (not stored: rewards have none). The header's pill follows the points typed. A saved
// reward closes the sheet with "✅ Đã thêm phần thưởng "…""; a failure shows "Lỗi: …" and keeps the sheet.
#include "core/repositories/KeptSave.h"
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

class QLabel;

namespace app::loyalty {

class Field;
class SaveButton;

void openAddReward(QWidget *context);

// `_RewardPreset`.
struct RewardPreset {
    QString label;
    int points;
};
const QList<RewardPreset> &rewardPresets();

class AddRewardSheet : public QFrame {
    Q_OBJECT
public:
    explicit AddRewardSheet(QWidget *parent = nullptr);
    Field *nameField() const { return m_name; }
    Field *pointsField() const { return m_points; }
    Field *descriptionField() const { return m_description; }
    SaveButton *saveButton() const { return m_save; }
    QList<QWidget *> presetChips() const { return m_presets; }
    double previewPoints() const { return m_preview; }
    // The header pill's text, empty while it is hidden.
    QString previewText() const;

    void applyPreset(const RewardPreset &preset);
    void save();
    void setSaving(bool saving);

    QLabel *saveNotice() const { return m_notice; }

private:
    void renderPreview();
    static QCoro::Task<> createReward(QPointer<AddRewardSheet> sheet, QString name, double points);

    double m_preview = 0;
    QLabel *m_pill;
    QList<QWidget *> m_presets;
    Field *m_name;
    Field *m_points;
    Field *m_description;
    QLabel *m_notice;
    rows::KeptSaveId m_kept;
    SaveButton *m_save;
};

// The points typed: a decimal with "," or "." as the mark; none when it is not a number.
std::optional<double> typedPoints(const QString &text);

} // namespace app::loyalty
