#pragma once
// The register in an embedded database for the exchange tests: the company and contact
// tables of the catalogue under the alias "Vindral", rows added by field name, and outside
// programs (parsers the project did not write) run on the bytes produced.

#include "database/catalogue/catalogue.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace orvika::test::exchange {

using Row = std::vector<std::pair<const char*, QVariant>>;

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args`, feeding `input` on stdin.
inline ToolResult RunTool(const QString& program, const QStringList& args,
                          const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000)) {
        r.err = "could not start " + program.toUtf8();
        return r;
    }
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Debian's Python with its vobject and ldap modules; another python3 may come first in PATH.
inline ToolResult RunPython(const QString& script, const QByteArray& input) {
    return RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, input);
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = core::storage::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
        m_db->addAlias(kAlias, m_dir.filePath(QStringLiteral("vindral")));
        for (const char* t : {"Lever", "Kontakt"})
            m_db->createTable(kAlias, *core::database::CatalogueTable(QString::fromLatin1(t)));
        m_lever = table("Lever");
        m_kontakt = table("Kontakt");
        const auto& link = m_kontakt->definition().master;
        m_kontakt->setMaster(m_lever.get(), link.masterField, link.detailField);
    }
    void TearDown() override {
        if (m_kontakt)
            m_kontakt->setMaster(nullptr, QString(), QString());
        m_kontakt.reset();
        m_lever.reset();
    }

    std::unique_ptr<core::storage::Table> table(const char* name) {
        auto t = std::make_unique<core::storage::Table>(
            *m_db, *core::database::CatalogueTable(QString::fromLatin1(name)));
        t->setDatabaseName(kAlias);
        t->open();
        return t;
    }
    static void add(core::storage::Table& t, const std::vector<Row>& rows) {
        for (const auto& row : rows) {
            t.append();
            for (const auto& [field, value] : row)
                t.field(QString::fromLatin1(field)).setValue(value);
            t.post();
        }
    }
    // Companies get the numbers 12001, 12002, ... unless a row names its own.
    void addCompanies(const std::vector<Row>& rows) {
        for (Row row : rows) {
            bool hasNr = false;
            for (const auto& [f, v] : row)
                hasNr = hasNr || qstrcmp(f, "Nr") == 0;
            if (!hasNr)
                row.emplace_back("Nr", 12001 + m_nextNr++);
            add(*m_lever, {row});
        }
        m_lever->refresh();
    }
    void addContacts(const std::vector<Row>& rows) {
        auto t = table("Kontakt");
        add(*t, rows);
        m_kontakt->refresh();
    }

    inline static const QString kAlias = QStringLiteral("Vindral");
    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<core::storage::Database> m_db;
    std::unique_ptr<core::storage::Table> m_lever;
    std::unique_ptr<core::storage::Table> m_kontakt;
    int m_nextNr = 0;
};

} // namespace orvika::test::exchange
