#pragma once
// Typed reads of one back-end row (a JSON object keyed by column name) for the models' fromMap.
// A missing or null column takes the default; a column holding the wrong kind of value makes the row
// unreadable (RowFormatError), so a bad row fails the read instead of turning into zeros.
#include "platform/errors/AppError.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

class RowFormatError : public platform::AppError {
public:
    using platform::AppError::AppError;
};

class RowReader {
public:
    // `table` names the row in error messages. Throws RowFormatError when `row` is not an object.
    RowReader(const Json &row, const char *table);

    QString requiredText(const char *column) const;
    std::optional<QString> optionalText(const char *column) const;
    QString text(const char *column, const QString &fallback) const;
    // Whole numbers and reals, widened to a real.
    double number(const char *column, double fallback = 0) const;
    double requiredNumber(const char *column) const;
    // A number truncated toward zero (and kept within the range of int).
    int wholeNumber(const char *column, int fallback = 0) const;
    bool boolean(const char *column, bool fallback) const;
    // A JSON integer only: a real (12.0 included) is the wrong kind. Kept within the range of int.
    int integer(const char *column, int fallback) const;

    // Columns that are not kept but must still hold the right kind of value when present.
    void expectText(const char *column) const;
    void expectBoolean(const char *column) const;

private:
    const Json *value(const char *column) const; // nullptr when missing or null
    [[noreturn]] void fail(const char *column, const char *expected) const;

    const Json &m_row;
    const char *m_table;
};

// An ISO-8601 instant of a row (UTC), or an invalid one when the value is missing or does not read as one.
QDateTime rowInstant(const Json &row, const char *column);

} // namespace app
