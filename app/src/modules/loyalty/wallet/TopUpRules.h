#pragma once
// The top-up sheet's rules: the amount typed, the package that applies and the bonus it brings.
#include "modules/loyalty/models/TopupPackageModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace app {

// The amount typed in đồng ("." and "," group thousands: "500.000" is 500 000); 0 when it is not a number.
double typedTopUpAmount(const QString &text);
// Among the packages whose minimum the amount reaches, the one with the largest minimum (the first of equal
// ones, in list order); none for an amount not above 0 or when no package qualifies.
std::optional<TopupPackageModel> applicablePackage(const QList<TopupPackageModel> &packages, double amount);
// The package's percent of the amount, rounded down to whole đồng as the back end does; 0 without a package.
double bonusFor(const std::optional<TopupPackageModel> &package, double amount);

} // namespace app
