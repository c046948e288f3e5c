/*
 * Shows the dish pictures of a search in a grid and hands the tapped one back to the caller.
 * open() builds the sheet and waits for it in a coroutine; a tap on a cell calls choose(), which
 * closes the sheet with a copy of the result, and open() turns that back into an optional. The
 * results are stored once, in the constructor, so the index a cell holds stays valid as long as
 * the sheet lives.
 */
#include "modules/kho/screens/DishImagePicker.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/NetworkImage.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/SheetBody.h"
#include "shared/widgets/TapArea.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;

namespace {

// Width of a cell and of its square picture; the least cell height and the least grid height are
// derived from it.
constexpr int kCell = 104;

// Handed to NetworkImage as its painter. Half of the 28 px icon is taken off the box's centre,
// because drawPixmap() places the top left corner.
void paintBroken(QPainter &p, const QRectF &box) {
    p.fillRect(box, AppColors::color(AppColors::sand));
    const int size = 28;
    p.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0),
                 AppIcons::pixmap(QStringLiteral("broken_image"), AppColors::color(AppColors::mutedGrey), size));
}

} // namespace

DishImagePicker::DishImagePicker(QList<DishImageResult> results, const DishImageSearch &search, QWidget *parent)
    : QFrame(parent), m_results(std::move(results)) {
    setObjectName(QStringLiteral("dishImagePicker"));
    setStyleSheet(QStringLiteral("#dishImagePicker { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 8, 18, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    auto *bowl = new QLabel(this);
    bowl->setPixmap(AppEmoji::pixmap(QStringLiteral("🍜"), 28));
    header->addWidget(bowl);
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Chọn ảnh từ Recipo"), 17, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this));
    // Counts m_results, not the parameter, which the initializer list has already moved from.
    auto *count = styledLabel(QString::number(m_results.size()) + QStringLiteral(" kết quả phù hợp"), 12,
                              QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    count->setObjectName(QStringLiteral("resultCount"));
    titles->addWidget(count);
    header->addLayout(titles, 1);
    col->addLayout(header);

    // The grid is as tall as its rows; it scrolls, under the header, only where the window is shorter.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    QVBoxLayout *body = addFittingBody(col, this, 0);
    QWidget *page = body->parentWidget();
    for (int i = 0; i < m_results.size(); ++i) {
        auto *cell = new TapArea(page);
        cell->setObjectName(QStringLiteral("dishResult"));
        cell->setFixedWidth(kCell);
        // int(104 / 0.85) is 122. The least height of the scroll area below uses the same 122 plus
        // the 10 px spacing: 4 results make two rows and 264 px, 3 results one row and 132 px, no
        // results 0.
        cell->setMinimumHeight(int(kCell / 0.85));
        auto *cc = new QVBoxLayout(cell);
        cc->setContentsMargins(0, 0, 0, 0);
        cc->setSpacing(4);
        auto *picture = new NetworkImage(kCell, 12, paintBroken, cell);
        // A result without a picture address passes an empty string.
        picture->setUrl(search.imageUrl(m_results[i].image).value_or(QString()));
        cc->addWidget(picture);
        auto *name = styledLabel(QString(), 12, QFont::DemiBold, AppColors::css(AppColors::ink), cell);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setWordWrap(true); // a name is whole: it wraps and the cell grows
        name->setText(m_results[i].name);
        cc->addWidget(name);
        cc->addStretch(1);
        cell->onTap = [this, i] { choose(i); };
        // Fills row by row: result 4 lands in row 1, column 1.
        grid->addWidget(cell, i / 3, i % 3);
    }
    body->addLayout(grid);
    body->addStretch(1);
    // Two rows at least before the grid scrolls.
    findChild<QScrollArea *>(QStringLiteral("sheetFormScroll"))
        ->setMinimumHeight(std::min(2, int(m_results.size() + 2) / 3) * (int(kCell / 0.85) + 10));
}

// An index outside the list leaves the sheet open.
void DishImagePicker::choose(int index) {
    if (index < 0 || index >= m_results.size()) return;
    platform::ui::closeSheet(this, std::any(m_results[index]));
}

// `search` is dereferenced at once, so it must not be null. The sheet uses it only while it builds
// its cells and keeps no reference to it.
QCoro::Task<std::optional<DishImageResult>> DishImagePicker::open(QWidget *context, QList<DishImageResult> results,
                                                                  const DishImageSearch *search) {
    auto *sheet = new DishImagePicker(std::move(results), *search);
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    const std::any chosen = co_await platform::ui::showBottomSheet(context, sheet, options);
    // The type named here has to match the one choose() puts into the std::any.
    co_return platform::ui::resultAs<DishImageResult>(chosen);
}

} // namespace app

#include "moc_DishImagePicker.cpp"
