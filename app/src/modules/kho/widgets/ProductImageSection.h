#pragma once
// `_ProductImageSection`, the picture area of the product editor: a square preview (the new picture, else the
// stored one from its address, else "Thêm ảnh", which opens the library), the buttons "Thư viện", "Camera",
// "Tìm ảnh từ Recipo" (a spinner with "Đang tìm..." while searching), the link "Xoá ảnh", and the error line.
// It only shows and calls back; the editor holds the state.
#include <QByteArray>
#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class NetworkImage;

struct ProductImageState {
    std::optional<QByteArray> newPicture;
    std::optional<QString> currentUrl;
    bool searching = false;
    QString error;
};

class ProductImageSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPreview = 112;

    explicit ProductImageSection(QWidget *parent = nullptr);
    void setState(const ProductImageState &state);

    std::function<void()> onGallery, onCamera, onSearch, onRemove;

    QString errorText() const; // "" when hidden
    bool isSearchShown() const;
    bool isRemoveShown() const;
    // "new", "stored", "placeholder".
    QString previewKind() const;

private:
    QStackedWidget *m_preview;
    QLabel *m_newPicture;
    NetworkImage *m_stored;
    QPushButton *m_search;
    QWidget *m_searching;
    QPushButton *m_remove;
    QLabel *m_error;
};

} // namespace app
