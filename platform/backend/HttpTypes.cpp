/*
 * Finds, replaces and drops entries of a header list by linear scan, matching names without regard
 * to case, so "accept" finds "Accept".
 */
#include "platform/backend/HttpTypes.h"

namespace platform::backend {

QByteArray headerValue(const HeaderList &headers, const QByteArray &name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool hasHeader(const HeaderList &headers, const QByteArray &name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The first match is overwritten in place and keeps its position and the spelling of its name;
// later entries of that name stay.
void setHeader(HeaderList &headers, const QByteArray &name, const QByteArray &value) {
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void removeHeader(HeaderList &headers, const QByteArray &name) {
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace platform::backend
