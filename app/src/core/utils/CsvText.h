#pragma once
// Text fields of the CSV files people open in a spreadsheet.
#include <QString>

namespace app {

// A text a spreadsheet would read as a formula (starting with "=", "+", "-", "@", a tab or a carriage return)
// gets a leading "'", so it is shown as the text it is; any other text is returned unchanged.
QString spreadsheetSafe(const QString &text);

} // namespace app
