/*
 * Checks a fixed table that describes settings by section and key: value kind, dialog page, file,
 * default text and what an empty value stands for. Some tests walk the whole table for rules that
 * every row must keep, others look up chosen names through FindKey, which gives a pointer to the
 * row or null. Names just past the ends of numbered ranges must be absent. The last test leaves
 * the table and checks the functions that turn a stored flag text into a decision.
 */
#include "settings/keycatalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>
#include <tuple>
#include <utility>

using namespace orvika::core::settings;

namespace {

// The literals hold letters such as Å and ø, which take two bytes in UTF-8, so they must be
// decoded as UTF-8 to match the catalogue.
QString Q(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// The files match sections and keys without regard to case, so two rows differing only in
// case would be one key with two descriptions. Every row must also be found as itself.
TEST(KeyCatalogue, EveryRowIsUniqueAndFindsItself) {
    QSet<QString> seen;
    for (const KeyDef& d : KeyCatalogue()) {
        ASSERT_FALSE(d.key.isEmpty());
        // Both halves are put in upper case, so "Standard" with "Firma_Navn" gives
        // "STANDARD|FIRMA_NAVN", and a row differing in case alone gives the same id. The bar
        // keeps the end of the section apart from the start of the key.
        const QString id = QString::fromLatin1(d.section).toUpper() + u'|' + d.key.toUpper();
        EXPECT_FALSE(seen.contains(id)) << "duplicate " << id.toStdString();
        seen.insert(id);
        // Addresses are compared, not contents: the lookup must give the row in the table itself,
        // so a copy, or another row that also matches, fails here.
        EXPECT_EQ(FindKey(QString::fromLatin1(d.section), d.key), &d) << id.toStdString();
    }
}

TEST(KeyCatalogue, PagesAreDialogPages) {
    const QStringList pages{Q("Firma"),     Q("Avdeling"), Q("Arbeid"),  Q("Regnskap"),
                            Q("Faktura"),   Q("Utskrift"), Q("Tekster"), Q("Diverse"),
                            Q("Databaser"), Q("Mapper"),   Q("System"),  QString()};
    for (const KeyDef& d : KeyCatalogue())
        EXPECT_TRUE(pages.contains(d.page)) << d.key.toStdString() << " " << d.page.toStdString();
}

// One lookup and the row it must give. The name asked for may differ in case from the catalogue's
// own spelling in key, which is compared exactly.
struct SpotCase {
    const char* section;
    const char* asked;
    const char* key;
    KeyKind kind;
    const char* page;
    KeyFile file;
};

TEST(KeyCatalogue, SpotChecks) {
    const SpotCase cases[] = {
        {"STANDARD", "HovedServer", "Hovedserver", KeyKind::String, "System", KeyFile::Main},
        {"standard", "firma_navn", "Firma_Navn", KeyKind::String, "Firma", KeyFile::Main},
        {"STANDARD", "Arbeid_ArbeidsTidSlutt", "Arbeid_ArbeidstidSlutt", KeyKind::Time, "Arbeid",
         KeyFile::Main},
        {"STANDARD", "Arbeid_PauseLengd3", "Arbeid_PauseLengd3", KeyKind::Integer, "Arbeid",
         KeyFile::Main},
        {"STANDARD", "Arbeid_BorteProsent", "Arbeid_BorteProsent", KeyKind::FlagText, "Arbeid",
         KeyFile::Main},
        {"STANDARD", "Satser_MVA12", "Satser_MVA12", KeyKind::Real, "Regnskap", KeyFile::Main},
        {"STANDARD", "Konto_Sistekontoinn", "Konto_Sistekontoinn", KeyKind::Integer, "",
         KeyFile::Main},
        {"STANDARD", "SpørEtterGebyr", "SpørEtterGebyr", KeyKind::IntegerFlag, "Faktura",
         KeyFile::Main},
        {"STANDARD", "RotatedView", "RotatedView", KeyKind::Boolean, "Utskrift", KeyFile::Main},
        {"STANDARD", "Skriver_Font", "Skriver_Font", KeyKind::String, "", KeyFile::Main},
        {"STANDARD", "Bekreft_Slett", "Bekreft_Slett", KeyKind::FlagText, "Databaser",
         KeyFile::Main},
        {"STANDARD", "MailAtFax", "MailAtFax", KeyKind::FlagText, "System", KeyFile::Main},
        {"STANDARD", "INI_ALIAS", "INI_ALIAS", KeyKind::FlagText, "", KeyFile::Both},
        {"STANDARD", "Net_Alias", "Net_Alias", KeyKind::String, "Databaser", KeyFile::Both},
        {"STANDARD", "DATABASE_SALG_ÅPNES", "Database_Salg_Åpnes", KeyKind::IntegerFlag,
         "Databaser", KeyFile::Main},
        {"STANDARD", "Tekstbehandling", "Tekstbehandling", KeyKind::String, "Diverse",
         KeyFile::Main},
        {"STANDARD", "PsWinCom_Alarm", "PsWinCom_Alarm", KeyKind::String, "", KeyFile::Main},
        {"FOLDERS", "data\\kunder_folder", "data\\kunder_folder", KeyKind::String, "Mapper",
         KeyFile::Main},
        {"VINDU-ORVIKA", "diverse", "Diverse", KeyKind::String, "", KeyFile::User},
        {"vindu-Kopla", "Left", "Left", KeyKind::Integer, "", KeyFile::User},
        {"Smtp", "ExternalProgram", "ExternalProgram", KeyKind::Boolean, "", KeyFile::User},
        {"SERVER-SETTING-FTP", "port", "port", KeyKind::Integer, "", KeyFile::Main},
        {"KOPLA_OPTION", "SynkStoppPC", "SynkStoppPC", KeyKind::Boolean, "", KeyFile::Main},
        {"ravnholt-server", "AutoCreateRecords", "AutoCreateRecords", KeyKind::Integer, "",
         KeyFile::Main},
    };
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.asked);
        const KeyDef* d = FindKey(Q(c.section), Q(c.asked));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->key, Q(c.key));
        EXPECT_EQ(d->kind, c.kind);
        // A row without a page has "" here; Qt takes null and empty strings as equal, so the
        // catalogue may hold either.
        EXPECT_EQ(d->page, Q(c.page));
        EXPECT_EQ(d->file, c.file);
    }
}

