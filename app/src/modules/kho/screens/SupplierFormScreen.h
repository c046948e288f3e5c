#pragma once
// `SupplierFormScreen`: a supplier added (no supplier given) or edited. Four sections: basic details (the name
// is required: "Bắt buộc nhập"), the main goods as tags (eight presets and custom tags, kept in the order
// chosen; text left in the tag input is saved as a tag too), payment details, address and note. Blank fields are
// stored as none. Saving closes the page with true; both save buttons share one saving flag.
//
// A new supplier's id is kept while an attempt's outcome is unknown (the band "saveNotice" says so), so a save
// whose answer was lost writes one supplier. When that id already holds other values the page becomes the stored
// supplier's edit with what was typed still in the fields: saving again updates it.
#include "core/repositories/KeptSave.h"
#include "modules/kho/models/SupplierModel.h"
#include "modules/kho/rules/SupplierRules.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace app {

class KhoChip;
class KhoPageBar;

class SupplierFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupplierFormScreen(std::optional<SupplierModel> supplier = std::nullopt, QWidget *parent = nullptr);

    bool isEdit() const { return m_supplier.has_value(); }
    bool isSaving() const { return m_saving; }

    enum Field { Name, Phone, Contact, Email, PaymentTerms, BankAccount, FieldCount };
    QLineEdit *field(Field f) const { return m_fields[f]; }
    QPlainTextEdit *addressField() const { return m_address; }
    QPlainTextEdit *noteField() const { return m_note; }
    QLineEdit *tagInput() const { return m_tagInput; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *topSave() const { return m_topSave; }
    QPushButton *bottomSave() const { return m_bottomSave; }
    QList<KhoChip *> tagChips() const;
    QStringList chosenTags() const { return m_tags.tags(); }

    // `_addCustomTag` and `_submit`.
    void addCustomTag(const QString &text);
    void submit();
    void setSaving(bool saving);
    // What a save came to (the page's own flow; public for its coroutine).
    void settle(const rows::SaveResult<SupplierModel> &result, bool edit);
    void fail(std::exception_ptr error);

private:
    void renderTags();

    std::optional<SupplierModel> m_supplier;
    rows::KeptSaveId m_newId; // a new supplier's id, kept while an attempt's outcome is unknown
    kho::TagSelection m_tags;
    bool m_saving = false;
    QLineEdit *m_fields[FieldCount];
    QPlainTextEdit *m_address;
    QPlainTextEdit *m_note;
    QLineEdit *m_tagInput;
    QLabel *m_nameError;
    QLabel *m_notice;
    QWidget *m_chipBox;
    KhoPageBar *m_bar;
    QPushButton *m_topSave;
    QPushButton *m_bottomSave;
    QWidget *m_bottomRing;
};

} // namespace app
