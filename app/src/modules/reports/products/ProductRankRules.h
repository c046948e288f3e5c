#pragma once
// The product ranking's card texts and bar: quantities rounded halves away from zero, the average per unit, the
// bar against the largest quantity (at least 1) and the colours by rank.
#include <QColor>
#include <QList>
#include <QString>

namespace app::reports {

// "3 phần" for 2.5.
QString portionsText(double quantity);
// "TB 25 K Đ/phần"; 0 when the quantity is not above 0.
QString averagePerPortionText(double revenue, double quantity);
// The largest quantity, folded from 1.
double largestQuantity(const QList<double> &quantities);
// quantity / largest, between 0 and 1.
double rankBarFraction(double quantity, double largest);
// Gold, navy, orange, then grey at 30 % (rank 4) and 25 % (rank 5 on).
QColor rankBarColor(int rank);
// Medals for ranks 1 to 3: (light, dark) ends of the gradient; invalid colours for later ranks.
QPair<QColor, QColor> medalColors(int rank);

} // namespace app::reports
