#pragma once
// The frame of the two designers: a title bar in the designer's colour (back, title, extra buttons, then "Lưu",
// a small white spinner while saving) and the content. Wider than 700 the settings panel (420 wide) stands
// beside the preview; otherwise the bar carries the tabs "Cấu hình" and "Xem trước" over the two. "Lưu" is
// offered once the designer holds its template (`setReady`): until then it stays in its place, dimmed and
// disabled, its tip saying the template is loading.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QFrame;

namespace app::bill_printer {

class DesignerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    static constexpr int kPanelWidth = 420;

    DesignerPage(const QString &title, QRgb barColor, QWidget *parent = nullptr);

    // An icon button of the title bar, before "Lưu".
    QPushButton *addBarButton(const QString &name, const QString &icon, const QString &tooltip);
    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }
    // Whether the template is read, so "Lưu" stores it (false at first).
    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    QPushButton *saveButton() const { return m_save; }

    // The settings panel and the preview (the page owns them from now on).
    void setPanels(QWidget *config, QWidget *preview);
    // Something else in place of the panels (a spinner, an error); the panels are deleted.
    void setContent(QWidget *content);

    bool isWide() const { return width() > kWideAbove; }
    QTabBar *tabs() const { return m_tabs; }
    QWidget *configPanel() const { return m_config; }
    QWidget *previewPanel() const { return m_preview; }

    std::function<void()> onSave;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void drop(QPointer<QWidget> &widget);

    void renderSave();

    bool m_saving = false;
    bool m_ready = false;
    QFrame *m_bar;
    QHBoxLayout *m_actions;
    QPushButton *m_save;
    QWidget *m_spinner;
    QTabBar *m_tabs;
    QWidget *m_body;
    QHBoxLayout *m_row;
    QStackedWidget *m_stack;
    QFrame *m_divider;
    QPointer<QWidget> m_config, m_preview, m_content;
    int m_arranged = -1; // 1 wide, 0 narrow, -1 not yet
};

} // namespace app::bill_printer
