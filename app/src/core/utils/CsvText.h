#pragma once
// Text fields of the CSV files people open in a spreadsheet.
#include <QString>

namespace app {

// A text a spreadsheet would read as a formula (starting with "=", "+", "-", "@", a tab or a carriage return)
// gets a leading "'", so it is shown as the text it is; any other text is returned unchanged.
QString spreadsheetSafe(const QString &text);

// The text as a quoted field: in double quotes, every double quote inside doubled (say "hi" → "say ""hi""").
QString csvQuoted(const QString &text);

// The text as one field, quoted (csvQuoted) only when CSV needs it: when it holds a double quote, a ",", a line
// feed or a carriage return. Any other text is written as it is.
QString csvField(const QString &text);

} // namespace app
