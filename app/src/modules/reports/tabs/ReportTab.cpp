/*
 * Runs the body of a report tab as a stack of three pages, loading, content and error, below a
 * controls area that page changes leave alone. begin() gives a read its ticket and normally shows
 * the loading page; showContent() or showError() ends it, and each of the three sets m_state
 * before it emits stateChanged. m_ticket decides which read may still answer, while m_quiet and
 * m_latestQuiet carry the mark of a background refresh.
 */
#include "modules/reports/tabs/ReportTab.h"

#include "core/theme/AppColors.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/CurrentPageSize.h"

#include <QLabel>
#include <qcoro/qcorosignal.h>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

ReportTab::ReportTab(QWidget *parent) : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_controlsArea = new QWidget(this);
    m_controlsArea->setObjectName(QStringLiteral("reportControls"));
    m_controls = new QVBoxLayout(m_controlsArea);
    m_controls->setContentsMargins(0, 0, 0, 0);
    m_controls->setSpacing(0);
    col->addWidget(m_controlsArea);

    m_body = new QStackedWidget(this);
    m_loadingPage = centredProgress(m_body);
    m_loadingPage->setObjectName(QStringLiteral("reportLoading"));
    // The first page added to a QStackedWidget becomes the current one, which matches the initial
    // m_state.
    m_body->addWidget(m_loadingPage);
    m_contentPage = new QWidget(m_body);
    m_body->addWidget(m_contentPage);

    m_defaultError = new QWidget(m_body);
    m_defaultError->setObjectName(QStringLiteral("reportError"));
    auto *errCol = new QVBoxLayout(m_defaultError);
    errCol->addStretch(1);
    m_errorText = centredText(QStringLiteral("reportErrorText"), QString(), m_defaultError);
    m_errorText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; padding: 16px 24px;").arg(AppColors::css(AppColors::red)));
    errCol->addWidget(m_errorText);
    m_retry = new QPushButton(QStringLiteral("Thử lại"), m_defaultError);
    m_retry->setObjectName(QStringLiteral("reportRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, [this] { reload(); });
    errCol->addWidget(m_retry, 0, Qt::AlignCenter);
    errCol->addStretch(1);
    m_body->addWidget(m_defaultError);
    m_errorPage = m_defaultError;
    m_onError = [this](const QString &message) { m_errorText->setText(message); };
    col->addWidget(m_body, 1);
    // The body asks for the room of what it shows: a tall error or loading page takes none beside the content.
    sizeByCurrentPage(m_body);
}

QWidget *ReportTab::bodyArea() const { return m_body; }

// m_quiet holds only while reload() itself runs, so reload() must reach begin() before it returns.
// The guard clears the mark even when reload() throws.
void ReportTab::refresh() {
    m_quiet = true;
    const auto done = qScopeGuard([this] { m_quiet = false; });
    reload();
}

// Two loads in a row get tickets 1 and 2; the answer for 1 then fails isLatest() and is dropped.
// m_latestQuiet keeps the refresh mark until the answer comes, long after m_quiet was cleared.
quint64 ReportTab::begin() {
    ++m_ticket;
    m_error.clear();
    m_state = State::loading;
    m_latestQuiet = m_quiet;
    // Content stays only if it is on view now. After an error even a refresh goes through the
    // loading page.
    const bool keep = (m_keepContent || m_quiet) && m_contentShown && m_body->currentWidget() == m_contentPage;
    if (!keep) m_body->setCurrentWidget(m_loadingPage);
    emit stateChanged(m_state);
    return m_ticket;
}

void ReportTab::showContent() {
    m_error.clear();
    m_state = State::content;
    m_contentShown = true;
    m_body->setCurrentWidget(m_contentPage);
    emit stateChanged(m_state);
}

void ReportTab::showError(const QString &message) {
    m_error = message;
    m_state = State::error;
    m_onError(message);
    m_body->setCurrentWidget(m_errorPage);
    emit stateChanged(m_state);
}

void ReportTab::failWith(std::exception_ptr failure) {
    const QString text = platform::errorText(failure);
    qWarning().noquote() << "[Reports] load failed:" << text;
    showError(QStringLiteral("Lỗi: ") + text);
}

void ReportTab::setContent(QWidget *content) {
    const int index = m_body->indexOf(m_contentPage);
    const bool shown = m_body->currentWidget() == m_contentPage;
    m_body->removeWidget(m_contentPage);
    // removeWidget() does not delete the page. The parent check spares one that has since been
    // given to another owner.
    if (m_contentPage->parent() == m_body) m_contentPage->deleteLater();
    m_contentPage = content;
    m_body->insertWidget(index, content);
    if (shown) m_body->setCurrentWidget(content);
    sizeByCurrentPage(m_body);
}

void ReportTab::setLoadingView(QWidget *view) {
    const bool shown = m_body->currentWidget() == m_loadingPage;
    m_body->addWidget(view);
    m_loadingPage = view;
    if (shown) m_body->setCurrentWidget(view);
    sizeByCurrentPage(m_body);
}

// Takes a QPointer because the tab may be destroyed during the wait. It waits in a loop since a
// newer read emits stateChanged with loading again, which is no answer yet.
QCoro::Task<> ReportTab::reloadAndWait(QPointer<ReportTab> tab) {
    if (!tab) co_return;
    tab->reload();
    while (tab && tab->state() == State::loading) co_await qCoro(tab.data(), &ReportTab::stateChanged);
}

// The default error page stays in the stack unused. Its retry button goes with it, so the new view
// must bring its own.
void ReportTab::setErrorView(QWidget *view, std::function<void(const QString &)> onError) {
    m_body->addWidget(view);
    m_errorPage = view;
    m_onError = std::move(onError);
    sizeByCurrentPage(m_body);
}

} // namespace app

#include "moc_ReportTab.cpp"
