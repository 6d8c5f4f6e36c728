/*
 * Sets up the one printer canvas that the print engine draws on and the one preview window, and
 * hands the engine callbacks for the print dialog and for showing the preview. CreatePrintForm()
 * installs the printer first; before that ProgramPrinter() and PrintForm() return null.
 */
#include "printing.h"

#include "exchange/tableoutput.h"
#include "printercanvas.h"
#include "printing/utskrift.h"
#include "tinfodialog.h"
#include "tprintform.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <memory>

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;

namespace {
std::unique_ptr<PrinterCanvas> g_printer;
// Turns null by itself if the form is deleted, and CreatePrintForm() then builds a new one.
QPointer<TPrintForm> g_form;
} // namespace

PrinterCanvas* ProgramPrinter() {
    return g_printer.get();
}

void InstallPrinting() {
    if (g_printer)
        return;
    g_printer = std::make_unique<PrinterCanvas>();
    cp::SetPrinter(g_printer.get());
    cp::SetPrintDialog([](cp::Canvas& canvas) {
        auto* printer = dynamic_cast<PrinterCanvas*>(&canvas);
        // A canvas that is not a printer has nothing to ask about, so it counts as accepted.
        if (!printer)
            return true;
        QPrintDialog dialog(&printer->printer(), QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("Skriv ut"));
        return dialog.exec() == QDialog::Accepted;
    });
    // Print, web page and information window in every table view.
    core::exchange::InstallTableOutputKeys(
        [](core::storage::Table& t) { TInfoDialog::ShowTableInfo(t); });
}

TPrintForm* CreatePrintForm() {
    InstallPrinting();
    if (!g_form) {
        g_form = new TPrintForm(cp::DrawingEngine());
        // Captures nothing and looks up g_form at each call, so it outlives the form without a
        // dangling pointer.
        cp::DrawingEngine().showPreviewWindow = [] {
            if (g_form) {
                g_form->show();
                g_form->raise();
                g_form->activateWindow();
                g_form->Oppdater();
            }
        };
    }
    return g_form;
}

TPrintForm* PrintForm() {
    return g_form;
}

} // namespace orvika::gui::printing
