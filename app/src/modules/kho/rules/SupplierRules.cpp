/*
 * Holds the supplier pages' display texts and turns a form's draft into the fields to save.
 * TagSelection is the shared piece: fromCategory loads stored tags through add, the form changes
 * them with add, remove and toggle, and category joins them again for storage. Comparisons go
 * through containsName and sameName, so adding, removing and looking up agree on when two tags are
 * the same.
 */
#include "modules/kho/rules/SupplierRules.h"

#include "core/theme/AppColors.h"
#include "core/utils/NameText.h"

namespace app::kho {

QRgb supplierAvatarColor(const QString &name) {
    quint64 sum = 0;
    for (const QChar c : name) sum += c.unicode();
    // The palette must hold at least six entries. "An" is 65 + 110 = 175, and 175 % 6 picks entry
    // 1; an empty name picks entry 0.
    return AppColors::kho::avatarPalette[sum % 6];
}

QString supplierInitial(const QString &name) {
    // The empty test must come first, because at(0) needs a character.
    return name.isEmpty() ? QStringLiteral("N") : QString(name.at(0)).toUpper();
}

QList<SupplierInfoLine> supplierDetailLines(const SupplierModel &s) {
    QList<SupplierInfoLine> out;
    if (s.phone) out.append({QStringLiteral("phone"), *s.phone});
    if (s.contactPerson) out.append({QStringLiteral("person"), QStringLiteral("Liên hệ: ") + *s.contactPerson});
    if (s.paymentTerms) out.append({QStringLiteral("receipt"), *s.paymentTerms});
    if (s.bankAccount) out.append({QStringLiteral("bank"), *s.bankAccount});
    return out;
}

QString supplierCountText(qsizetype count) {
    return QString::number(count) + QStringLiteral(" nhà cung cấp đang hoạt động");
}

const QStringList &presetSupplierTags() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList tags{QStringLiteral("Rau củ quả"),
                                  QStringLiteral("Hải sản tươi"),
                                  QStringLiteral("Thịt & Gia cầm"),
                                  QStringLiteral("Đồ khô & Gia vị"),
                                  QStringLiteral("Đồ uống & Nước giải khát"),
                                  QStringLiteral("Bánh & Nguyên liệu"),
                                  QStringLiteral("Bao bì & Vật tư"),
                                  QStringLiteral("Khác")};
    return tags;
}

TagSelection TagSelection::fromCategory(const std::optional<QString> &category) {
    TagSelection out;
    // add does the trimming and drops blanks and repeats, so loaded tags obey the same rules as
    // typed ones.
    for (const QString &tag : SupplierModel::tagsOf(category)) out.add(tag);
    return out;
}

bool TagSelection::add(const QString &text) {
    const QString tag = text.trimmed();
    if (tag.isEmpty() || containsName(m_tags, tag)) return false;
    m_tags.append(tag);
    return true;
}

void TagSelection::remove(const QString &tag) {
    // Matches with sameName as contains does; otherwise toggle could find a tag and fail to take
    // it out.
    m_tags.removeIf([&](const QString &t) { return sameName(t, tag); });
}

void TagSelection::toggle(const QString &tag) {
    if (contains(tag))
        remove(tag);
    else
        add(tag);
}

bool TagSelection::contains(const QString &tag) const { return containsName(m_tags, tag); }

QStringList TagSelection::customTags() const {
    QStringList out;
    for (const QString &tag : m_tags)
        if (!containsName(presetSupplierTags(), tag)) out.append(tag);
    return out;
}

std::optional<QString> TagSelection::category() const {
    // No tags gives none instead of an empty text, the same way optionalText treats blank fields.
    if (m_tags.isEmpty()) return std::nullopt;
    return m_tags.join(QStringLiteral(", "));
}

namespace {
std::optional<QString> optionalText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}
} // namespace

SupplierFields supplierFields(const SupplierDraft &draft) {
    // Works on a copy, so the draft keeps its pending tag and a failed save can be retried from
    // it.
    TagSelection tags = draft.tags;
    // A blank or already chosen pending tag is ignored by add.
    tags.add(draft.pendingTag);
    SupplierFields f;
    f.name = draft.name.trimmed();
    f.phone = optionalText(draft.phone);
    f.contactPerson = optionalText(draft.contactPerson);
    f.email = optionalText(draft.email);
    f.address = optionalText(draft.address);
    f.bankAccount = optionalText(draft.bankAccount);
    f.paymentTerms = optionalText(draft.paymentTerms);
    f.note = optionalText(draft.note);
    f.category = tags.category();
    return f;
}

} // namespace app::kho