// A default text and the meaning of an empty value are separate: Net_Alias has no default text,
// but when empty it stands for "Vindral", while Skriver_ToppMarg has the default "0".
TEST(KeyCatalogue, DefaultsAndEmptyMeanings) {
    const KeyDef* alias = FindKey(Q("STANDARD"), Q("Net_Alias"));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->defaultText, QString());
    EXPECT_EQ(alias->emptyMeans, Q("Vindral"));

    const KeyDef* margin = FindKey(Q("STANDARD"), Q("Skriver_ToppMarg"));
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->defaultText, Q("0"));

    const KeyDef* port = FindKey(Q("SERVER-SETTING-FTP"), Q("port"));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->emptyMeans, Q("21"));
}

// Some of these lie one step past a range, as Avdeling0 and Avdeling9 do around 1 to 8; others are
// known keys asked for in the wrong section, such as Firma_Navn under FOLDERS.
TEST(KeyCatalogue, KeysNotInTheCatalogue) {
    const std::pair<const char*, const char*> absent[] = {
        {"STANDARD", "Avdeling0"},
        {"STANDARD", "Avdeling9"},
        {"STANDARD", "Arbeid_Timekonto9"},
        {"STANDARD", "Varer_databaseTekst_25"},
        {"STANDARD", "Database_Personal_Skrivebeskyttet"},
        {"STANDARD", "Left"}, // window keys live only in "VINDU-" sections
        {"VINDU", "Left"},    // not the prefix
        {"SERVER-SETTING-FTP", "Net_Passord"},
        {"STANDARD", "password"},
        {"FOLDERS", "Firma_Navn"},
    };
    for (const auto& [section, key] : absent)
        EXPECT_EQ(FindKey(Q(section), Q(key)), nullptr) << section << "/" << key;
}

