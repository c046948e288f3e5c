/*
 * Stores, reads and deletes the bytes of object versions as files below one root directory. Each
 * operation gets its file name from the same path function, which checks the bucket id and the
 * version before joining them, so a refused name throws before the disk is touched.
 */
#include "storage/ObjectFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <stdexcept>

namespace backend::storage {

// The root is made absolute once, so a later change of the working directory does not move the
// store.
ObjectFiles::ObjectFiles(QString root) : m_root(QDir(root).absolutePath()) {}

// The form without braces is the one that versionName in pathOf() accepts.
QString ObjectFiles::newVersion() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString ObjectFiles::pathOf(const QString &bucket, const QString &version) const {
    static const QRegularExpression bucketName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,62}$"));
    static const QRegularExpression versionName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The pattern allows dots after the first character, so a double dot as in "a..b" needs its
    // own test.
    if (!bucketName.match(bucket).hasMatch() || bucket.contains(QLatin1String("..")))
        throw std::invalid_argument("not a bucket id: " + bucket.toStdString());
    if (!versionName.match(version).hasMatch()) throw std::invalid_argument("not a version: " + version.toStdString());
    // The two-character level spreads a bucket's files over at most 256 directories, as both
    // characters are hex digits.
    return m_root + QLatin1Char('/') + bucket + QLatin1Char('/') + version.left(2) + QLatin1Char('/') + version;
}

void ObjectFiles::write(const QString &bucket, const QString &version, const QByteArray &bytes) const {
    const QString path = pathOf(bucket, version);
    // Drops the last path component, leaving the directory that must exist before the file can be
    // opened.
    const QString dir = path.section(QLatin1Char('/'), 0, -2);
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create " + dir.toStdString());
    QSaveFile f(path);
    // Until commit() succeeds the target path is untouched, so a short write or a full disk leaves
    // no partial version behind.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

std::optional<QByteArray> ObjectFiles::read(const QString &bucket, const QString &version) const {
    QFile f(pathOf(bucket, version));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

void ObjectFiles::remove(const QString &bucket, const QString &version) const { QFile::remove(pathOf(bucket, version)); }

} // namespace backend::storage
