#include "main/AppEntry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

int startApplication(QWidget *view, int, char **) {
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *root = new QLabel(QStringLiteral("Velico POS"), view);
    root->setObjectName(QStringLiteral("rootView"));
    root->setAlignment(Qt::AlignCenter);
    layout->addWidget(root);
    return 0;
}

} // namespace app
