/*
 * Puts the table operations' questions and notices to the general Ui service, unless another
 * object has been installed. tableOpsUi() makes that choice anew at each call.
 */
#include "tableopsui.h"

#include "foundation/ui.h"

namespace orvika::core::database {

using foundation::ui;

TableOpsUi::~TableOpsUi() = default;

// The default answer is not passed on; the general call gets only caption and question.
bool TableOpsUi::askYesNo(const QString& question, bool) {
    return ui().askYesNo(dialogtext::kJaNeiCaption, question);
}

bool TableOpsUi::confirmDelete(const QString& question) {
    return ui().askYesNo(dialogtext::kSletteCaption, question);
}

bool TableOpsUi::confirmEmptyTable() {
    return ui().askYesNo(dialogtext::kEmptyCaption,
                         dialogtext::kEmptyLines.join(QLatin1Char('\n')));
}

void TableOpsUi::information(const QString& text) {
    ui().messageBox(dialogtext::kInformationCaption, text);
}

bool TableOpsUi::busy() {
    return false;
}

namespace {
TableOpsUi& fallback() {
    static TableOpsUi f;
    return f;
}
TableOpsUi* g_ui = nullptr;
} // namespace

TableOpsUi& tableOpsUi() {
    return g_ui ? *g_ui : fallback();
}
// Not owned, so restore nullptr before the installed object is destroyed.
void setTableOpsUi(TableOpsUi* u) {
    g_ui = u;
}

} // namespace orvika::core::database
