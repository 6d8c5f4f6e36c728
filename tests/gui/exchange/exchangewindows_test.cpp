// The export items as the main window runs them, the FaxWorks file window, and the MySQL
// copy window against the MariaDB server of scripts/test.

#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/exchangeactions.h"
#include "exchange/mysqlcopy.h"
#include "exchange/tfirmasqlform.h"
#include "foundation/actionregistry.h"
#include "foundation/windowplacement.h"
#include "registerfixture.h"
#include "support/gui/modalhelper.h"
#include "support/servers.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QUuid>

namespace ex = orvika::core::exchange;
namespace gf = orvika::gui::foundation;
using orvika::test::RegisterTest;

namespace {

// Both companies have a name and a number, but only the first has a telefax. That one difference
// lets the same data serve both kinds of export: the tab-separated file must hold both rows, and
// the FaxWorks file must leave Zeta out.
class ExchangeWindowsTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        orvika::gui::exchange::RegisterActions(m_registry);
        addCompany("Blåbær AS", "22 33 44 56", 12001);
        addCompany("Zeta", "", 12002);
    }
    // The text is decoded from UTF-8 here, so å and æ reach the table as single characters. The
    // byte checks on the exported files depend on that. A row is stored only by post().
    void addCompany(const char* name, const char* fax, int nr) {
        auto& t = m_dm->firma();
        t.append();
        t.field(QStringLiteral("Navn")).setAsString(QString::fromUtf8(name));
        t.field(QStringLiteral("Telefax")).setAsString(QString::fromUtf8(fax));
        t.field(QStringLiteral("Nr")).setAsInteger(nr);
        t.post();
    }
    // Holds pointers into the fixture's data module, not copies, so an action works on the live
    // table and can move its cursor. A context must not outlive the test.
    gf::ActionContext context() {
        gf::ActionContext c;
        c.company = &m_dm->firma();
        c.dataModule = m_dm.get();
        return c;
    }
    // Gives null when no action sits at the path, so a path has to be checked once before the
    // result is used.
    const gf::ActionContribution* item(const char* path) {
        return m_registry.forMenuItem(QString(), QString::fromUtf8(path));
    }
    // A file that cannot be opened reads as empty, just like a file with no content. The expected
    // contents are not empty, so a missing file still fails the comparison.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    gf::ActionRegistry m_registry;
};

TEST_F(ExchangeWindowsTest, EveryExportItemIsWiredAndWritesTheChosenFile) {
    for (const char* path :
         {"Fil/Eksporter/LDAP Data Interchange Format (LDIF)/Kontakter",
          "Fil/Eksporter/LDAP Data Interchange Format (LDIF)/Firmaer",
          "Fil/Eksporter/V-Card (.vcf)", "Fil/Eksporter/Microsoft SMSSender adressebok",
          "Fil/Eksporter/OS/2 FaxWorks", "Fil/Eksporter/Lotus SmartCenter",
          "Fil/Eksporter/Teles.FAX", "Fil/Eksporter/fax2send, CSV-format",
          "Fil/Eksporter/Outlook Express CSV-format", "Fil/Eksporter/Tekstfil, CSV-format",
          "Fil/Eksporter/GnomeCard (Linux)", "Fil/Eksporter/Squirrelmail adressebok",
          "Fil/Eksporter/Tab-separert tekstfil",
          "Fil/Eksporter/TM-Master Office to Vessel *.axv (TmXML)", "Fil/Eksporter/XML",
          "Fil/Eksporter/MySQL"}) {
        const gf::ActionContribution* c = item(path);
        // Stops the whole test on a path without an action, because the next line dereferences the
        // pointer.
        ASSERT_NE(c, nullptr) << path;
        EXPECT_TRUE(gf::IsActionEnabled(*c, context())) << path;
    }
    const QString file = m_dir.filePath(QStringLiteral("adresse.txt"));
    // The answer is queued before the trigger, since the action asks for the file name while
    // trigger() is running.
    m_ui.answerFile(file);
    item("Fil/Eksporter/Tab-separert tekstfil")->trigger(context());
    // Each row has nine tabs, so ten columns, with the telefax in the fifth. The letters are
    // single bytes, å as E5 and æ as E6. The literal is split after \xe5 because the b that
    // follows is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(read(file),
              QByteArray("Bl\xe5"
                         "b\xe6r AS\t\t\t\t22 33 44 56\t\t\t\t\t\r\nZeta\t\t\t\t\t\t\t\t\t\r\n"));

    // The XML item adds its extension and writes the company table.
    m_ui.answerFile(m_dir.filePath(QStringLiteral("firmaer")));
    item("Fil/Eksporter/XML")->trigger(context());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("firmaer.xml"))));

    // Cancel writes nothing.
    item("Fil/Eksporter/V-Card (.vcf)")->trigger(context());
    // No file answer is queued for this item, which counts as cancelling. No name was chosen
    // either, so the default vCard file is the one that must not appear.
    EXPECT_FALSE(QFile::exists(ex::DefaultExportFile(ex::AddressFormat::VCard)));
}

