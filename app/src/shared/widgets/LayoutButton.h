#pragma once
// A button laid out by its own layout (a row of an icon and texts a person taps): its sizes are its layout's, and a
// text of it that wraps makes it as tall as its lines at the width it gets.
//
//   auto *row = new LayoutButton(this);
//   auto *h = new QHBoxLayout(row);
//   auto *name = new QLabel(member.displayName, row);
//   name->setWordWrap(true);
#include <QLayout>
#include <QPushButton>

namespace app {

class LayoutButton : public QPushButton {
public:
    explicit LayoutButton(QWidget *parent = nullptr) : QPushButton(parent) {
        // As narrow as its layout allows, as tall as its lines at that width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
};

} // namespace app
