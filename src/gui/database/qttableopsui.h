#pragma once
// The table operations' windows behind their Ui hook and behind the general Ui service's
// yes/no question and error window. The app calls InstallTableWindows once after creating
// its QtUi.

#include "database/tableops/tableopsui.h"

namespace orvika::gui::foundation {
class QtUi;
}

namespace orvika::gui::database {

class QtTableOpsUi : public core::database::TableOpsUi {
public:
    bool askYesNo(const QString& question, bool defaultYes) override;
    bool confirmDelete(const QString& question) override;
    bool confirmEmptyTable() override;
    void information(const QString& text) override;
    bool busy() override;
};

void InstallTableWindows(foundation::QtUi& qtUi);
void UninstallTableWindows(foundation::QtUi& qtUi);

} // namespace orvika::gui::database
