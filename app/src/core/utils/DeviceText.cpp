#include "core/utils/DeviceText.h"

namespace app {

namespace {

bool breaksLine(char16_t u) {
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isControl(char16_t u) { return u <= 0x1F || (u >= 0x7F && u <= 0x9F); }

} // namespace

QString deviceText(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (breaksLine(u)) {
            if (!inBreak) out.append(QLatin1Char(' '));
            inBreak = true;
            continue;
        }
        if (isControl(u)) continue;
        inBreak = false;
        out.append(c);
    }
    return out;
}

} // namespace app
