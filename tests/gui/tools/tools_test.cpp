// The calculator, system information and employee information windows off screen: what the
// user types and clicks, and what ends up in the tape file, the clipboard and the mail launcher.

#include "tools/tkalkulatorform.h"
#include "tools/tpersonframe.h"
#include "tools/tpersoninfo.h"
#include "tools/tsysinfoform.h"

#include "comms/mail.h"
#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"
#include "widgets/currenttext.h"
#include "widgets/datapicture.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvika::test;
using namespace orvika::gui::tools;
namespace ct = orvika::core::tools;
namespace cs = orvika::core::storage;

namespace {

QString text(QWidget& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text().trimmed() : QStringLiteral("<none>");
}

void type(QLineEdit* entry, const QString& keys) {
    QTest::keyClicks(entry, keys);
    QTest::keyClick(entry, Qt::Key_Return);
}

TEST(TKalkulatorFormTest, TypingPushingCopyingAndTheTapeAcrossRuns) {
    TempProfile profile;
    ScriptedUi ui;
    {
        TKalkulatorForm w;
        w.show();
        auto* entry = w.findChild<QLineEdit*>(QStringLiteral("Inntasting"));
        type(entry, QStringLiteral("2*3"));
        // An entry that starts with an operator works on the sum so far: 6 * 2 = 12 goes on the
        // tape as a second entry, and the sum becomes 6 + 12 = 18.
        type(entry, QStringLiteral("*2")); // the tape's sum, 6, times 2
        EXPECT_EQ(text(w, "Sum"), QStringLiteral("18.00"));
        EXPECT_EQ(text(w, "Antall"), QStringLiteral("2"));
        type(entry, QStringLiteral("0"));
        EXPECT_EQ(entry->text(), QStringLiteral("0"));
        entry->clear();
        type(entry, QStringLiteral("5/0"));
        // The total after both refused entries, "0" and "5/0". Neither goes on the tape, which
        // still has two entries further down.
        EXPECT_EQ(ui.beeps, 2);
        EXPECT_EQ(entry->text(), QStringLiteral("5/0")); // left for the user to mend
        entry->clear();
        QTest::keyClicks(entry, QStringLiteral("12"));
        // K squares the number in the entry, 12 * 12 = 144, and C empties it. Both act on the
        // entry alone and leave the tape at two.
        QTest::keyClick(entry, Qt::Key_K);
        EXPECT_EQ(entry->text(), QStringLiteral("144"));
        QTest::keyClick(entry, Qt::Key_C);
        EXPECT_TRUE(entry->text().isEmpty());
        EXPECT_EQ(w.tape().size(), 2);

        // Untick the newest: the sum follows the ticks.
        auto* list = w.findChild<QListWidget*>(QStringLiteral("Liste"));
        // Item 0 is the latest entry, 12, so unticking it leaves 6. The entry stays on the tape,
        // just outside the sum.
        list->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(text(w, "Sum"), QStringLiteral("6.00"));
        QTest::mouseDClick(w.findChild<QLabel*>(QStringLiteral("Sum")), Qt::LeftButton);
        EXPECT_EQ(ui.clipboard, QStringLiteral("6.00"));
        type(entry, QStringLiteral("1000"));
        QTest::mouseDClick(w.findChild<QLabel*>(QStringLiteral("Sum")), Qt::LeftButton);
        // The copied sum has no thousands separator, while the label shows the same amount as "1
        // 006.00".
        EXPECT_EQ(ui.clipboard, QStringLiteral("1006.00"));
        w.findChild<QCheckBox*>(QStringLiteral("MvaInkludert"))->setChecked(true);
        w.findChild<QLineEdit*>(QStringLiteral("Faktor"))->setText(QStringLiteral("15"));
        // Closed and destroyed before the file is read, so the new window can get the tape and the
        // settings from the profile alone.
        w.close();
    }
    // The file holds the tape; a new window reads it and its state string back.
    const QByteArray bytes = profile.readFile(ct::TapeFilePath());
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_TRUE(bytes.startsWith("1")) << bytes.constData();
    TKalkulatorForm again;
    again.show();
    EXPECT_EQ(again.tape().size(), 3);
    // The tick marks survive as well: 6 + 1000 = 1006, whereas the unticked 12 would have made it
    // 1018.
    EXPECT_EQ(text(again, "Sum"), QStringLiteral("1 006.00"));
    EXPECT_TRUE(again.state().vatIncluded);
    EXPECT_EQ(again.state().factor, QStringLiteral("15"));
}

TEST(TKalkulatorFormTest, TheAdjustedHeightFollowsTheCountNotTheRecomputes) {
    TempProfile profile;
    ScriptedUi ui;
    TKalkulatorForm w;
    w.show();
    QAction* adjust = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("Juster vindu etter antall"))
            adjust = a;
    ASSERT_TRUE(adjust);
    // Switched on before the entries are typed, so the height measured at three entries is already
    // an adjusted one.
    adjust->setChecked(true);
    auto* entry = w.findChild<QLineEdit*>(QStringLiteral("Inntasting"));
    for (int i = 1; i <= 3; ++i)
        type(entry, QString::number(i));
    const int three = w.height();
    // Recomputes without a new entry leave the height alone.
    w.findChild<QLineEdit*>(QStringLiteral("Faktor"))->setText(QStringLiteral("2"));
    w.findChild<QCheckBox*>(QStringLiteral("MvaInkludert"))->toggle();
    w.tape().TickAll();
    // TickAll() is called on the tape directly, past the list widget, so the window is told to
    // recompute by hand.
    w.Recompute();
    EXPECT_EQ(w.height(), three);
    type(entry, QStringLiteral("4"));
    // One more entry makes the window 14 pixels taller, the height of one row here.
    EXPECT_EQ(w.height(), three + 14);
    w.findChild<QListWidget*>(QStringLiteral("Liste"))->item(0)->setCheckState(Qt::Unchecked);
    // Deleting the unticked entry takes the count from four back to three. If the action were not
    // found, the height would stay 14 pixels too large and the last check would fail.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("Slett umerkede"))
            a->trigger();
    EXPECT_EQ(w.height(), three);
}

