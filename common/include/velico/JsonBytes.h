#pragma once
// Bytes on the method channels travel as JSON binary values.
#include "velico/Json.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace velico {

inline Json bytesToJson(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    return Json::binary(std::vector<std::uint8_t>(p, p + bytes.size()));
}

// The bytes of a JSON binary value; `ok` is false for any other value.
inline QByteArray jsonToBytes(const Json &value, bool *ok = nullptr) {
    if (!value.is_binary()) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    const auto &bin = value.get_binary();
    return QByteArray(reinterpret_cast<const char *>(bin.data()), qsizetype(bin.size()));
}

} // namespace velico
