/*
 * Switches a stacked widget between three fixed pages: the ring at index 0, the error label at 1
 * and the caller's content at 2. take() in the header drives the private show methods.
 */
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"

#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "shared/widgets/BusyRing.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app::khopro {

LoadStack::LoadStack(QWidget *content, const QString &errorName, QWidget *parent, int ringSize, QString errorPrefix)
    : QStackedWidget(parent), m_prefix(std::move(errorPrefix)) {
    auto *loading = new QWidget(this);
    auto *col = new QVBoxLayout(loading);
    col->addWidget(new BusyRing(AppColors::color(palette::purple), ringSize, loading), 0, Qt::AlignCenter);
    // The ring, the error label and the content must be added in this order, since the show
    // methods and state() rely on the bare indexes 0, 1 and 2.
    addWidget(loading);
    m_error = textLabel(QString(), 14, 500, palette::red, this, errorName);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    addWidget(m_error);
    addWidget(content);
}

void LoadStack::showLoading() { setCurrentIndex(0); }

void LoadStack::showError(const QString &text) {
    // The prefix becomes part of the label's text, so errorText() returns it too.
    m_error->setText(m_prefix + text);
    setCurrentIndex(1);
}

void LoadStack::showContent() { setCurrentIndex(2); }

QString LoadStack::state() const {
    static const char *names[] = {"loading", "error", "list"};
    return QString::fromLatin1(names[currentIndex()]);
}

QString LoadStack::errorText() const { return m_error->text(); }

} // namespace app::khopro

#include "moc_LoadStack.cpp"
