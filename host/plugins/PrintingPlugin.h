#pragma once
// Printing: the system's printers, direct printing of PDF bytes to a named printer, the print dialog,
// and PDF sharing through a save-as dialog. Methods on velico/printing are listed in
// platform/facades/Printing.h.
#include "FileDialogs.h"

#include <engine/PluginRegistry.h>

#include <functional>

class QPrinter;

namespace hostplugins {

class PrintingPlugin : public engine::Plugin {
public:
    // Shows the print dialog for `printer`; true when the user confirms.
    using PrintDialog = std::function<QCoro::Task<bool>(QPrinter *)>;
    // `printDialog` empty: the system's print dialog.
    explicit PrintingPlugin(FileDialogs dialogs = FileDialogs::system(), PrintDialog printDialog = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

    static PrintDialog systemPrintDialog();

private:
    FileDialogs m_dialogs;
    PrintDialog m_printDialog;
};

} // namespace hostplugins
