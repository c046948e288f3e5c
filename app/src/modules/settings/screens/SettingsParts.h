#pragma once
// Building blocks of the settings pages: the page bar, section headers, tiles, white cards and the store-setting
// write they share.
#include <QFrame>
#include <QString>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace app::settings {

// A navy page bar with the title and, when `withBack`, a back arrow that pops the page.
QFrame *makePageBar(QWidget *page, const QString &title, bool withBack);
// An icon and a section title in the section's colour.
QWidget *makeSectionHeader(const QString &icon, const QString &title, QRgb color, QWidget *parent = nullptr);
// A white rounded card with a vertical layout (returned through `layout`).
QFrame *makeCard(QWidget *parent, QVBoxLayout **layout, int padding = 16);
// A text label with a colour, size and weight.
QLabel *makeText(const QString &text, QRgb color, int pixelSize, bool bold = false, QWidget *parent = nullptr);

// Icon, title, subtitle and a chevron; a tap runs onTap.
class SettingsTile : public QFrame {
    Q_OBJECT
public:
    SettingsTile(const QString &icon, QRgb color, const QString &title, const QString &subtitle,
                 QWidget *parent = nullptr);
    void setTitleColor(QRgb color);
    void setSubtitle(const QString &text, QRgb color, bool italic = false);
    QString subtitle() const;
    QLabel *titleLabel() const { return m_title; }

signals:
    void tapped();

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// Writes a setting of the current store; "Chưa chọn quán" (AppError) without one, back-end failures pass on.
QCoro::Task<> saveStoreSetting(QString key, QString value);

// "💡 Tính năng đang phát triển — sắp ra mắt!" for 4 s.
void showComingSoon(QWidget *context);

} // namespace app::settings
