/*
 * Builds the company window on a temporary profile and checks it from the outside. Its menu bar is
 * flattened to lines of text for one long comparison, and single items are found by their text and
 * triggered. The window's position, size and two-letter extra state make a round trip through the
 * user settings: a test writes them, the window restores them, and closing the window writes them
 * back. The fixture puts the four category names in the settings before a test body builds its
 * window, because those names turn up as menu items.
 */
#include "environment/environment.h"
#include "register/tfirmadialog.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <gtest/gtest.h>

namespace ce = orvika::core::environment;
namespace cs = orvika::core::settings;
using orvika::gui::register_::TFirmadialog;

namespace {

// One line per menu entry: the path of menu titles, the item, its shortcut, and "-" for a
// disabled item. Separators are "---".
void describe(QMenu* menu, const QString& path, QStringList& out) {
    // Walks the menu depth first in display order, so a submenu's items follow directly after the
    // line for its title. The result therefore fixes the order of the items as well as their
    // presence.
    for (QAction* a : menu->actions()) {
        // Separators are handled first because they have no text worth printing; the line carries
        // only the path, as in "&Hjelp > ---".
        if (a->isSeparator()) {
            out << path + QStringLiteral(" > ---");
            continue;
        }
        const QString here = path + QStringLiteral(" > ") + a->text();
        // A submenu title gets neither a shortcut nor the "-" mark, since the loop moves on before
        // those are added. A disabled submenu would read the same as an enabled one.
        if (QMenu* sub = a->menu()) {
            out << here;
            // The title's full path becomes the prefix of its children, which gives lines such as
            // "&Fil > &Utskrift > Tabell [Ctrl+F8] -".
            describe(sub, here, out);
            continue;
        }
        QString line = here;
        // The shortcut comes before the disabled mark. An item with shortcut Shift+F1 that is
        // disabled gives "&Info [Shift+F1] -"; with neither, the line is just the path.
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" [") + a->shortcut().toString() + QLatin1Char(']');
        if (!a->isEnabled())
            line += QStringLiteral(" -");
        out << line;
    }
}

// Starts one walk per menu bar entry and collects them all in one list. Each entry must own a
// menu, because describe uses the pointer without testing it.
QStringList menuLines(TFirmadialog& w) {
    QStringList out;
    for (QAction* a : w.menuBar()->actions()) {
        out << a->text();
        describe(a->menu(), a->text(), out);
    }
    return out;
}

