/*
 * Keeps the process-wide printer pointer and print dialog hook behind free functions, and gives
 * Canvas defaults for a surface without a printer list, where only index -1 can be selected.
 */
#include "canvas.h"

namespace orvika::core::printing {

Canvas::~Canvas() = default;

QStringList Canvas::printerNames() const {
    return {};
}
int Canvas::printerIndex() const {
    return -1;
}
bool Canvas::selectPrinter(int index) {
    return index == -1;
}

namespace {
Canvas* g_printer = nullptr;
PrintDialogHook g_dialog;
} // namespace

void SetPrinter(Canvas* canvas) {
    g_printer = canvas;
}
Canvas* Printer() {
    return g_printer;
}

void SetPrintDialog(PrintDialogHook hook) {
    g_dialog = std::move(hook);
}
bool ShowPrintDialog(Canvas& printer) {
    return g_dialog ? g_dialog(printer) : false;
}

} // namespace orvika::core::printing
