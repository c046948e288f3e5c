#include "platform/ui/Banner.h"

#include "platform/ui/AnchoredFrame.h"
#include "platform/ui/Motion.h"
#include "platform/ui/WrittenText.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <deque>

namespace platform::ui {

namespace {

const char *kHostName = "velicoBannerHost";

class BannerWidget : public AnchoredFrame {
public:
    BannerWidget(QWidget *window, const QString &text, const BannerOptions &options, std::function<void()> onClose)
        : AnchoredFrame(window) {
        setObjectName(QStringLiteral("velicoBanner"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#velicoBanner { background: %1; border-bottom: 1px solid %2;"
                                     " border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }")
                          .arg(options.background.name(QColor::HexArgb), palette::line().name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(10);
        if (!options.icon.isNull()) {
            auto *icon = new QLabel(this);
            icon->setObjectName(QStringLiteral("bannerIcon"));
            icon->setPixmap(options.icon.pixmap(22, 22));
            row->addWidget(icon, 0, Qt::AlignVCenter);
        }
        m_text = new QLabel(text, this);
        m_text->setObjectName(QStringLiteral("bannerText"));
        m_text->setWordWrap(true);
        m_text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                  .arg(options.foreground.name(QColor::HexArgb)));
        row->addWidget(m_text, 1);
        auto *close = platform::ui::writtenButton(options.closeLabel, this);
        close->setObjectName(QStringLiteral("bannerClose"));
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                           " font-size: 14px; font-weight: 700; padding: 6px 10px; min-height: 20px; }")
                .arg(options.foreground.name(QColor::HexArgb)));
        connect(close, &QPushButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        row->addWidget(close, 0, Qt::AlignVCenter);
        place();
        show();
        raise();
        anim::fade(this, 0.0, 1.0, 150, QEasingCurve::OutCubic);
    }

    QString text() const { return m_text->text(); }

protected:
    void place() override {
        QWidget *window = parentWidget();
        const int width = qMin(window->width(), 720);
        const int height = heightAt(width);
        setGeometry((window->width() - width) / 2, 0, width, height);
    }

private:
    QLabel *m_text;
};

// One per window: the banner on show and the queue behind it.
class BannerHost : public QObject {
public:
    explicit BannerHost(QWidget *window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(kHostName));
    }

    static BannerHost *of(QWidget *context, bool create) {
        if (!context) return nullptr;
        QWidget *window = context->window();
        if (auto *host = window->findChild<BannerHost *>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly))
            return host;
        return create ? new BannerHost(window) : nullptr;
    }

    void enqueue(const QString &text, const BannerOptions &options) {
        m_pending.push_back({text, options});
        if (!m_current) next();
    }

    void hideCurrent() {
        if (!m_current) return;
        QPointer<BannerWidget> leaving = m_current;
        m_current = nullptr;
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        QAbstractAnimation *out = anim::fade(leaving, anim::opacity(leaving), 0.0, 150, QEasingCurve::InCubic);
        connect(out, &QAbstractAnimation::finished, leaving, &QObject::deleteLater);
        next();
    }

    void clear() {
        m_pending.clear();
        if (m_current) m_current->deleteLater();
        m_current = nullptr;
    }

    BannerWidget *current() const { return m_current; }
    int queued() const { return int(m_pending.size()); }

private:
    void next() {
        if (m_pending.empty() || !m_window) return;
        const auto [text, options] = m_pending.front();
        m_pending.pop_front();
        QPointer<BannerHost> self(this);
        m_current = new BannerWidget(m_window, text, options, [self] {
            if (self) self->hideCurrent();
        });
    }

    QPointer<QWidget> m_window;
    QPointer<BannerWidget> m_current;
    std::deque<std::pair<QString, BannerOptions>> m_pending;
};

} // namespace

void Banner::show(QWidget *context, const QString &text, BannerOptions options) {
    if (BannerHost *host = BannerHost::of(context, true)) host->enqueue(text, options);
}

void Banner::hideCurrent(QWidget *context) {
    if (BannerHost *host = BannerHost::of(context, false)) host->hideCurrent();
}

QWidget *Banner::current(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host ? host->current() : nullptr;
}

QString Banner::currentText(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host && host->current() ? static_cast<BannerWidget *>(host->current())->text() : QString();
}

int Banner::queued(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host ? host->queued() : 0;
}

void Banner::clear(QWidget *context) {
    if (BannerHost *host = BannerHost::of(context, false)) host->clear();
}

} // namespace platform::ui
