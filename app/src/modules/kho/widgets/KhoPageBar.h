#pragma once
// The navy top bar of the purchasing pages: a leading button (back arrow or close) that closes the page, the title
// with an optional small line under it, and widgets at the right.
//
//   auto *bar = new KhoPageBar(QStringLiteral("arrow_back"), this);
//   bar->setTitles(QStringLiteral("Phiếu nhập hàng"), number);
//   bar->addWidget(confirmButton);
#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace app {

class KhoPageBar : public QFrame {
    Q_OBJECT
public:
    KhoPageBar(const QString &leadingIcon, QWidget *parent = nullptr);
    void setTitles(const QString &title, const QString &subtitle = QString());
    void addWidget(QWidget *widget);
    // A white text button for the right ("XÁC NHẬN", "LƯU").
    QPushButton *addTextButton(const QString &text, const QString &objectName);
    // A white icon button for the right.
    QPushButton *addIconButton(const QString &icon, const QString &objectName, const QString &tooltip);

    QPushButton *leading() const { return m_leading; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

private:
    QHBoxLayout *m_row;
    QPushButton *m_leading;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace app
