/*
 * Turns the old rows into the new list in three passes: reuse or build a row for each key, drop
 * the rows left over, then correct the places in the layout. m_keys and m_rows run in parallel,
 * and row() relies on that, so both are replaced together at the end.
 */
#include "shared/widgets/KeyedRows.h"

#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/PressGuard.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QBoxLayout>
#include <QHash>
#include <QVariant>
#include <QWidget>

namespace app {

KeyedRows::KeyedRows(QBoxLayout *layout, int first) : m_layout(layout), m_first(first) {}

QWidget *KeyedRows::row(const QString &key) const {
    const qsizetype i = m_keys.indexOf(key);
    return i < 0 ? nullptr : m_rows[i];
}

bool KeyedRows::setRows(const QStringList &keys, const Build &build, const Update &update) {
    PressGuard::remember(m_layout->parentWidget());
    QHash<QString, QWidget *> previous;
    QList<QWidget *> gone; // rows of a key that was listed twice
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        // The hash holds one row per key, so the first row of a repeated key stays reusable and
        // later ones are dropped.
        if (previous.contains(m_keys[i]))
            gone << m_rows[i];
        else
            previous.insert(m_keys[i], m_rows[i]);
    }
    bool changed = false;
    QList<QWidget *> rows;
    rows.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // take() removes the match, so a second "a" in the new keys finds nothing and is built,
        // and what remains afterwards is the rows whose keys went.
        QWidget *row = previous.take(keys[i]);
        if (row && update && !update(row, int(i))) {
            m_layout->removeWidget(row);
            discardWidget(row);
            row = nullptr;
        }
        if (!row) {
            row = build(int(i));
            ScrollAnchor::setKey(row, keys[i]);
            changed = true;
        }
        rows << row;
    }
    gone += previous.values();
    for (QWidget *row : std::as_const(gone)) {
        m_layout->removeWidget(row);
        discardWidget(row);
        changed = true;
    }
    // Going left to right, the places before i are already right. For a, b, c becoming c, a, b,
    // only c moves, and a and b then match. A new row has index -1 and is inserted here.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int place = m_first + int(i);
        if (m_layout->indexOf(rows[i]) == place) continue;
        m_layout->removeWidget(rows[i]);
        m_layout->insertWidget(place, rows[i]);
        changed = true;
    }
    m_keys = keys;
    m_rows = rows;
    return changed;
}

void KeyedRows::append(const QString &key, QWidget *row) {
    ScrollAnchor::setKey(row, key);
    // count() is read before the lists grow, so this is the place right after the last row.
    m_layout->insertWidget(m_first + count(), row);
    m_keys << key;
    m_rows << row;
}

} // namespace app
