/*
 * Picks one of three child pages from the signed-in session and swaps them in a layout without
 * margins. The constructor watches the session provider, each value it delivers goes through
 * viewFor, and showView replaces the child only when the resulting view differs from the one on
 * screen.
 */
#include "modules/tinhluong/TinhLuongRouteScreen.h"

#include "core/permissions/OwnerOrManager.h"
#include "core/providers/SessionProvider.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "modules/tinhluong/screens/MyPayslipScreen.h"
#include "modules/tinhluong/screens/TinhLuongScreen.h"
#include "shared/widgets/BusyRing.h"

#include <QVBoxLayout>

namespace app {

TinhLuongRouteScreen::View TinhLuongRouteScreen::viewFor(const std::optional<SessionData> &session) {
    // This test has to come first, as the role is read through the optional below.
    if (!session) return View::Loading;
    if (isOwnerOrManager(session)) return View::Management;
    const QString canonical = StaffService::canonicalRole(session->role);
    static const QStringList accountants = {QStringLiteral("accountant"), QStringLiteral("ketoan")};
    return accountants.contains(canonical) ? View::Management : View::MyPayslips;
}

TinhLuongRouteScreen::TinhLuongRouteScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tinhLuongRoute"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    platform::state::ProviderContainer::instance().watch(
        this, sessionProvider, [this](const std::optional<SessionData> &s) { showView(viewFor(s)); });
}

void TinhLuongRouteScreen::showView(View view) {
    // m_view starts as Loading, so without m_shown a first Loading would count as unchanged and
    // the page would stay empty.
    if (m_shown && view == m_view) return;
    m_shown = true;
    m_view = view;
    // Deletion waits for the event loop, so code of the old page still on the call stack can
    // finish; its destruction also takes it out of the layout.
    if (m_child) m_child->deleteLater();
    switch (view) {
    case View::Loading: {
        auto *box = new QWidget(this);
        auto *col = new QVBoxLayout(box);
        col->addWidget(new BusyRing(AppColors::color(AppColors::orange), 32, box), 0, Qt::AlignCenter);
        m_child = box;
        break;
    }
    case View::Management:
        m_child = new tinhluong::TinhLuongScreen(this);
        break;
    case View::MyPayslips:
        m_child = new tinhluong::MyPayslipScreen(this);
        break;
    }
    if (view == View::Loading) m_child->setObjectName(QStringLiteral("tinhLuongLoading"));
    layout()->addWidget(m_child);
}

} // namespace app

#include "moc_TinhLuongRouteScreen.cpp"
