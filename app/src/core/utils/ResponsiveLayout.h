#pragma once
// Shows one of two contents by the window's width: the tablet content from Responsive's tablet width on (when
// one is given), the narrow content otherwise. Both are children of the layout; the hidden one stays alive.
//
//   auto *layout = new ResponsiveLayout(new Inner);          // only a narrow content: Inner at every width
//   auto *both = new ResponsiveLayout(new Phone, new Tablet);
#include <QWidget>

namespace app {

class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveLayout(QWidget *mobile, QWidget *tablet = nullptr, QWidget *parent = nullptr);

    QWidget *mobile() const { return m_mobile; }
    QWidget *tablet() const { return m_tablet; }
    // The content on show.
    QWidget *current() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void choose();

    QWidget *m_mobile;
    QWidget *m_tablet;
};

} // namespace app
