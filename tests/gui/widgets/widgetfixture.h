#pragma once
// A real embedded SQLite alias with one small company table, a table open on it in name
// order, and a scripted Ui that records what the error window would have shown.

#include "storage/database.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace orvika::test {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static core::storage::TableDef firmaDef();
    // Rows named "Firma 000001" .. in one statement, so large tables are made quickly.
    void fillNumbered(int rows);
    void addCompany(const QString& name, int nr, bool fastkunde = false, bool kreditt = false);
    core::storage::Table& openTable();
    qint64 statements() { return m_db->statementCount(); }

    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<core::storage::Database> m_db;
    std::unique_ptr<core::storage::Table> m_table;
    const QString m_alias = QStringLiteral("Widgets");
};

} // namespace orvika::test
