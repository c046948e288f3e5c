#pragma once
// The hub's side panel (wide pages only): the module's name and one row per tab with its description; the row
// of the tab in view is highlighted. Not interactive.
#include <QFrame>
#include <QList>

namespace app {

struct KhoProTab {
    QString label;
    QString icon;
    QString description;
};
// The five tabs, in order.
const QList<KhoProTab> &khoProTabs();

class KhoProSidePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit KhoProSidePanel(QWidget *parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int index);

private:
    void render();
    int m_current = 0;
    QList<QFrame *> m_rows;
};

} // namespace app
