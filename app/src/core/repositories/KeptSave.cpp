/*
 * Sorts the result of a save into a SaveOutcome and lets that decide whether its id is used again.
 * An exception goes through failureOutcome and a write function's answer through answerOutcome,
 * while sameColumns compares a sent row with the stored one. KeptSaveId acts on these outcomes:
 * take gives the id for an attempt, and settle or settleFailure must follow, so that the next take
 * gives the same id or a new one.
 */
#include "core/repositories/KeptSave.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"

#include <velico/ComposedText.h>

namespace app::rows {

using platform::backend::BackendError;
using platform::backend::ClientUnavailable;
using platform::backend::NetworkError;

// Rethrows the error to sort it by type. OutcomeUnknown and StoredDifferently derive from
// AppError, so their handlers must stand before its own or both would count as Refused.
SaveOutcome failureOutcome(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const OutcomeUnknown &) {
        return SaveOutcome::Unknown;
    } catch (const StoredDifferently &) {
        return SaveOutcome::StoredDifferent;
    } catch (const platform::AppError &) {
        return SaveOutcome::Refused;
    } catch (const ClientUnavailable &) {
        return SaveOutcome::Refused;
    } catch (const NetworkError &) {
        return SaveOutcome::Unknown;
    } catch (const BackendError &e) {
        return e.isRefusal() ? SaveOutcome::Refused : SaveOutcome::Unknown;
    } catch (...) {
        return SaveOutcome::Unknown;
    }
    // Reached with a null pointer, when there was nothing to rethrow.
    return SaveOutcome::Unknown;
}

SaveOutcome answerOutcome(const Json &answer) {
    if (!answer.is_object()) return SaveOutcome::Written;
    const auto created = answer.find("created");
    // A `created` that is not a boolean counts as Written too.
    if (created == answer.end() || !created->is_boolean() || created->get<bool>()) return SaveOutcome::Written;
    const auto same = answer.find("same");
    return same != answer.end() && same->is_boolean() && same->get<bool>() ? SaveOutcome::StoredSame
                                                                           : SaveOutcome::StoredDifferent;
}

namespace {

const Json &member(const Json &object, const char *key) {
    // Static, so the reference returned for a missing key stays valid after the call.
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool sameValue(const Json &a, const Json &b) {
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    if (a.is_array() && b.is_array()) {
        // Order counts as well: [1,2] and [2,1] differ.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!sameValue(it.value(), member(b, it.key().c_str()))) return false;
        // The first loop misses keys that only `b` has: {"x":1} equals {"x":1,"y":null} but not
        // {"x":1,"y":2}.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key()) && !it.value().is_null()) return false;
        return true;
    }
    // Texts are sent composed (QueryBuilder): a text typed with combining marks is stored as its composed form.
    if (a.is_string() && b.is_string())
        return a == b || velico::composedUtf8(a.get<std::string>()) == velico::composedUtf8(b.get<std::string>());
    return a == b;
}

} // namespace

bool sameColumns(const Json &sent, const Json &stored, const QList<const char *> &columns) {
    for (const char *column : columns)
        if (!sameValue(member(sent, column), member(stored, column))) return false;
    return true;
}

QString KeptSaveId::take() {
    if (m_id.isEmpty()) m_id = newId();
    return m_id;
}

void KeptSaveId::settle(SaveOutcome outcome) {
    switch (outcome) {
    case SaveOutcome::Written:
    case SaveOutcome::StoredSame:
    case SaveOutcome::StoredDifferent:
        m_id.clear();
        m_unknown = false;
        break;
    case SaveOutcome::Refused:
        // Unknown followed by Refused keeps the id and the mark; Refused alone drops the id, so
        // the next take makes a new one.
        if (!m_unknown) m_id.clear();
        break;
    case SaveOutcome::Unknown:
        m_unknown = true;
        break;
    }
}

SaveOutcome KeptSaveId::settleFailure(std::exception_ptr error) {
    const SaveOutcome outcome = failureOutcome(error);
    settle(outcome);
    return outcome;
}

QString outcomeUnknownNotice() {
    return QStringLiteral("⚠️ Chưa rõ lần lưu trước đã được ghi hay chưa. Lưu lại sẽ kiểm tra, không ghi hai "
                          "lần.");
}

QString storedEarlierText(const QString &what, const QString &values) {
    return what + QStringLiteral(" đã được lưu trước đó với ") + values + QLatin1Char('.');
}

} // namespace app::rows
