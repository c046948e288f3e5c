#pragma once
// The loyalty screen's tab "Gói nạp": the store's active top-up packages, smallest minimum first, each with its
// bonus badge (accent by row), "Nạp từ … → bonus …+", edit and delete; "Tải gói mặc định" when there are none
// (the five defaults, when the store has no active package). A delete asks first; one that fails shows "Lỗi: …"
// and keeps the dialog.
#include "modules/loyalty/models/TopupPackageModel.h"

#include <QColor>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app::loyalty {

class TabPages;

// The accent of the package row at `index`: copper, grey, gold, deep purple, then cyan.
QColor packageAccent(int index);
// "Nạp từ " + minimum + " → bonus " + the bonus on the minimum + "+".
QString packageLine(const TopupPackageModel &package);

class PackagesTab : public QWidget {
    Q_OBJECT
public:
    explicit PackagesTab(QWidget *parent = nullptr);
    QString state() const; // "loading", "error", "empty" or "list"
    QString errorText() const;
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *defaultsButton() const { return m_defaults; }
    // Per row: badge text, name, line; and the row's accent.
    QStringList rowTexts(int row) const;
    QColor rowAccent(int row) const;
    int rowCount() const;
    QList<QPushButton *> editButtons() const;
    QList<QPushButton *> deleteButtons() const;

    void loadDefaults();
    void confirmDelete(const TopupPackageModel &package);

private:
    void render();
    static QCoro::Task<> runDefaults(QPointer<PackagesTab> self);

    bool m_loadingDefaults = false;
    TabPages *m_pages;
    QPushButton *m_retry;
    QPushButton *m_defaults;
};

} // namespace app::loyalty
