#pragma once
// One fixture for both backends: each test gets its own alias (an SQLite folder, or a
// PostgreSQL schema) so tests can run in parallel.

#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace orvika::test {

enum class BackendKind { SQLite, PostgreSQL };

std::string backendName(const ::testing::TestParamInfo<BackendKind>& info);

class StorageTest : public ::testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A further connection to the same databases (another user).
    std::unique_ptr<core::storage::Database> connect() const;

    core::storage::TableDef leverDef() const;
    core::storage::TableDef kontaktDef() const;
    std::unique_ptr<core::storage::Table> makeTable(const core::storage::TableDef& def,
                                                    core::storage::Database* db = nullptr);
    // Inserts companies through a table, named in this order and numbered 1, 2, ...
    void addCompanies(const QStringList& names);
    QStringList namesInOrder(core::storage::Table& t);

    BackendKind kind() const { return GetParam(); }

    QTemporaryDir m_dir;
    QString m_pg;
    QString m_alias;
    std::unique_ptr<core::storage::Database> m_db;
};

} // namespace orvika::test
