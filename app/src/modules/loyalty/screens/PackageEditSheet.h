#pragma once
// The top-up package editor: name, minimum amount ("500.000" is 500 000 đ) and bonus percent ("12,5" is 12.5; an
// edited package shows its stored percent exactly). A value that is missing or not above 0 is refused with its
// message under the fields. Saving keeps an edited package's id and sort order (new ones: a new id, 0), then
// reads the packages again and closes; a failure, also without a store, shows "Lỗi: …" and keeps the sheet.
#include "core/repositories/RepositoryHelpers.h"
#include "modules/loyalty/models/TopupPackageModel.h"

#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;

namespace app::loyalty {

class SaveButton;

void openEditPackage(QWidget *context, std::optional<TopupPackageModel> package);

// A number as the editor shows it: its shortest exact decimal text, without a fraction when whole ("12.5", "15").
QString editableNumber(double value);

class PackageEditSheet : public QFrame {
    Q_OBJECT
public:
    explicit PackageEditSheet(std::optional<TopupPackageModel> package, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *percentField() const { return m_percent; }
    SaveButton *saveButton() const { return m_save; }
    QString errorText() const;
    // The package the fields describe, or the refusal's message.
    std::optional<TopupPackageModel> readPackage(QString *error) const;

    void save();
    void setSaving(bool saving);

private:
    std::optional<TopupPackageModel> m_package;
    QString m_newId = rows::newId();
    QLineEdit *m_name;
    QLineEdit *m_amount;
    QLineEdit *m_percent;
    QLabel *m_error;
    SaveButton *m_save;
};

} // namespace app::loyalty
