#pragma once
// Object names: what a client may call an object, and how a name sent by a client is normalised.
//
// A name is a relative path inside its bucket. Empty segments in the middle or at the end are dropped
// ("a//b/" → "a/b"); a name that is empty, absolute (leading "/"), has a "." or ".." segment, a backslash, a
// control character (NUL included), a character outside ASCII letters, digits, space and _/!.*'()&$=@;:+,?- or
// more than 1024 bytes is refused with InvalidKey. Names never reach the file system (bytes are stored by version).
#include <QString>

namespace backend::storage {

// The normalised name, or throws the InvalidKey ApiError.
QString normaliseObjectKey(const QString &raw);
bool isAllowedKeyCharacter(QChar c);

// "bucket/some/name" → {"bucket", "some/name"} (name not yet normalised; empty when missing).
struct BucketPath {
    QString bucket;
    QString name;
};
BucketPath splitBucketPath(const QString &rest);

// A list prefix: leading and trailing slashes dropped, runs of "/" collapsed ("" lists the bucket's top level).
QString normalisePrefix(const QString &raw);

} // namespace backend::storage