// Compares the raw text, so the "&" of a mnemonic must be part of the argument. The first match
// among all descendants wins, menu titles included: "&Rediger" is both a title and an item, so
// such a text is not a unique key. Returns null when nothing matches, which the caption test
// relies on.
QAction* findAction(TFirmadialog& w, const QString& text) {
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

class FirmadialogTest : public ::testing::Test {
protected:
    // Runs after the profile member is constructed and before the test body, so every window in
    // these tests is built with the four names already stored. They reappear in the "&Utvalg" part
    // of the expected menu.
    void SetUp() override {
        cs::WriteString(QStringLiteral("FirmaDef1"), QStringLiteral("Klient"));
        cs::WriteString(QStringLiteral("FirmaDef2"), QStringLiteral("Grossist"));
        cs::WriteString(QStringLiteral("FirmaDef3"), QStringLiteral("Utstyrsleverandør"));
        cs::WriteString(QStringLiteral("FirmaDef4"), QStringLiteral("Næring"));
    }

    // Prepares what an earlier session would have left behind. Opening and closing the user
    // settings enclose the choice and reset of the section, and the five writes must stay inside
    // both pairs.
    static void writeSavedState(int left, int top, int width, int height, const QString& extra) {
        ce::OpenUserSettings();
        cs::SetSection(QStringLiteral("VINDU-ORVIKA"));
        cs::WriteInteger(QStringLiteral("Left"), left);
        cs::WriteInteger(QStringLiteral("Top"), top);
        cs::WriteInteger(QStringLiteral("Width"), width);
        cs::WriteInteger(QStringLiteral("Height"), height);
        cs::WriteString(QStringLiteral("Diverse"), extra);
        cs::ResetSection();
        ce::CloseUserSettings();
    }

    // Reads the same five keys back as strings in the order Left, Top, Width, Height, Diverse, so
    // one list comparison covers them all. Diverse must stay last, because the fresh profile test
    // picks it with last().
    static QStringList readSavedState() {
        ce::OpenUserSettings();
        cs::SetSection(QStringLiteral("VINDU-ORVIKA"));
        QStringList values;
        for (const char* key : {"Left", "Top", "Width", "Height"})
            values << QString::number(cs::ReadInteger(QString::fromLatin1(key)));
        values << cs::ReadString(QStringLiteral("Diverse"));
        cs::ResetSection();
        ce::CloseUserSettings();
        return values;
    }

    // Googletest makes a new fixture object for each test, so each one gets its own profile
    // object.
    orvika::test::TempProfile profile;
};

TEST_F(FirmadialogTest, CaptionAndCompleteMenuBar) {
    TFirmadialog w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Firmaer"));

    // The order matters, as do the odd runs of spaces in some texts, since lines are compared by
    // index and character by character.
    const QStringList expected = {
        "&Fil",
        "&Fil > &Info [Shift+F1] -",
        "&Fil > &Frisk opp",
        "&Fil > Koble til &database",
        "&Fil > &Utskrift",
        "&Fil > &Utskrift > &Adresselapper -",
        "&Fil > &Utskrift > &Telefonliste -",
        "&Fil > &Utskrift > Adresseliste -",
        "&Fil > &Utskrift > &Konvolutt -",
        "&Fil > &Utskrift > Tabell [Ctrl+F8] -",
        "&Fil > &Eksporter",
        "&Fil > &Eksporter > Ravnholt Database",
        "&Fil > &Eksporter > Ravnholt Database > Orvika",
        "&Fil > &Eksporter > Ravnholt Database > Alle tabeller",
        "&Fil > &Eksporter > MySQL -",
        "&Fil > &Eksporter > ---",
        "&Fil > &Eksporter > LDAP Data Interchange Format (LDIF)",
        "&Fil > &Eksporter > LDAP Data Interchange Format (LDIF) > Kontakter -",
        "&Fil > &Eksporter > LDAP Data Interchange Format (LDIF) > Firmaer -",
        "&Fil > &Eksporter > V-Card (.vcf) -",
        "&Fil > &Eksporter > Microsoft SMSSender adressebok -",
        "&Fil > &Eksporter > ---",
        "&Fil > &Eksporter > OS/2 FaxWorks -",
        "&Fil > &Eksporter > Lotus SmartCenter -",
        "&Fil > &Eksporter > Teles.FAX -",
        "&Fil > &Eksporter > fax2send, CSV-format -",
        "&Fil > &Eksporter > ---",
        "&Fil > &Eksporter > Outlook Express CSV-format -",
        "&Fil > &Eksporter > Tekstfil, CSV-format -",
        "&Fil > &Eksporter > GnomeCard (Linux) -",
        "&Fil > &Eksporter > Squirrelmail adressebok -",
        "&Fil > &Eksporter > Tab-separert tekstfil -",
        "&Fil > &Eksporter > ---",
        "&Fil > &Eksporter > TM-Master Office to Vessel *.axv (TmXML) -",
        "&Fil > &Eksporter > XML -",
        "&Fil > I&mporter",
        "&Fil > I&mporter > Outlook CSV-format -",
        "&Fil > I&mporter > V-Card (.vcf) -",
        "&Fil > I&mporter > LDIF (.ldif) -",
        "&Fil > I&mporter > ---",
        "&Fil > I&mporter > Lotus Notes CSV (til Firmalisten) -",
        "&Fil > I&mporter > Lotus Notes CSV ( til kontakter ) -",
        "&Fil > I&mporter > ---",
        "&Fil > I&mporter > TM-Master Office to Vessel *.axv (TmXML) -",
        "&Fil > I&mporter > ---",
        "&Fil > I&mporter > Angre siste import -",
        "&Fil > L&ukk tabell og vent",
        "&Fil > &Avslutt",
        "&Rediger",
        "&Rediger > &Ny [F4]",
        "&Rediger > &Rediger [F2]",
        "&Rediger > &Lagre [F3]",
        "&Rediger > &Slett [Ctrl+Del]",
        "&Rediger > Kopier adresse til uklippstavle",
        "&Let",
        "&Let > &Let etter ..           F7",
        "&Let > Finn neste     Alt+F7 -",
        "&Vis",
        "&Vis > Vis navigeringspanel",
        "&Vis > &Utvalg",
        "&Vis > &Utvalg > &Alle",
        "&Vis > &Utvalg > Klient",
        "&Vis > &Utvalg > Grossist",
        "&Vis > &Utvalg > Utstyrsleverandør",
        "&Vis > &Utvalg > Næring",
        "&Vis > &Utvalg > ---",
        "&Vis > &Utvalg > Kredittbegrensning",
        "&Vis > &Utvalg > IKKE kredittbegrensning",
        "&Vis > &Utvalg > Saldo < 0",
        "&Vis > &Utvalg > Saldo >= 0",
        "&Vis > Vis alltid firmalisten",
        "R&egnskap",
        "R&egnskap > Oppdater saldoliste",
        "R&egnskap > Giroblanketter -",
        "R&egnskap > Registrer innbetaling -",
        "&Muligheter",
        "&Muligheter > Oppgaveliste -",
        "&Muligheter > Gule lapper -",
        "&Muligheter > Vis timer for valg firma -",
        "&Muligheter > &Send melding til mobiltelefon -",
        "&Muligheter > Send e-post -",
        "&Muligheter > Send e-post til &alle",
        "&Muligheter > Mappe",
        "&Muligheter > &Dokumentliste -",
        "&Muligheter > &Hjemmeside",
        "&Muligheter > Synkroniser -",
        "&Muligheter > ---",
        "&Muligheter > O&ppsett -",
        "&Muligheter > Velg datamappe",
        "&Hjelp",
        "&Hjelp > &Om programmet",
        "&Hjelp > ---",
        "&Hjelp > Brattoli på internett",
        "&Hjelp > Program oppdateringer på internett",
        "&Hjelp > Last ned siste oppdatering av vindral",
    };
    const QStringList actual = menuLines(w);
    // Runs to the longer of the two lists. value(i) gives an empty string past the end, so a
    // missing or extra line shows up as a mismatch with its number instead of an out of range
    // access.
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i;
}

TEST_F(FirmadialogTest, CheckMarksOfTheViewMenuStartOnAndSelectionStartsOnAll) {
    TFirmadialog w;
    EXPECT_TRUE(findAction(w, QStringLiteral("Vis navigeringspanel"))->isChecked());
    EXPECT_TRUE(findAction(w, QStringLiteral("Vis alltid firmalisten"))->isChecked());
    EXPECT_TRUE(findAction(w, QStringLiteral("&Alle"))->isChecked());
    EXPECT_FALSE(findAction(w, QStringLiteral("Klient"))->isChecked());
}

// Changes only the first name and asks the living window to read its captions again. The second
// check matters as much as the first: the old item must be gone, not merely joined by a new one.
TEST_F(FirmadialogTest, CaptionsFollowTheSettingsAgain) {
    TFirmadialog w;
    cs::WriteString(QStringLiteral("FirmaDef1"), QStringLiteral("Kunde"));
    w.SetupCaptions();
    EXPECT_NE(findAction(w, QStringLiteral("Kunde")), nullptr);
    EXPECT_EQ(findAction(w, QStringLiteral("Klient")), nullptr);
}

TEST_F(FirmadialogTest, AboutItemShowsTheAboutBox) {
    orvika::test::ScriptedUi scripted;
    TFirmadialog w;
    findAction(w, QStringLiteral("&Om programmet"))->trigger();
    // Comparing with a whole list also proves that nothing else was shown.
    EXPECT_EQ(scripted.shown, QStringList{QStringLiteral("TAboutBox")});
}

// One round of the restore test. A negative expectLeft means the expected position depends on the
// screen and is worked out in the loop. In the cases below, alwaysList agrees with the second
// letter of extra: "JN" gives false, "JJ" true.
struct StateCase {
    int left, top;
    QString extra;
    int expectLeft;
    bool alwaysList;
    QString savedExtra;
};

TEST_F(FirmadialogTest, RestoresOnShowAndSavesOnAvslutt) {
    const StateCase cases[] = {
        {40, 30, "NN", 40, false, "NN"},
        {60, 20, "JJ", 60, true, "JJ"},
        // A position from a larger screen is pulled back onto this one (by the designed
        // width: the saved size is applied after the position).
        {5000, 20, "JN", -1, false, "JN"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        // Must come before the window is built and shown. It also overwrites the 12, 34, 640, 420
        // that the previous round saved.
        writeSavedState(c.left, c.top, 700, 500, c.extra);
        TFirmadialog w;
        w.show();
        EXPECT_EQ(w.size(), QSize(700, 500));
        const int screenWidth = w.screen()->size().width();
        // A second window that is never shown still has its designed width, while w has already
        // taken the saved 700.
        const int designedWidth = TFirmadialog().width();
        // On a screen 800 wide with a designed width of 750, a saved Left of 5000 would end at 800
        // - 750 = 50. The right edge is then 50 + 700 = 750, within the limit checked next.
        EXPECT_EQ(w.x(), c.expectLeft >= 0 ? c.expectLeft : screenWidth - designedWidth);
        EXPECT_LE(w.x() + w.width(), screenWidth);
        EXPECT_EQ(w.y(), c.top);
        EXPECT_EQ(findAction(w, QStringLiteral("Vis alltid firmalisten"))->isChecked(),
                  c.alwaysList);
        EXPECT_EQ(w.WindowStateExtra(), c.savedExtra);

        // These values differ from every restored position and size, so the final comparison can
        // only succeed if closing saved the current geometry.
        w.move(12, 34);
        w.resize(640, 420);
        findAction(w, QStringLiteral("&Avslutt"))->trigger();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(readSavedState(), (QStringList{"12", "34", "640", "420", c.savedExtra}));
    }
}

// No state is written first, so this shows the defaults: the top left corner and both letters "J".
// It closes with close() instead of the menu item, and the state must be saved that way too.
TEST_F(FirmadialogTest, FreshProfileKeepsTheDesignedViewState) {
    TFirmadialog w;
    w.show();
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.WindowStateExtra(), QStringLiteral("JJ"));
    w.close();
    EXPECT_EQ(readSavedState().last(), QStringLiteral("JJ"));
}

} // namespace
