#pragma once
// The "Cấu Hình" tab of the manager's view: the store's checklist templates ("Danh Sách"), the built-in packs
// ("Bộ Mẫu") and whom the templates target ("Phân Quyền"); the floating "Thêm" only on the first tab. Every
// write goes through OpsRepository and reloads `opsTemplatesProvider`; failures show "Lỗi: …", successes only
// after the write. Opening it starts the two proof-photo clean-ups (bucket and drive) without waiting, at most
// once per store, device and day.
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::ops {

class OpsConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit OpsConfigScreen(QWidget *parent = nullptr);

    int tabIndex() const { return m_tabIndex; }
    void selectTab(int index);
    QTabBar *tabBar() const { return m_tabs; }
    QWidget *currentPage() const { return m_page; }
    QPushButton *addButton() const { return m_add; }

    // The form for the template (a new one without), as a bottom sheet.
    void _openForm(std::optional<OpsTaskTemplateModel> tmpl);
    void _delete(const OpsTaskTemplateModel &tmpl);
    void _deleteAll();
    // Loads a pack; `button` is made active again at the end.
    void _seedRole(const QString &packName, QPointer<BusyButton> button);

    // Starts the bucket and drive clean-ups of the store unless they ran on this device today. Never fails.
    static QCoro::Task<> startCleanups(QString storeId);
    // The device preference holding the day of the store's last clean-up.
    static QString cleanupKey(const QString &storeId);

private:
    static QCoro::Task<> openForm(QPointer<OpsConfigScreen> self, std::optional<OpsTaskTemplateModel> tmpl);
    static QCoro::Task<> deleteOne(QPointer<OpsConfigScreen> self, OpsTaskTemplateModel tmpl);
    static QCoro::Task<> deleteAll(QPointer<OpsConfigScreen> self);
    static QCoro::Task<> seed(QPointer<OpsConfigScreen> self, QString packName, QPointer<BusyButton> button);

    void showTab(int index);
    void placeAdd();

    int m_tabIndex = 0;
    QTabBar *m_tabs = nullptr;
    QWidget *m_host = nullptr;
    QVBoxLayout *m_hostLayout = nullptr;
    QPointer<QWidget> m_page;
    QPushButton *m_add = nullptr;
};

} // namespace app::ops