TEST(TSysInfoFormTest, PagesLinksAndPlainText) {
    struct Case {
        QStringList args;
        const char* label;
        bool listShown;
    };
    for (const Case& c : std::vector<Case>{
             {{}, "Ingen parametere til programmet", false},
             {{"<b>fet</b>", "--debug"}, "Parameter:", true},
         }) {
        // Created before the form, since it supplies the program arguments that the form displays.
        TempProfile profile(c.args);
        TSysInfoForm w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Brattoli systeminformasjon"));
        EXPECT_EQ(text(w, "ParameterTekst"), QString::fromUtf8(c.label));
        auto* list = w.findChild<QListWidget*>(QStringLiteral("Parametere"));
        // The form is not shown in this test, so isVisible() would be false in both cases.
        // isVisibleTo() tells whether the list would appear along with its window.
        EXPECT_EQ(list->isVisibleTo(&w), c.listShown);
        EXPECT_EQ(list->count(), c.args.size());
        QStringList tabs;
        for (int i = 0; i < w.pages()->count(); ++i)
            tabs << w.pages()->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Program", "Filer og mapper", "Windows", "Ravnholt", "Vindral",
                                     "Spesial", "Rapport"}));
        // Links to what is there work; to what is not, they are grey.
        EXPECT_TRUE(w.findChild<LinkLabel*>(QStringLiteral("Hosts"))->isEnabled());
        EXPECT_FALSE(w.findChild<LinkLabel*>(QStringLiteral("Lmhosts"))->isEnabled());
        EXPECT_TRUE(w.findChild<LinkLabel*>(QStringLiteral("Datamappe"))->isEnabled());
        EXPECT_FALSE(w.findChild<LinkLabel*>(QStringLiteral("RavnholtProgram"))->isEnabled());
        auto* special = w.findChild<QGroupBox*>(QStringLiteral("SpesialPanel"));
        // Disabled in both cases, so passing "--debug" does not open this group.
        EXPECT_FALSE(special->isEnabled());
        EXPECT_EQ(special->findChildren<QCheckBox*>().size(), 6);
        // Paths come from outside: never read as markup.
        for (QLabel* l : w.findChildren<QLabel*>()) {
            // A leading slash picks out the labels that show absolute paths. With Qt's default
            // text format, a path containing tags could be drawn as rich text.
            if (l->text().startsWith(QLatin1Char('/'))) {
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(l->text());
            }
        }
    }
}

class PersonInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = cs::Database::openEmbedded(m_dir.path());
        m_db->addAlias(QStringLiteral("Vindral"), m_dir.path());
        const cs::TableDef& def =
            *orvika::core::database::CatalogueTable(QStringLiteral("PersonTable"));
        m_db->createTable(QStringLiteral("Vindral"), def);
        // The table keeps using the database it is given here, so m_db is declared before m_table
        // and is destroyed after it, and the directory goes last.
        m_table = std::make_unique<cs::Table>(*m_db, def);
        m_table->setDatabaseName(QStringLiteral("Vindral"));
        m_table->open();
        const struct {
            const char *init, *name, *mail;
            QByteArray picture;
        } people[] = {{"AB", "Anne Berg", "anne@firma.no", {}},
                      {"KA", "Kari Ås", "kari@firma.no", "not a picture"},
                      {"KB", "Knut Bø", "knut@firma.no?bcc=alle@x.no", {}},
                      {"PE", "Per Eng", "\"Per\" <per@firma.no>", {}}};
        for (const auto& p : people) {
            m_table->append();
            m_table->field(QStringLiteral("INITIALER")).setAsString(QString::fromUtf8(p.init));
            m_table->field(QStringLiteral("NAVN")).setAsString(QString::fromUtf8(p.name));
            m_table->field(QStringLiteral("EPOST")).setAsString(QString::fromUtf8(p.mail));
            // Only KA gets picture bytes, and they do not decode to an image. The other records
            // leave the field unset.
            if (!p.picture.isEmpty())
                m_table->field(QStringLiteral("BILDE")).setAsBytes(p.picture);
            m_table->post();
        }
        // Another window left the table in name order.
        m_table->setIndex(QStringLiteral("NAVN"));
        // The search must find people by initials even though the table is in name order when the
        // window is built.
        m_table->first();
    }
    QString current(const char* field) {
        return orvika::gui::widgets::CurrentFieldText(m_table.get(), field);
    }

    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<cs::Database> m_db;
    std::unique_ptr<cs::Table> m_table;
};

TEST_F(PersonInfoTest, QuickSearchMailLinkAndADamagedPicture) {
    TPersonInfo w(m_table.get());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Personal informasjon"));
    w.ShowInfo();
    QTest::keyClicks(w.search(), QStringLiteral("k"));
    EXPECT_EQ(w.search()->text(), QStringLiteral("K"));
    // "k" is turned into "K" and lands on the first initials starting with it, KA ahead of KB.
    EXPECT_EQ(current("INITIALER"), QStringLiteral("KA"));
    EXPECT_EQ(text(*w.frame(), "NAVN"), QStringLiteral("Kari Ås"));
    // A picture that is no picture: an empty box.
    EXPECT_TRUE(w.frame()->findChild<orvika::gui::widgets::DataPicture*>()->pixmap().isNull());

    QList<orvika::core::comms::MailMessage> mails;
    // The handler writes to the local list, so it has to be removed again before that list goes
    // out of scope.
    orvika::core::comms::SetMailWindow(
        [&mails](const orvika::core::comms::MailMessage& m) { mails << m; });
    w.frame()->EpostClick();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, QStringLiteral("kari@firma.no"));
    EXPECT_TRUE(mails[0].subject.isEmpty());
    EXPECT_FALSE(mails[0].body.has_value());
    EXPECT_FALSE(mails[0].attachment.has_value());

    // Addresses that carry more than an address never reach the mail program.
    for (const char* init : {"KB", "PE"}) {
        w.search()->clear();
        QTest::keyClicks(w.search(), QString::fromLatin1(init));
        // Confirms that the search reached the person meant. Otherwise the disabled link could
        // belong to somebody else.
        ASSERT_EQ(current("INITIALER"), QString::fromLatin1(init));
        EXPECT_FALSE(w.frame()->findChild<LinkLabel*>(QStringLiteral("EPOST"))->isEnabled());
        // Called directly, past the disabled label, so the click handler has to refuse the address
        // on its own. The count stays at the one mail sent to KA.
        w.frame()->EpostClick();
    }
    EXPECT_EQ(mails.size(), 1);
    orvika::core::comms::SetMailWindow({});

    w.search()->clear();
    QTest::keyClicks(w.search(), QStringLiteral("z"));
    EXPECT_EQ(current("INITIALER"), QStringLiteral("PE")); // nothing after: the last one
}

TEST(PlainMailAddress, OnlyAPlainAddressPasses) {
    for (const char* ok : {"kari@firma.no", "k.a+x@sub.firma.no"})
        EXPECT_TRUE(IsPlainMailAddress(QString::fromLatin1(ok))) << ok;
    for (const char* bad :
         {"", "kari", "a@b@c", "kari @firma.no", "\"K\" <k@f.no>", "k@f.no,x@y.no",
          "k@f.no?bcc=x@y.no", "k@f.no\r\nBcc: x@y.no", "-k@f.no\n", "k@-f.no"})
        EXPECT_FALSE(IsPlainMailAddress(QString::fromLatin1(bad))) << bad;
}

} // namespace
