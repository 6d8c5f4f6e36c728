// The settings window off screen: what Les shows, what Skriv writes (byte for byte on a
// file the program wrote itself), the buttons and the close check.

#include "settings/toppsettdialog.h"

#include "environment/environment.h"
#include "settings/settings.h"
#include "support/gui/modalhelper.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using orvika::gui::settings::TOppsettDialog;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is opened without text mode, so the line ends reach the disk as given. ASSERT_TRUE
// returns only from this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class OppsettTest : public ::testing::Test {
protected:
    // The settings must be written before the profile starts, which is why m_profile is
    // constructed with false and started here.
    void start(const QString& settings) {
        m_profile.writeMainSettings(settings);
        m_profile.start();
    }
    std::unique_ptr<TOppsettDialog> dialog() {
        auto d = std::make_unique<TOppsettDialog>();
        // The printer list has to be there before Les, since the settings store a printer as an
        // index: 0 is Kontor, 1 is PDF and -1 is the default printer.
        d->setPrinterNames({QStringLiteral("Kontor"), QStringLiteral("PDF")});
        d->Les();
        return d;
    }
    template <class W> W* child(TOppsettDialog& d, const QString& name) {
        // An ASSERT_ macro needs a void function, so a wrong name is reported here by EXPECT_NE
        // and a null pointer is returned.
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QByteArray mainBytes() const { return readAll(ce::env().settingsFilePath); }
    // The stored text without conversion or default. nullopt means that the key is absent, which
    // is different from a key with an empty value.
    std::optional<QString> raw(const QString& key) {
        return st::Store().file().value(QStringLiteral("STANDARD"), key);
    }

    ScriptedUi m_ui;
    TempProfile m_profile{{}, false};
};

TEST_F(OppsettTest, LesThenSkrivKeepsAFileTheProgramWroteByteForByte) {
    start(QStringLiteral(
        "[STANDARD]\nFirma_Navn=Fjordbåt AS\nArbeid_ArbeidstidStart=07:30\nSkriver_Index=1\n"
        "Bekreft_Slett=Nei\nArbeid_BorteProsent=JA\nSatser_MVA=25,5\n"));
    // One byte, 0xE5, for the å: the list files are not UTF-8. The escape ends at the t because
    // that is no hex digit.
    writeFile(ce::env().etcFolder + QStringLiteral("FIRMA.TXB"), "Fiske\r\nB\xe5tbygging\r\n");
    // The first round turns the hand-written text into the program's own format, with CRLF line
    // ends for instance. Only the second round, from a new dialog, can be expected to change
    // nothing.
    dialog()->Skriv();
    const QByteArray first = mainBytes();
    const QByteArray lists = readAll(ce::env().etcFolder + QStringLiteral("FIRMA.TXB"));
    EXPECT_EQ(lists, "Fiske\r\nB\xe5tbygging\r\n");
    EXPECT_TRUE(first.contains("Firma_Navn=Fjordb\xe5t AS\r\n"));

    dialog()->Skriv();
    EXPECT_EQ(mainBytes(), first);
    EXPECT_EQ(readAll(ce::env().etcFolder + QStringLiteral("FIRMA.TXB")), lists);
}

