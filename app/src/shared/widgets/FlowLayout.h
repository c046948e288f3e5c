/*
 * Answers Qt's size queries from one list of items. The size hint is just the minimum size, so the
 * height of several lines reaches the parent only through heightForWidth().
 */
#pragma once
// A layout that places its items left to right and wraps them onto further lines (chips, tags).
#include <QLayout>
#include <QList>

namespace app {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which Qt's walk over a layout takes as the
    // end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // The zero height does no harm, as place() reads only the rectangle's position and width.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace app
