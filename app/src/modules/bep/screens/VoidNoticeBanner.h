#pragma once
// `_VoidNoticeBanner`: dishes cancelled or changed at the tables, floating over the board: up to three notices,
// "+N thông báo khác", "Đã hiểu ✓" hides all shown; they also hide 30 s after the last change of their number.
#include "core/models/VoidNoticeModel.h"

#include <QFrame>
#include <QSet>
#include <QTimer>

class QPushButton;
class QVBoxLayout;

namespace app::bep {

class VoidNoticeBanner : public QFrame {
    Q_OBJECT
public:
    explicit VoidNoticeBanner(QWidget *parent = nullptr);

    void setNotices(const QList<VoidNoticeModel> &notices);
    QStringList lineTexts() const; // the shown lines, for tests
    QPushButton *acknowledgeButton() const { return m_ack; }
    static int &autoHideMs();

private:
    void render();

    QList<VoidNoticeModel> m_notices;
    qsizetype m_lastCount = -1;
    QSet<QString> m_dismissed;
    QTimer m_hide;
    QVBoxLayout *m_lines;
    QPushButton *m_ack;
};

} // namespace app::bep