TEST_F(OppsettTest, SkrivMakesTheseChangesToAFileFromElsewhere) {
    // Most values here are outside what the fields accept. With two printers the index 7 points at
    // nothing and becomes -1, a pause of 75 is cut to 60, and "ja" in small letters is not "JA",
    // so it is saved as "NEI".
    start(QStringLiteral(
        "[STANDARD]\nNet_Alias=Regnskap\nHovedserver=smb1\nSkriver_ToppMarg=abc\n"
        "Skriver_Index=7\nArbeid_BorteProsent=ja\nLagreNyPost=\nConfigPassord=klartekst\n"
        "Arbeid_PauseLengd1=75\n"));
    dialog()->Skriv();
    const struct {
        const char* key;
        std::optional<QString> want;
    } cases[] = {
        {"Database_SistBrukt", QStringLiteral("Regnskap")}, // the standard-database field
        {"Hovedserver", QStringLiteral("smb1")},
        {"Skriver_ToppMarg", QStringLiteral("0")}, // read as an integer, so 0
        {"Skriver_Index", QStringLiteral("-1")},   // no such printer: the default
        {"Girojustering", QStringLiteral("0")},
        {"Arbeid_BorteProsent", QStringLiteral("NEI")}, // only "JA" is a percentage
        {"Arbeid_PauseTid1", QStringLiteral("  :  ")},  // an empty time field
        {"Arbeid_PauseLengd1", QStringLiteral("60")},   // the field holds 0 to 60
        {"Bekreft_Slett", QStringLiteral("Ja")},        // absent: the delete rules ask
        {"LagreNyPost", QStringLiteral("Ja")},
        {"MailAtFax", QStringLiteral("Nei")},
        {"Database_Personal_Skrivebeskyttet", std::nullopt}, // that group has no such key
        {"Database_Firma_Skrivebeskyttet", QStringLiteral("0")},
        {"Database_Firma_Mappe", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raw(QString::fromLatin1(c.key)), c.want) << c.key;
    // Protected values never stay in clear (where a keyring answers).
    if (qEnvironmentVariable("ORVIKA_TEST_KEYRING") == QLatin1String("1")) {
        EXPECT_FALSE(mainBytes().contains("klartekst"));
    }
    // Read back through ReadSecret, the password is the same whether or not a keyring protected it
    // in the file.
    EXPECT_EQ(st::ReadSecret(QStringLiteral("ConfigPassord")), QStringLiteral("klartekst"));
    // The folders of step 10 exist.
    for (const char* name : {"export/html/varer", "data/leverandorer", "sync"})
        EXPECT_TRUE(QDir(m_profile.maker() + QString::fromLatin1(name)).exists()) << name;
}

TEST_F(OppsettTest, FieldsAndButtons) {
    // Working time is filled in so that the close check does not ask when "AvbrytKnapp" is clicked
    // at the end.
    start(QStringLiteral("[STANDARD]\nArbeid_ArbeidstidStart=08:00\nSkriver_Index=1\nSkriver_"
                         "IndexBrev=-1\nFirma_Navn=Gammelt\n"));
    auto d = dialog();
    EXPECT_EQ(child<QComboBox>(*d, QStringLiteral("ListeSkriver"))->currentText(),
              QStringLiteral("PDF"));
    EXPECT_FALSE(child<QCheckBox>(*d, QStringLiteral("ListeStandard"))->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*d, QStringLiteral("BrevStandard"))->isChecked());
    // Ticking the default printer clears the choice in the list, and the saved Skriver_Index is
    // then -1.
    child<QCheckBox>(*d, QStringLiteral("ListeStandard"))->click();
    EXPECT_EQ(child<QComboBox>(*d, QStringLiteral("ListeSkriver"))->currentIndex(), -1);
    child<QLineEdit>(*d, QStringLiteral("Skriver_ToppMarg"))->setText(QStringLiteral("abc"));
    child<QLineEdit>(*d, QStringLiteral("Girojustering"))->setText(QString());
    child<QLineEdit>(*d, QStringLiteral("DataBase_AutoTimerSekund"))->setText(QStringLiteral("x"));
    child<QPushButton>(*d, QStringLiteral("Standard2"))->click();
    // The answer is queued first because the click asks for the folder at once. The button's name
    // is the field's name, backslash included, with "Knapp" added.
    m_ui.answerFolder(QStringLiteral("/srv/rapporter/"));
    child<QPushButton>(*d, QStringLiteral("export\\htmlKnapp"))->click();
    EXPECT_EQ(child<QLineEdit>(*d, QStringLiteral("export\\html"))->text(),
              QStringLiteral("/srv/rapporter/"));

    child<QPushButton>(*d, QStringLiteral("BrukKnapp"))->click();
    EXPECT_TRUE(d->saved());
    EXPECT_EQ(st::ReadInteger(QStringLiteral("Skriver_Index")), -1);
    // The "abc" typed above ends as 25 here, while "abc" already in the file is loaded and saved
    // as 0 in the test before.
    EXPECT_EQ(st::ReadInteger(QStringLiteral("Skriver_ToppMarg")), 25);
    EXPECT_EQ(st::ReadInteger(QStringLiteral("Girojustering")), -4);
    EXPECT_EQ(raw(QStringLiteral("DataBase_AutoTimerSekund")), QStringLiteral("0"));
    const QString defaults[] = {QStringLiteral("Kunde"), QStringLiteral("Leverandør"),
                                QStringLiteral("Utstyrsleverandør"), QStringLiteral("Bransje")};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(st::ReadString(QStringLiteral("FirmaDef%1").arg(i)), defaults[i - 1]);
    // The saved folder takes effect at once, without a restart of the profile.
    EXPECT_EQ(ce::brattolipath(QStringLiteral("export\\html")), QStringLiteral("/srv/rapporter/"));

    // "Hent" throws away what was not saved.
    child<QLineEdit>(*d, QStringLiteral("Firma_Navn"))->setText(QStringLiteral("Ny"));
    child<QPushButton>(*d, QStringLiteral("HentKnapp"))->click();
    EXPECT_EQ(child<QLineEdit>(*d, QStringLiteral("Firma_Navn"))->text(),
              QStringLiteral("Gammelt"));
    // Loading again also clears the saved flag, so the next check of it depends on the new
    // "BrukKnapp" click alone.
    EXPECT_FALSE(d->saved());
    // "Bruk", then "&Avbryt": the saved values stay and the opener learns they were saved.
    child<QLineEdit>(*d, QStringLiteral("Firma_Navn"))->setText(QStringLiteral("Ny"));
    child<QPushButton>(*d, QStringLiteral("BrukKnapp"))->click();
    // A third value, so that the final read can tell the saved name from the one typed after it.
    child<QLineEdit>(*d, QStringLiteral("Firma_Navn"))->setText(QStringLiteral("Ikke lagret"));
    child<QPushButton>(*d, QStringLiteral("AvbrytKnapp"))->click();
    EXPECT_TRUE(d->saved());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(st::ReadString(QStringLiteral("Firma_Navn")), QStringLiteral("Ny"));
}

