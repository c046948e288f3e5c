#pragma once
// `_RecipoPickerSheet`: the dish-image results in a grid of three columns (picture over the name); a tap closes
// the sheet with that result. Dismissed: none.
#include "core/services/products/DishImageSearch.h"

#include <QFrame>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class DishImagePicker : public QFrame {
    Q_OBJECT
public:
    DishImagePicker(QList<DishImageResult> results, const DishImageSearch &search, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<DishImageResult>> open(QWidget *context, QList<DishImageResult> results,
                                                            const DishImageSearch *search);
    // Closes the sheet with the result at `index`.
    void choose(int index);
    int resultCount() const { return int(m_results.size()); }

private:
    QList<DishImageResult> m_results;
};

} // namespace app
