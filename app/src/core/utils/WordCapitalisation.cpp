#include "core/utils/WordCapitalisation.h"

#include <algorithm>

namespace app {

QString capitaliseTypedWords(const QString &before, const QString &after, qsizetype caret) {
    // The typed range: ending at the caret when that explains the edit as an insertion, else what lies between
    // the longest common start and the longest common end.
    qsizetype from = 0;
    qsizetype to = 0;
    const qsizetype added = after.size() - before.size();
    if (caret >= added && added > 0 && caret <= after.size() &&
        QStringView(after).left(caret - added) == QStringView(before).left(caret - added) &&
        QStringView(after).mid(caret) == QStringView(before).mid(caret - added)) {
        from = caret - added;
        to = caret;
    } else {
        const qsizetype shorter = std::min(before.size(), after.size());
        while (from < shorter && before[from] == after[from]) ++from;
        qsizetype tail = 0;
        while (tail < shorter - from && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
        to = after.size() - tail;
    }
    QString out = after;
    for (qsizetype i = from; i < to; ++i)
        if (out[i].isLetter() && (i == 0 || out[i - 1].isSpace())) out[i] = out[i].toUpper();
    return out;
}

} // namespace app
