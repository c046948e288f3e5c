#pragma once
// The window's notices take turns (snacks, the one in a window of its own, banners): one shows at a time, whole, in
// the window's notice band (or at the window's edge where there is none); the others wait, their time stopped. A new
// notice shows at once, and the one it covers waits behind it, then shows again for what was left of its time (a
// moment at least): every notice is seen, and none shares the band's room with another.
//
//   NoticeStage::of(window)->enter(notice, [notice](bool on) { on ? notice->resume() : notice->pause(); });
//   …   NoticeStage::of(window)->leave(notice);   // gone for good: the one waiting last comes back
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform::ui {

class NoticeStage : public QObject {
public:
    // The stage of `window` (made on first use).
    static NoticeStage *of(QWidget *window);

    // `notice` shows now (it is told `true`); the one on show waits behind it (told `false`). A notice already on the
    // stage comes to the front the same way.
    void enter(QWidget *notice, std::function<void(bool onShow)> cue);
    // `notice` goes for good; when it was on show, the one that waits first comes back.
    void leave(QWidget *notice);

    QWidget *onShow() const;
    // Every notice on the stage: the one on show first, then those waiting in the order they come back.
    QList<QWidget *> notices() const;

private:
    explicit NoticeStage(QWidget *window);
    struct Entry {
        QPointer<QWidget> notice;
        std::function<void(bool)> cue;
    };
    void dropGone();
    void cueFront();

    QList<Entry> m_entries; // the one on show first
    QPointer<QWidget> m_cued;
};

} // namespace platform::ui
