/*
 * Turns the raw columns of a payslip dispute row into display text. The field and status readers
 * go through disputeText, which yields an empty string for a column it cannot use, and then put
 * their default in its place. Keys stay untranslated until disputeFieldLabel.
 */
#include "modules/tinhluong/rules/DisputeText.h"

#include <QDateTime>

namespace app::tinhluong {

const QStringList &disputeFields() {
    static const QStringList fields = {QStringLiteral("total_hours"), QStringLiteral("overtime"),
                                       QStringLiteral("deduction"), QStringLiteral("other")};
    return fields;
}

QString disputeFieldLabel(const QString &field) {
    if (field == QLatin1String("total_hours")) return QStringLiteral("Giờ làm sai");
    if (field == QLatin1String("overtime")) return QStringLiteral("Tăng ca sai");
    if (field == QLatin1String("deduction")) return QStringLiteral("Khấu trừ sai");
    if (field == QLatin1String("other")) return QStringLiteral("Vấn đề khác");
    return field;
}

QString disputeText(const Json &row, const char *column) {
    const auto it = row.find(column);
    // A JSON null or a number fails is_string, so it ends up like a missing column.
    if (it == row.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

QString disputeField(const Json &row) {
    const QString field = disputeText(row, "field");
    return field.isEmpty() ? QStringLiteral("other") : field;
}

QString disputeStatus(const Json &row) {
    const QString status = disputeText(row, "status");
    return status.isEmpty() ? QStringLiteral("open") : status;
}

QString disputeDate(const QString &createdAt) {
    const QDateTime t = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!t.isValid()) return {};
    // The day can differ from the stored one: 18:30 UTC on 1 March shows as 02/03 at UTC+7.
    return t.toLocalTime().toString(QStringLiteral("dd/MM"));
}

} // namespace app::tinhluong
