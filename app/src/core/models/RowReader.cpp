/*
 * Reads single columns of a JSON row with a check of their kind, for the models' fromMap
 * functions. Each typed read first asks value(), which folds missing and null into one case, then
 * either takes the fallback or checks the kind and converts. A wrong kind ends in fail(), which
 * throws with the table and column named. rowInstant stands apart: it takes the row directly and
 * reports trouble as an invalid time.
 */
#include "core/models/RowReader.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace app {

// Keeps a reference to the row and the bare table pointer, not copies, so both must outlive the
// reader.
RowReader::RowReader(const Json &row, const char *table) : m_row(row), m_table(table) {
    if (!row.is_object())
        throw RowFormatError(QStringLiteral("Không đọc được dòng %1: không phải một đối tượng").arg(QString::fromUtf8(table)));
}

// The pointer leads into the row itself and holds only while the row is unchanged.
const Json *RowReader::value(const char *column) const {
    const auto it = m_row.find(column);
    if (it == m_row.end() || it->is_null()) return nullptr;
    return &*it;
}

void RowReader::fail(const char *column, const char *expected) const {
    throw RowFormatError(QStringLiteral("Không đọc được dòng %1: cột %2 phải là %3")
                             .arg(QString::fromUtf8(m_table), QLatin1String(column), QString::fromUtf8(expected)));
}

QString RowReader::requiredText(const char *column) const {
    const Json *v = value(column);
    // fail() never returns, so `v` is not null past this line.
    if (!v || !v->is_string()) fail(column, "văn bản");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QString> RowReader::optionalText(const char *column) const {
    const Json *v = value(column);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(column, "văn bản");
    return QString::fromStdString(v->get<std::string>());
}

QString RowReader::text(const char *column, const QString &fallback) const {
    // Only a missing or null column takes the fallback; an empty text is returned as it is.
    return optionalText(column).value_or(fallback);
}

double RowReader::number(const char *column, double fallback) const {
    const Json *v = value(column);
    if (!v) return fallback;
    if (!v->is_number()) fail(column, "số");
    return v->get<double>();
}

double RowReader::requiredNumber(const char *column) const {
    const Json *v = value(column);
    // Unlike number(), a missing column fails here, so a required amount cannot pass as 0.
    if (!v || !v->is_number()) fail(column, "số");
    return v->get<double>();
}

int RowReader::wholeNumber(const char *column, int fallback) const {
    const Json *v = value(column);
    if (!v) return fallback;
    if (v->is_number_integer()) return int(std::clamp<long long>(v->get<long long>(), INT_MIN, INT_MAX));
    if (v->is_number_unsigned()) return int(std::min<unsigned long long>(v->get<unsigned long long>(), INT_MAX));
    if (!v->is_number_float()) fail(column, "số");
    // Cuts toward zero: 3.7 gives 3 and -3.7 gives -3.
    const double d = std::trunc(v->get<double>());
    // NaN has no place in a range, so clamping would not catch it, and converting it to int is
    // undefined.
    if (std::isnan(d)) fail(column, "số");
    // Clamped while still a double, since converting an out-of-range real to int is undefined;
    // 1e12 gives INT_MAX.
    return int(std::clamp<double>(d, INT_MIN, INT_MAX));
}

int RowReader::integer(const char *column, int fallback) const {
    const Json *v = value(column);
    if (!v) return fallback;
    if (!v->is_number_integer()) fail(column, "số nguyên");
    // Unsigned values are taken first and capped from above only, because a large one would not
    // fit the signed read below.
    if (v->is_number_unsigned()) return int(std::min<unsigned long long>(v->get<unsigned long long>(), INT_MAX));
    return int(std::clamp<long long>(v->get<long long>(), INT_MIN, INT_MAX));
}

bool RowReader::boolean(const char *column, bool fallback) const {
    const Json *v = value(column);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(column, "true/false");
    return v->get<bool>();
}

// Runs the ordinary read for its check and drops the result; a missing or null column passes.
void RowReader::expectText(const char *column) const { (void)optionalText(column); }

void RowReader::expectBoolean(const char *column) const { (void)boolean(column, false); }

QDateTime rowInstant(const Json &row, const char *column) {
    const auto it = row.find(column);
    // Missing and non-text values both give an invalid time without throwing, so a caller that
    // must tell them apart checks the column first.
    if (it == row.end() || !it->is_string()) return {};
    const QDateTime at = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
    // An offset in the text is applied: 07:00+07:00 becomes 00:00 UTC. Qt reads a text without an
    // offset as local time before this conversion.
    return at.isValid() ? at.toUTC() : QDateTime();
}

} // namespace app
