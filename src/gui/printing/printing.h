#pragma once
// The program's printer: the CUPS printer canvas installed for both print engines, the
// shared print dialog, and the long-lived preview window.

class QWidget;

namespace orvika::gui::printing {

class PrinterCanvas;
class TPrintForm;

// Installs the printer canvas and the print dialog; made once, kept to the end of the run.
void InstallPrinting();
PrinterCanvas* ProgramPrinter();
// The preview window, created at start-up (it also installs the printer).
TPrintForm* CreatePrintForm();
TPrintForm* PrintForm();

} // namespace orvika::gui::printing
