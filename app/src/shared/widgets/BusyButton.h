#pragma once
// A button with an emoji glyph that shows a small white spinner while its request runs (and cannot be pressed
// meanwhile): in place of the glyph, or of the whole label.
//
//   auto *save = new BusyButton("✅", "Lưu", /*hideTextWhileBusy=*/true);
//   save->setBusy(true); … save->setBusy(false);
#include <QPushButton>
#include <QString>

namespace app {

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    // `hideTextWhileBusy`: the spinner takes the place of the whole label, not only of the glyph.
    BusyButton(const QString &glyph, const QString &text, bool hideTextWhileBusy = false, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setLabel(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QString m_glyph;
    QString m_text;
    bool m_hideText;
    bool m_busy = false;
    QWidget *m_ring = nullptr;
};

} // namespace app