// This item opens a real file dialog, then asks a yes/no question because the chosen file does not
// exist, and only then exports.
TEST_F(ExchangeWindowsTest, FaxWorksAsksToCreateAMissingFileAndRemembersIt) {
    const QString file = m_dir.filePath(QStringLiteral("FAX.PBK"));
    // The handler is registered before the trigger because the dialog blocks inside that call. An
    // ASSERT in here leaves only the handler, not the test.
    orvika::test::WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Eksporter fil til OS/2 FaxWorks"));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("PBK"));
        dialog->selectFile(file);
        // QFileDialog declares accept() as protected. Calling it through QDialog is allowed, and
        // since it is virtual the file dialog's version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    m_ui.answerYes(); // create the file
    // Starts on the last row, so the export has to go back by itself to reach Blåbær AS.
    m_dm->firma().last();
    item("Fil/Eksporter/OS/2 FaxWorks")->trigger(context());
    // One company with telefax (code page 865), and the empty line after it.
    EXPECT_EQ(read(file), QByteArray(",Bl\x86"
                                     "b\x91r AS,22 33 44 56,,,\r\n\r\n"));
    EXPECT_EQ(ex::FaxWorksFileSetting(), file);
    // The cursor is not put back on the row it had before the export; it ends on the company that
    // was written.
    EXPECT_EQ(m_dm->firma().field(QStringLiteral("Navn")).asString(),
              QString::fromUtf8("Blåbær AS"));
    // last() on an empty list is undefined, so the list is checked first.
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().contains(QStringLiteral("finnes ikke")));
}

TEST_F(ExchangeWindowsTest, MysqlWindowOpensWithinTheScreen) {
    orvika::gui::exchange::TFirmaSQLForm form(m_dm.get());
    form.show();
    // The frame size is known only once the window system has shown the window, so the geometry is
    // read after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Designed wider than this screen: it fits, frame and all, with its four lists.
    EXPECT_TRUE(gf::AvailableArea(&form).contains(form.frameGeometry()));
    EXPECT_EQ(form.findChildren<QTableView*>().size(), 4);
    form.close();
}

TEST_F(ExchangeWindowsTest, MysqlWindowCopiesTheRegisterOnStart) {
    const QString socket = qEnvironmentVariable("ORVIKA_TEST_MARIADB_SOCKET");
    ORVIKA_REQUIRE_SERVER(!socket.isEmpty(), "no MariaDB server (run scripts/test)");
    // Id128 gives 32 hex digits without braces or hyphens. The name is w_ and the first 16 of
    // them, which needs no quoting in SQL and keeps runs on the same server apart.
    const QString database =
        QStringLiteral("w_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    // Runs one statement in a separate client process. -N drops the column heading and -B the
    // table frame, so a count comes back as plain "2" after trimming. A client that fails to start
    // gives an empty string.
    auto client = [&](const QString& sql) {
        QProcess p;
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--socket=") + socket, QStringLiteral("--user=root"),
                 QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    client(QStringLiteral("CREATE DATABASE ") + database);
    ex::MysqlTarget t;
    t.socket = socket;
    t.user = QStringLiteral("root");
    t.database = database;
    // The form gets only the data module, so the target reaches it through the stored settings.
    // They must be written, and the database must exist, before the form is shown, because it is
    // expected to be connected before Start is clicked.
    ex::WriteMysqlTarget(t);

    orvika::gui::exchange::TFirmaSQLForm form(m_dm.get());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL konvertering med ODBC MySQL 3.51.12"));
    ASSERT_TRUE(form.connection().isConnected()) << form.connection().lastError().toStdString();
    m_ui.answerYes(); // create the two tables
    form.findChild<QPushButton*>(QStringLiteral("StartKnapp"))->click();
    // Counts through the separate client, so the check is on what the server holds and not on what
    // the form shows.
    EXPECT_EQ(
        client(QStringLiteral("SELECT COUNT(*) FROM ") + database + QStringLiteral(".company")),
        QStringLiteral("2"));
    auto* grid = form.findChild<QTableView*>(QStringLiteral("companyGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    form.close();
    // Closing the form ends its connection, and the database is dropped after that.
    EXPECT_FALSE(form.connection().isConnected());
    client(QStringLiteral("DROP DATABASE ") + database);
}

} // namespace
