/*
 * Keeps a window's notices in a list whose first entry is the one to show, and tells them through
 * their callbacks when to show and when to wait. `enter` and `leave` change the list, then
 * `cueFront` compares its head with `m_cued`, the notice last told to show, and sends cues only if
 * they differ. A deleted notice leaves the same way, through its `destroyed` signal.
 */
#include "platform/ui/NoticeStage.h"

#include <QWidget>

namespace platform::ui {

namespace {
const char *const kStageName = "velicoNoticeStage";
}

NoticeStage::NoticeStage(QWidget *window) : QObject(window) { setObjectName(QString::fromLatin1(kStageName)); }

NoticeStage *NoticeStage::of(QWidget *window) {
    if (!window) return nullptr;
    window = window->window();
    // The stage is found again by its object name, so no other direct child of the window may use
    // that name.
    if (auto *stage = window->findChild<NoticeStage *>(QString::fromLatin1(kStageName), Qt::FindDirectChildrenOnly))
        return stage;
    return new NoticeStage(window);
}

void NoticeStage::dropGone() {
    m_entries.removeIf([](const Entry &e) { return e.notice.isNull(); });
}

void NoticeStage::enter(QWidget *notice, std::function<void(bool)> cue) {
    if (!notice) return;
    dropGone();
    const bool known = m_entries.removeIf([notice](const Entry &e) { return e.notice == notice; }) > 0;
    m_entries.prepend(Entry{notice, std::move(cue)});
    // Gone without a word (deleted): the next one comes.
    if (!known)
        connect(notice, &QObject::destroyed, this, [this] {
            dropGone();
            cueFront();
        });
    cueFront();
}

void NoticeStage::leave(QWidget *notice) {
    const bool wasOnShow = m_cued == notice;
    m_entries.removeIf([notice](const Entry &e) { return e.notice == notice || e.notice.isNull(); });
    if (wasOnShow) m_cued = nullptr;
    cueFront();
}

void NoticeStage::cueFront() {
    QWidget *front = m_entries.isEmpty() ? nullptr : m_entries.first().notice.data();
    if (front == m_cued) return;
    // The one on show waits first (its room is free before the next one takes it).
    if (m_cued) {
        for (const Entry &e : std::as_const(m_entries))
            if (e.notice == m_cued && e.cue) e.cue(false);
    }
    // Set before the cue runs, so a callback that enters or leaves sees the new state. The
    // callback is copied because its entry may be removed while it runs.
    m_cued = front;
    if (!front) return;
    const auto cue = m_entries.first().cue;
    if (cue) cue(true);
}

QWidget *NoticeStage::onShow() const { return m_cued; }

QList<QWidget *> NoticeStage::notices() const {
    QList<QWidget *> out;
    for (const Entry &e : m_entries)
        if (e.notice) out << e.notice;
    return out;
}

} // namespace platform::ui
