#pragma once
// Vietnamese for the toolkit's own texts (standard dialog buttons, the text fields' context menu, the file and print
// dialogs with their options and warnings); Qt ships no Vietnamese translation of them.
#include <QTranslator>

namespace app {

class VietnameseQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

    // Installs one instance on the application (once).
    static void install();
};

} // namespace app
