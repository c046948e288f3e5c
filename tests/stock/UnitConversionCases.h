#pragma once
// One table of unit conversions that the app's _convertToProductUnit and the back end's private.convert_unit
// both pass (tests/stock and tests/recipes_live).
#include <QString>
#include <optional>
#include <vector>

namespace stockcases {

struct UnitConversionCase {
    const char *from;
    const char *to;
    double quantity;
    std::optional<double> expected; // none: another unit kind, not converted
};

inline const std::vector<UnitConversionCase> &unitConversionCases() {
    static const std::vector<UnitConversionCase> cases = {
        {"kg", "gram", 0.25, 250},
        {"gram", "kg", 600, 0.6},
        {"ml", "lít", 1500, 1.5},
        {"lít", "ml", 0.2, 200},
        {"kg", "kg", 2.5, 2.5},
        {"cái", "cái", 3, 3},
        {"Kg", "Kg", 2, 2},             // the same word is the same unit, whatever it is
        {"kg", "lít", 1, std::nullopt}, // mass and volume do not mix
        {"gram", "ml", 100, std::nullopt},
        {"cái", "kg", 1, std::nullopt}, // a unit of its own converts only to itself
        {"kg", "cái", 1, std::nullopt},
        {"Kg", "gram", 1, std::nullopt}, // words are compared exactly
        {"phần", "chén", 1, std::nullopt},
    };
    return cases;
}

} // namespace stockcases