TEST_F(OppsettTest, ClosingWithoutWorkingTimeAsks) {
    start(QStringLiteral("[STANDARD]\n"));
    auto d = dialog();
    // The window must be shown, or the visibility checks below would say nothing about closing.
    d->show();
    m_ui.answerYes(); // yes: enter it now, the window stays
    child<QPushButton>(*d, QStringLiteral("AvbrytKnapp"))->click();
    EXPECT_TRUE(d->isVisible());
    // ASSERT and not EXPECT, since last() may not be called on an empty list.
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().contains(
        QStringLiteral("Arbeidstid er ikke innlagt, legge det inn nå ?")));
    // Yes also opens the page where the working time is entered.
    EXPECT_EQ(d->pages()->currentWidget()->objectName(), QStringLiteral("ArbeidSide"));
    m_ui.answerNo();
    child<QPushButton>(*d, QStringLiteral("AvbrytKnapp"))->click();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(OppsettTest, AListThatCannotBeWrittenIsToldAndTheRestIsStillWritten) {
    start(QStringLiteral("[STANDARD]\nArbeid_ArbeidstidStart=08:00\n"));
    // A folder where the file should be: the write fails.
    QDir().mkpath(ce::env().etcFolder + QStringLiteral("FIRMA.TXP"));
    auto d = dialog();
    child<QCheckBox>(*d, QStringLiteral("Database_Timer_Åpnes"))->setChecked(true);
    child<QCheckBox>(*d, QStringLiteral("MailAtFax"))->setChecked(true);
    child<QPlainTextEdit>(*d, QStringLiteral("FIRMA.TXL"))
        ->setPlainText(QStringLiteral("Post\nHenting"));
    // Skriv returns false when a list fails, but carries on: the checks below find the ticked
    // boxes and the other list on disk.
    EXPECT_FALSE(d->Skriv());
    EXPECT_TRUE(m_ui.shown.last().startsWith(QStringLiteral("FEIL|Kan ikke lagre tekstlisten:")));
    EXPECT_TRUE(m_ui.shown.last().contains(QStringLiteral("FIRMA.TXP")));
    EXPECT_EQ(st::ReadInteger(QStringLiteral("Database_Timer_Åpnes")), 1);
    EXPECT_EQ(st::ReadString(QStringLiteral("MailAtFax")), QStringLiteral("Ja"));
    // The field has plain line feeds and no last line end. The file gets CRLF after both lines.
    EXPECT_EQ(readAll(ce::env().etcFolder + QStringLiteral("FIRMA.TXL")), "Post\r\nHenting\r\n");
}

} // namespace
