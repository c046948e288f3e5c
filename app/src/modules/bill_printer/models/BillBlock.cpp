/*
 * Builds receipt blocks, reads their settings by kind and converts them to and from JSON. The cfg
 * getters share setting(), which finds the raw value, and then check its kind themselves, so a
 * setting of the wrong kind falls back instead of throwing. make and copyWith turn a config that
 * is not an object into an empty one, while fromJson throws for it unless it is null.
 */
#include "modules/bill_printer/models/BillBlock.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"

namespace app::bill_printer {

namespace {

// The pointer refers into `config`, so it is valid only while that object is unchanged; null
// covers both a missing key and a config that is not an object.
const Json *setting(const Json &config, const char *key) {
    if (!config.is_object()) return nullptr;
    const auto it = config.find(key);
    return it == config.end() ? nullptr : &*it;
}

} // namespace

BillBlock BillBlock::create(BillBlockType type) { return make(type, defaultConfig(type)); }

BillBlock BillBlock::make(BillBlockType type, Json config) {
    BillBlock block;
    block.id = rows::newId();
    block.type = type;
    block.enabled = true;
    block.config = config.is_object() ? std::move(config) : Json::object();
    return block;
}

QString BillBlock::cfgText(const char *key, const QString &fallback) const {
    const Json *v = setting(config, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : fallback;
}

qint64 BillBlock::cfgInt(const char *key, qint64 fallback) const {
    const Json *v = setting(config, key);
    if (!v || !v->is_number_integer()) return fallback;
    // Caps before the cast: 18446744073709551615 would otherwise turn negative as qint64, and
    // gives 9223372036854775807 instead.
    if (v->is_number_unsigned()) return qint64(std::min<quint64>(v->get<quint64>(), quint64(INT64_MAX)));
    return v->get<qint64>();
}

double BillBlock::cfgReal(const char *key, double fallback) const {
    const Json *v = setting(config, key);
    return v && v->is_number_float() ? v->get<double>() : fallback;
}

bool BillBlock::cfgBool(const char *key, bool fallback) const {
    const Json *v = setting(config, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

BillBlock BillBlock::copyWith(Json newConfig) const {
    BillBlock copy = *this;
    copy.config = newConfig.is_object() ? std::move(newConfig) : Json::object();
    return copy;
}

Json BillBlock::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["type"] = billBlockTypeName(type).toStdString();
    json["enabled"] = enabled;
    json["config"] = config;
    return json;
}

BillBlock BillBlock::fromJson(const Json &json) {
    const RowReader r(json, "block hoá đơn");
    BillBlock block;
    block.type = billBlockTypeNamed(r.text("type", QString())).value_or(BillBlockType::customText);
    // Reading the same JSON without an id twice gives blocks that compare unequal, since
    // operator== includes the new id.
    block.id = r.optionalText("id").value_or(rows::newId());
    block.enabled = r.boolean("enabled", true);
    const auto it = json.find("config");
    if (it != json.end() && !it->is_null()) {
        if (!it->is_object())
            throw RowFormatError(QStringLiteral("Không đọc được block hoá đơn: config phải là một đối tượng"));
        block.config = *it;
    }
    return block;
}

} // namespace app::bill_printer
