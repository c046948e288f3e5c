#pragma once
// The supplier pages' rules: avatar colour and letter, the card's detail lines, the count line, the form's tags
// and the values a form saves.
#include "modules/kho/models/SupplierModel.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace app::kho {

// `_avatarColor`: the sum of the name's UTF-16 code units modulo 6 picks the palette entry ("An" blue, "Đà" red,
// "" purple).
QRgb supplierAvatarColor(const QString &name);
// The first code unit of the name in capitals, "N" for an empty name.
QString supplierInitial(const QString &name);

// The card's detail box: phone, "Liên hệ: " + contact person, payment terms, bank account, each when present.
struct SupplierInfoLine {
    QString icon;
    QString text;
};
QList<SupplierInfoLine> supplierDetailLines(const SupplierModel &supplier);

// "3 nhà cung cấp đang hoạt động".
QString supplierCountText(qsizetype count);

// The eight preset tags, in order.
const QStringList &presetSupplierTags();

// The chosen tags in the order they were chosen, each once (exact text).
class TagSelection {
public:
    TagSelection() = default;
    // From a stored category: split on ",", trimmed, empty and repeated pieces dropped.
    static TagSelection fromCategory(const std::optional<QString> &category);

    // Tags are names: one typed with combining marks is the same tag as its composed form.
    // Adds the trimmed text (nothing for blank or already chosen text); whether it was added.
    bool add(const QString &text);
    void remove(const QString &tag);
    // Adds or takes out a preset.
    void toggle(const QString &tag);
    bool contains(const QString &tag) const;
    const QStringList &tags() const { return m_tags; }
    // The chosen tags that are not presets, in order.
    QStringList customTags() const;
    // Joined by ", "; none when nothing is chosen.
    std::optional<QString> category() const;

private:
    QStringList m_tags;
};

// What the form holds when it saves.
struct SupplierDraft {
    QString name;
    QString phone;
    QString contactPerson;
    QString email;
    QString address;
    QString bankAccount;
    QString paymentTerms;
    QString note;
    QString pendingTag; // text left in the tag input: stored as a tag after the chosen ones
    TagSelection tags;
};
// Trimmed values, blanks as none, the leftover tag added to the category. The name must not be blank (the form
// checks it first).
SupplierFields supplierFields(const SupplierDraft &draft);

} // namespace app::kho
