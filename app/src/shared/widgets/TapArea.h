#pragma once
// A painted widget that reports a left-button tap (its own press and release, see `platform::ui::Tap`); subclasses
// draw it.
#include "platform/ui/Tap.h"

#include <QWidget>
#include <functional>

namespace app {

class TapArea : public QWidget {
public:
    explicit TapArea(QWidget *parent = nullptr) : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        platform::ui::Tap::on(this)->tapped = [this](const platform::ui::TapPoint &) {
            if (const auto tap = onTap) tap();
        };
    }
    std::function<void()> onTap;
};

} // namespace app
