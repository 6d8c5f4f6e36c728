// orvika-cli export against the register of the profile: the same bytes as the menu's run
// for every format, the filter applied, and the errors of a missing file or format.

#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/sqlgen.h"
#include "exchangefixture.h"

#include <QFile>
#include <QProcessEnvironment>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace fnd = orvika::core::foundation;
using orvika::test::exchange::RunTool;

namespace {

// The register is built where a second process will find it, so this SetUp takes the place of the
// base one and does not call it. The base TearDown still runs and drops the link before the
// tables. Each test then compares what the tool produces with the same work done in this process.
class CliExportTest : public orvika::test::exchange::ExchangeTest {
protected:
    void SetUp() override {
        // The register where the command-line tool looks for it: "Vindral" in data\ff2.
        m_db = st::Database::openEmbedded(
            orvika::core::environment::brattolipath(QStringLiteral("etc")));
        m_db->addAlias(kAlias,
                       orvika::core::environment::brattolipath(QStringLiteral("data\\ff2")));
        for (const char* t : {"Lever", "Kontakt"})
            m_db->createTable(kAlias,
                              *orvika::core::database::CatalogueTable(QString::fromLatin1(t)));
        m_lever = table("Lever");
        m_kontakt = table("Kontakt");
        // The in-process export needs the contact table to follow the company table. The fields
        // come from the catalogue's own definition, so the link here cannot drift from the
        // register's.
        const auto& link = m_kontakt->definition().master;
        m_kontakt->setMaster(m_lever.get(), link.masterField, link.detailField);
        // No row names its number, so the two companies become 12001 and 12002. The contact below,
        // with Nr 12001, therefore belongs to the first of them.
        addCompanies({{{"Navn", QString::fromUtf8("Blåbær AS")},
                       {"Kontakt", QStringLiteral("Kari Hansen")},
                       {"Telefax", QStringLiteral("22")},
                       {"Mobil", QStringLiteral("900")},
                       {"E_Mail", QStringLiteral("a@b.no")},
                       {"Kunde", true}},
                      {{"Navn", QStringLiteral("Zeta")},
                       {"Telefax", QStringLiteral("33")},
                       {"Kunde", false}}});
        addContacts({{{"Nr", 12001},
                      {"Kontakt", QStringLiteral("Per Olsen")},
                      {"Mobil", QStringLiteral("911")}}});
    }
    static orvika::test::exchange::ToolResult cli(const QStringList& args) {
        return RunTool(QStringLiteral(ORVIKA_CLI_PATH),
                       QStringList{QStringLiteral("export")} + args);
    }
    QByteArray read(const QString& path) const { return m_profile.readFile(path); }
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(CliExportTest, EveryFormatGivesTheBytesOfTheMenuRun) {
    const QByteArray teles = "[ETB-Lite]\r\n; liste\r\n";
    for (const auto& info : ex::AddressFormats()) {
        const QString ours = m_dir.filePath(QStringLiteral("ours-") + info.cliName);
        const QString theirs = m_dir.filePath(QStringLiteral("cli-") + info.cliName);
        // This format needs its target file to exist beforehand. Both copies start from the same
        // bytes, so any difference afterwards comes from the two runs.
        if (info.format == ex::AddressFormat::TelesFax) {
            writeFile(ours, teles);
            writeFile(theirs, teles);
        }
        ASSERT_TRUE(ex::RunAddressExport(info.format, *m_lever, *m_kontakt, ours).ok)
            << info.cliName.toStdString();
        const auto r = cli({info.cliName, QStringLiteral("-o"), theirs});
        EXPECT_EQ(r.exitCode, 0) << info.cliName.toStdString() << r.err.toStdString();
        EXPECT_EQ(read(theirs), read(ours)) << info.cliName.toStdString();
        // Two empty files would also compare equal, so the bytes have to be there as well.
        EXPECT_FALSE(read(ours).isEmpty()) << info.cliName.toStdString();
    }
}

TEST_F(CliExportTest, FilterSqlAndErrors) {
    const QString file = m_dir.filePath(QStringLiteral("kunder.txt"));
    auto r = cli({QStringLiteral("tab"), QStringLiteral("--filter"), QStringLiteral("KUNDE=TRUE"),
                  QStringLiteral("-o"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output is Windows-1252: 0xE5 and 0xE6 are the two Norwegian letters. The literal is
    // split because the b after \xe5 is itself a hex digit and would be read as part of the
    // escape.
    EXPECT_TRUE(read(file).startsWith("Bl\xe5"
                                      "b\xe6r AS\t"));
    // One line break means one record: Zeta, with Kunde false, is filtered out, and no heading
    // line is written.
    EXPECT_EQ(read(file).count("\r\n"), 1);

    // The statements of one table under its own name, to standard output.
    r = cli({QStringLiteral("sql"), QStringLiteral("--table"), QStringLiteral("Kontakt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected;
    auto sink = [&](const QString& l) { expected << l; };
    ex::SqlCreateStatements(sink, m_kontakt->definition(), QStringLiteral("Kontakt"));
    // A table opened afresh has no master, so it gives every contact. m_kontakt would show only
    // those of the current company.
    auto all = table("Kontakt");
    ex::SqlInsertStatements(sink, *all, QStringLiteral("Kontakt"));
    EXPECT_EQ(QString::fromUtf8(r.out),
              expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // Teles.FAX edits the receiving program's file and never makes one.
    const QString missing = m_dir.filePath(QStringLiteral("faxlite.ini"));
    r = cli({QStringLiteral("telesfax"), QStringLiteral("-o"), missing});
    // Exit code 1 stands for a run that failed, here and for the filter on an unknown field; 2
    // stands for a format word the tool does not know.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(cli({QStringLiteral("ukjent")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("tab"), QStringLiteral("--filter"),
                   QStringLiteral("FINNESIKKE=1"), QStringLiteral("-o"), file})
                  .exitCode,
              1);
}

} // namespace
