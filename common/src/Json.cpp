/*
 * Converts between bytes and Json, and compiles the template that the header declares extern.
 */
#include "velico/Json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace velico {

Json parseJson(const QByteArray &bytes) { return Json::parse(bytes.constData(), bytes.constData() + bytes.size()); }

QByteArray dumpJson(const Json &j) {
    // -1 means no line breaks; false keeps non-ASCII letters unescaped.
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace velico
