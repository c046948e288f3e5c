/*
 * Compares and looks up names by their composed key, while the lists it returns keep the original
 * spellings. Keys are computed on each call and not stored.
 */
#include "core/utils/NameText.h"

#include <velico/ComposedText.h>

#include <QSet>

namespace app {

QString nameKey(const QString &name) { return velico::composedText(name); }

// Identical strings skip the composing.
bool sameName(const QString &a, const QString &b) { return a == b || nameKey(a) == nameKey(b); }

qsizetype indexOfName(const QStringList &names, const QString &name) {
    const QString key = nameKey(name);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (nameKey(names.at(i)) == key) return i;
    return -1;
}

bool containsName(const QStringList &names, const QString &name) { return indexOfName(names, name) >= 0; }

QStringList distinctNames(const QStringList &names) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &n : names)
        if (!seen.contains(nameKey(n))) {
            seen.insert(nameKey(n));
            out << n;
        }
    return out;
}

QStringList storedNameForms(const QString &name) {
    // The composed form comes first; a plain ASCII name has three equal forms and leaves one
    // entry.
    QStringList out{nameKey(name), name, name.normalized(QString::NormalizationForm_D)};
    out.removeDuplicates();
    return out;
}

} // namespace app