// Both ends of each range are included: 1 to 8 for the first two keys, and 0 to 24, which is 25
// rows, for the third.
TEST(KeyCatalogue, ExpandedRanges) {
    for (int i = 1; i <= 8; ++i) {
        EXPECT_NE(FindKey(Q("STANDARD"), Q("Avdeling") + QString::number(i)), nullptr) << i;
        EXPECT_NE(FindKey(Q("STANDARD"), Q("Arbeid_Timekonto") + QString::number(i)), nullptr) << i;
    }
    for (int row = 0; row <= 24; ++row) {
        const KeyDef* d = FindKey(Q("STANDARD"), Q("Varer_databaseTekst_") + QString::number(row));
        ASSERT_NE(d, nullptr) << row;
        EXPECT_EQ(d->page, Q("Databaser"));
    }
    // With the count fixed, an empty list cannot slip through the loop below with nothing checked.
    ASSERT_EQ(TableGroups().size(), 10);
    for (const QString& g : TableGroups()) {
        SCOPED_TRACE(g.toStdString());
        const QString stem = Q("Database_") + g;
        EXPECT_NE(FindKey(Q("STANDARD"), stem + Q("_Mappe")), nullptr);
        EXPECT_NE(FindKey(Q("STANDARD"), stem + Q("_Åpnes")), nullptr);
        EXPECT_NE(FindKey(Q("STANDARD"), stem + Q("_Eksklusiv")), nullptr);
        // Both sides must be true or false together: for Personal the key must be missing, for the
        // other nine groups it must be there.
        EXPECT_EQ(FindKey(Q("STANDARD"), stem + Q("_Skrivebeskyttet")) != nullptr,
                  g != Q("Personal"));
    }
}

// A name is secret together with its section: password is one under SERVER-SETTING-FTP and not
// under STANDARD. A key the catalogue lacks is not secret.
TEST(KeyCatalogue, SecretsAreExactlyTheThreePasswords) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"STANDARD", "Net_Passord", true},         {"standard", "NET_PASSORD", true},
        {"STANDARD", "ConfigPassord", true},       {"SERVER-SETTING-FTP", "password", true},
        {"server-setting-ftp", "Password", true},  {"STANDARD", "password", false},
        {"SERVER-SETTING-FTP", "username", false}, {"STANDARD", "ConfigID", false},
        {"STANDARD", "Ukjent_Nokkel", false},
    };
    for (const auto& [section, key, secret] : cases)
        EXPECT_EQ(IsSecretKey(Q(section), Q(key)), secret) << section << "/" << key;

    // The cases above ask about chosen names; the count also finds a fourth secret that none of
    // them names.
    int secrets = 0;
    for (const KeyDef& d : KeyCatalogue())
        secrets += d.kind == KeyKind::Secret;
    EXPECT_EQ(secrets, 3);
}

struct FlagCase {
    const char* value;
    bool inRules, current, reserve, mailAtFax, iniAlias, borteProsent;
};

// The rules compare exact text, case included, and differ in how they take the rest.
// ConfirmDeleteInRules and ReserveNewRecordNumber are off for "Nei" alone, ConfirmDeleteCurrent
// and MailAtFaxOn are on for "Ja" alone, IniAliasOn for "1" and BorteProsent for "JA". So "JA"
// confirms a delete under the first rule but not under the second, and the two cannot be merged.
TEST(KeyCatalogue, FlagTextRules) {
    const FlagCase cases[] = {
        // value  rules  current reserve mail   alias  prosent
        {"Ja", true, true, true, true, false, false},
        {"Nei", false, false, false, false, false, false},
        {"", true, false, true, false, false, false},
        {"JA", true, false, true, false, false, true},
        {"NEI", true, false, true, false, false, false},
        {"ja", true, false, true, false, false, false},
        {"1", true, false, true, false, true, false},
        {"0", true, false, true, false, false, false},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        const QString v = Q(c.value);
        EXPECT_EQ(ConfirmDeleteInRules(v), c.inRules);
        EXPECT_EQ(ConfirmDeleteCurrent(v), c.current);
        EXPECT_EQ(ReserveNewRecordNumber(v), c.reserve);
        EXPECT_EQ(MailAtFaxOn(v), c.mailAtFax);
        EXPECT_EQ(IniAliasOn(v), c.iniAlias);
        EXPECT_EQ(BorteProsent(v), c.borteProsent);
    }
}
