#pragma once
// A plainly labelled page for a route whose screen is not built yet.
#include <QWidget>

namespace app {

class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    // `title` names the screen, e.g. "Màn hình đăng nhập"; the page reads "<title> — đang xây dựng".
    explicit PlaceholderScreen(const QString &title, QWidget *parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace app
