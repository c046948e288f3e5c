#pragma once
// Text rules of the REST query string: percent-encoding and how filter values are written.
#include <velico/Json.h>

#include <QByteArray>
#include <QString>

namespace platform::backend::encoding {

// Percent-encodes every byte of the UTF-8 text outside A-Z a-z 0-9 - . _ ~ (so "+" travels as %2B).
QByteArray percentEncode(const QString &text);

// A single filter value as the server reads it after "op.": strings as they are, numbers and booleans in JSON
// form, null as "null".
QString scalarText(const Json &value);

// An element of an `in.( … )` list: numbers (and booleans, null) bare, everything else double-quoted with
// backslash and double quote escaped.
QString listElement(const Json &value);

// "(a,b,\"c,d\")" for an array of values; a single value becomes a one-element list.
QString inList(const Json &values);

// A column list with whitespace outside double quotes removed ("id, name" -> "id,name").
QString cleanSelect(const QString &columns);

} // namespace platform::backend::encoding
