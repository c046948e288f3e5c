#pragma once
// Saves that keep one client-made id across their retries, so a save whose answer was lost is written once.
// What each attempt came to decides whether the id is kept and what the form may show:
//   Written          the row was written now
//   StoredSame       the id was written before, with what the form sends now: success as for Written
//   StoredDifferent  the id was written before, with other values: never the success of the new values
//   Refused          nothing was written (a check before sending, or a 4xx refusal)
//   Unknown          no usable answer (dropped connection, time-out, 5xx): the row may or may not exist
#include "platform/errors/AppError.h"

#include <velico/Json.h>

#include <QList>
#include <QString>
#include <exception>
#include <optional>

namespace app::rows {

enum class SaveOutcome { Written, StoredSame, StoredDifferent, Refused, Unknown };

// An error raised after the request was sent whose answer could not be used ("Không lưu được …" when the
// read-back fails): its text shows like any error, but the save counts as unknown.
class OutcomeUnknown : public platform::AppError {
public:
    using AppError::AppError;
};

// A create whose id was stored before with other values: nothing new was written. `stored` is the row as it is
// stored, so the form can show it.
class StoredDifferently : public platform::AppError {
public:
    StoredDifferently(const QString &message, Json stored) : AppError(message), m_stored(std::move(stored)) {}
    const Json &stored() const { return m_stored; }

private:
    Json m_stored;
};

// What a failed save came to: a user-facing refusal (AppError), ClientUnavailable or a 4xx answer other than
// 408 is Refused; StoredDifferently is StoredDifferent; no answer, 408, 5xx, OutcomeUnknown and anything else is
// Unknown.
SaveOutcome failureOutcome(std::exception_ptr error);

// A write function's answer: `created` true → Written; false → `same` ? StoredSame : StoredDifferent
// (an answer without `same` says what was stored rather than claim success). No `created` member → Written.
SaveOutcome answerOutcome(const Json &answer);

// Whether `stored` holds what `sent` has under each of `columns`: numbers by value (12 == 12.0), texts composed
// (as they are sent) and booleans exactly, null the same as missing, arrays and objects by value.
bool sameColumns(const Json &sent, const Json &stored, const QList<const char *> &columns);

// The id of one form's save.
class KeptSaveId {
public:
    // The id for this attempt: made on first use and kept until an outcome settles it.
    QString take();
    // Written / StoredSame / StoredDifferent: forget the id (the next save is a new write).
    // Refused: forget it, unless an earlier attempt's outcome is unknown (the row may exist under it).
    // Unknown: keep it and mark the outcome unknown.
    void settle(SaveOutcome outcome);
    // Settles from a failure (failureOutcome) and answers the outcome.
    SaveOutcome settleFailure(std::exception_ptr error);
    // Seeds the id the form shows before its first save (a page that displays the number it will save under).
    void seed(const QString &id) {
        if (m_id.isEmpty()) m_id = id;
    }
    bool unknown() const { return m_unknown; }
    const QString &id() const { return m_id; }

private:
    QString m_id;
    bool m_unknown = false;
};

// What a save answered, with what is stored when it differs from what was sent.
template <typename T>
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Written;
    std::optional<T> stored;
    bool succeeded() const { return outcome == SaveOutcome::Written || outcome == SaveOutcome::StoredSame; }
};

// Shown under a form's fields while the outcome of an attempt is unknown.
QString outcomeUnknownNotice();
// `what` + " đã được lưu trước đó với " + `values` + "." ("Giao dịch đã được lưu trước đó với số tiền 500,000đ.").
QString storedEarlierText(const QString &what, const QString &values);

} // namespace app::rows
