#pragma once
// The bytes of objects on disk: <root>/<bucket>/<first two characters of the version>/<version>. Versions are
// UUIDs made by the server, so nothing a client sends becomes part of a file path; bucket ids are checked too.
#include <QByteArray>
#include <QString>
#include <optional>

namespace backend::storage {

class ObjectFiles {
public:
    explicit ObjectFiles(QString root);

    const QString &root() const { return m_root; }
    // A fresh version id.
    static QString newVersion();
    // Writes the bytes of a version (atomically: a temporary file renamed into place). Throws std::runtime_error.
    void write(const QString &bucket, const QString &version, const QByteArray &bytes) const;
    // The bytes of a version, or nullopt when the file is missing.
    std::optional<QByteArray> read(const QString &bucket, const QString &version) const;
    // Removes a version's file; a missing file is not an error.
    void remove(const QString &bucket, const QString &version) const;

    // The file of a version; throws std::invalid_argument for a bucket or version that is not a plain name.
    QString pathOf(const QString &bucket, const QString &version) const;

private:
    QString m_root;
};

} // namespace backend::storage
