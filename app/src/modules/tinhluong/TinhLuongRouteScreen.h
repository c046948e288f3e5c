#pragma once
// The page of tab 12: payroll management for owners, managers and accountants, the member's own payslips for
// everyone else; a progress ring while signed out.
#include "core/models/SessionData.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace app {

class TinhLuongRouteScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { Loading, Management, MyPayslips };
    // Owner flag, or canonical role "owner", "manager", "accountant" or "ketoan": the management.
    static View viewFor(const std::optional<SessionData> &session);

    explicit TinhLuongRouteScreen(QWidget *parent = nullptr);
    View view() const { return m_view; }

private:
    void showView(View view);
    View m_view = View::Loading;
    bool m_shown = false;
    QPointer<QWidget> m_child;
};

} // namespace app
