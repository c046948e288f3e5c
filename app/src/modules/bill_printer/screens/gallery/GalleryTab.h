#pragma once
// One tab body of the template gallery: the count line, the preset cards (4 columns at 2.5 : 1 wider than 700,
// else 2 at 2 : 1), and the preview section of the selected preset with "Dùng mẫu này".
#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::bill_printer {

class GalleryTab : public QScrollArea {
    Q_OBJECT
public:
    struct Entry {
        QString id, name, tag, paperSize;
    };

    GalleryTab(const QString &countText, QList<Entry> entries, QRgb accent, QWidget *parent = nullptr);

    // A card was tapped (its index in the entries).
    std::function<void(int)> onSelect;
    // "Dùng mẫu này" was pressed.
    std::function<void()> onApply;

    // Marks the selected card and shows the preview section (title, description, preview) when `preview` is
    // given; the tab owns the preview from now on.
    void showSelection(const std::optional<QString> &selectedId, const QString &title, const QString &description,
                       QWidget *preview);

    int columns() const { return m_columns; }
    QWidget *previewContent() const { return m_previewContent; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();
    void styleCard(int index, bool selected);

    QList<Entry> m_entries;
    QRgb m_accent;
    QGridLayout *m_grid;
    QList<QPushButton *> m_cards;
    QVBoxLayout *m_sectionLayout;
    QPointer<QWidget> m_section;
    QPointer<QWidget> m_previewContent;
    int m_columns = 0;
};

} // namespace app::bill_printer
