#pragma once
// Dishes cancelled or changed at the tables, as the kitchen reads them.
// `VoidNotices`: the notices not yet acknowledged ("Đã hiểu ✓" takes all shown) and not yet 30 s past the last
// change of their number. `VoidNoticeBanner` (_VoidNoticeBanner): their details, "⚠️ THÔNG BÁO SỬA ĐƠN" with
// "Đã hiểu ✓", up to three notices and "+N thông báo khác"; the kitchen opens it on demand from its header, where
// `VoidNoticeButton` ("⚠️ N sửa đơn", pulsing while notices are unread) keeps a place of its own, so the
// notices' coming and going moves no card and none lies under them.
#include "core/models/VoidNoticeModel.h"

#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <QTimer>

class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

namespace app::bep {

class VoidNotices : public QObject {
    Q_OBJECT
public:
    explicit VoidNotices(QObject *parent = nullptr);

    void setNotices(const QList<VoidNoticeModel> &notices);
    // The notices shown (newest first): not acknowledged, not hidden by the 30 s.
    QList<VoidNoticeModel> unread() const;
    void acknowledge();
    static int &autoHideMs();

signals:
    void changed();

private:
    QList<VoidNoticeModel> m_notices;
    qsizetype m_lastCount = -1;
    QSet<QString> m_dismissed;
    QTimer m_hide;
};

class VoidNoticeBanner : public QFrame {
    Q_OBJECT
public:
    explicit VoidNoticeBanner(VoidNotices *notices, QWidget *parent = nullptr);

    QStringList lineTexts() const; // the shown lines, for tests
    QPushButton *acknowledgeButton() const { return m_ack; }

signals:
    // The lines were drawn again: the height the box needs at its width may have changed.
    void linesChanged();

private:
    void render();
    void addLine(QLabel *line);

    VoidNotices *m_notices;
    QVBoxLayout *m_lines;
    QPushButton *m_ack;
};

// The header's place for the notices: hidden while none is unread, its room kept (as wide as "⚠️ 88 sửa đơn"),
// so neither it nor the header's other parts move when notices come and go.
class VoidNoticeButton : public QPushButton {
    Q_OBJECT
public:
    explicit VoidNoticeButton(VoidNotices *notices, QWidget *parent = nullptr);
    bool pulsing() const;

private:
    void render();

    VoidNotices *m_notices;
    QPropertyAnimation *m_pulse;
};

} // namespace app::bep
