#pragma once
// The rows of a box layout kept by key, so that a redraw changes only what changed: a new list keeps the row of
// every key it still has (updated in place: same widget, same buttons), builds rows for new keys, drops the rows
// whose key went and moves a row only where the order changed. The rows take the layout's places from `first` on
// (a header before them, a stretch or a footer after them stay where they are); each row carries its key for
// `ScrollAnchor`.
//
//   m_rows.setRows(ids, [&](int i) { return new Card(items[i]); },
//                  [&](QWidget *row, int i) { static_cast<Card *>(row)->setItem(items[i]); return true; });
#include <QList>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QWidget;

namespace app {

class KeyedRows {
public:
    using Build = std::function<QWidget *(int index)>;
    // Puts the data of `index` into the row of its key; false: the row is built again.
    using Update = std::function<bool(QWidget *row, int index)>;

    explicit KeyedRows(QBoxLayout *layout, int first = 0);

    // True when a row was built, dropped or moved (a row updated in place is no change of the list). A key listed
    // twice gets a row for each.
    bool setRows(const QStringList &keys, const Build &build, const Update &update = {});
    // A row after the last one.
    void append(const QString &key, QWidget *row);
    void setFirst(int first) { m_first = first; }
    QBoxLayout *layout() const { return m_layout; }

    int count() const { return int(m_rows.size()); }
    QWidget *at(int index) const { return m_rows.value(index); }
    QWidget *row(const QString &key) const;
    const QList<QWidget *> &rows() const { return m_rows; }
    const QStringList &keys() const { return m_keys; }

private:
    QBoxLayout *m_layout;
    int m_first;
    QStringList m_keys;
    QList<QWidget *> m_rows;
};

} // namespace app
