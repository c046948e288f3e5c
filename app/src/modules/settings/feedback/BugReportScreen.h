#pragma once
// The feedback page: a kind, a description (at most 500 characters), an optional picture from the camera or the
// library, sent through BugReporterService. Success closes the page; a failure keeps everything entered.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
enum class ImageSource;
}

namespace app::settings {

class BugReportScreen : public QWidget {
    Q_OBJECT
public:
    struct Kind {
        QString key, label, icon;
        QRgb color;
    };
    static const QList<Kind> &kinds();
    // "[<kind>] <trimmed description>"
    static QString reportText(const QString &kind, const QString &description);

    explicit BugReportScreen(QWidget *parent = nullptr);

    QString kind() const { return m_kind; }
    void selectKind(const QString &key);
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPushButton *sendButton() const { return m_send; }
    std::optional<QString> picture() const { return m_picture; }
    void removePicture();
    bool isSending() const { return m_sending; }

    static QCoro::Task<> _pickImage(QPointer<BugReportScreen> self, platform::ImageSource source);
    void _submit();

private:
    void render();
    void setSending(bool sending);
    static QCoro::Task<> send(QPointer<BugReportScreen> self, QString description);

    QString m_kind = QStringLiteral("bug");
    std::optional<QString> m_picture;
    bool m_sending = false;
    QList<QPushButton *> m_chips;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_previewBox = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace app::settings
