#pragma once
// An error whose text is meant for the user (Vietnamese), shown by screens after "Lỗi: ".
#include <QString>
#include <stdexcept>

namespace platform {

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The text of any exception as the screens show it.
inline QString errorText(const std::exception &e) {
    if (auto *app = dynamic_cast<const AppError *>(&e)) return app->message();
    return QString::fromUtf8(e.what());
}

inline QString errorText(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("Lỗi không xác định");
}

} // namespace platform
