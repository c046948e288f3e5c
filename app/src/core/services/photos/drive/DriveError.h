#pragma once
// A failure of a photo-drive request: the HTTP status (0 when no answer came) and the service's message.
#include <QString>
#include <stdexcept>

namespace app {

class DriveError : public std::runtime_error {
public:
    DriveError(int status, const QString &message)
        : std::runtime_error(message.toStdString()), m_status(status), m_message(message) {}
    int status() const { return m_status; }
    const QString &message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

} // namespace app
