#pragma once
// A data module link for the database dialog's tests: two databases to choose from, and a
// record of what the dialog asked, with the default database in force when the tables were
// opened again.

#include "database/login/aliaschoice.h"
#include "settings/settings.h"

#include <QStringList>

namespace orvika::test {

class RecordingDataModule : public core::database::DataModuleLink {
public:
    QStringList aliasNames() override {
        return {QStringLiteral("Vindral"), QStringLiteral("Lager")};
    }
    void closeAllFiles() override { calls << QStringLiteral("close"); }
    void openAllFiles() override {
        calls << QStringLiteral("open:") + core::settings::DefaultAlias();
    }
    QStringList calls;
};

} // namespace orvika::test
