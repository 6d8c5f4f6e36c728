/*
 * Checks the table catalogue as data, with no database opened. Rules that hold for the whole
 * catalogue come first: unique names, master links, indexes and field sizes. Then chosen fields
 * and tables are compared with values written out here, and last the settings groups, the opening
 * and closing orders and the opening details. The tests walk Catalogue() or look a table up with
 * CatalogueTable, which gives a null pointer for an unknown name. No test leaves state for
 * another, but a changed declaration often needs a matching change in the values here.
 */
#include "database/catalogue/catalogue.h"

#include "support/casename.h"

#include <gtest/gtest.h>

#include <QSet>
#include <ostream>

using namespace orvika::core;
using database::Catalogue;
using database::CatalogueTable;
using storage::FieldDef;
using storage::FieldType;
using storage::TableDef;

namespace {

// Gives table.field, or the table alone without a field. Mostly a label for failures, but
// SizesFitTheirTypes also compares the result, so its form matters.
QString where(const TableDef& t, const FieldDef* f = nullptr) {
    return f ? t.tableName + "." + f->name : t.tableName;
}

// Types not listed count as not numeric. A new numeric type must be added here, or links between
// it and the other number types will be reported as incompatible.
bool isNumeric(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

// A link can only match rows when both sides hold the same kind of value.
bool linkCompatible(FieldType a, FieldType b) {
    // An AutoInc key may thus be joined to an Integer field, while a String and an Integer are
    // refused.
    return a == b || (isNumeric(a) && isNumeric(b));
}

// The names keep their declared order. With storedOnly the calculated fields are left out, so
// TIMER begins with DATO and not with KODE.
QStringList fieldNames(const TableDef& t, bool storedOnly) {
    QStringList names;
    for (const auto& f : t.fields)
        if (!storedOnly || !f.calculated)
            names << f.name;
    return names;
}

QStringList catalogueComponents() {
    QStringList c;
    for (const auto& t : Catalogue())
        c << t.componentName;
    return c;
}

// Every component exactly once, nothing else.
void expectPermutationOfCatalogue(const QStringList& order, const char* what) {
    // Both lists are sorted as copies, so order does not count but repeats do: A, A against A, B
    // fails although the lengths agree.
    QStringList sortedOrder = order;
    QStringList all = catalogueComponents();
    sortedOrder.sort();
    all.sort();
    EXPECT_EQ(sortedOrder, all) << what;
}

} // namespace

TEST(Catalogue, NamesAreUniqueWithoutRegardToCase) {
    // Component, table and data source names are kept apart, so a clash is looked for only within
    // the same kind. Upper case is stored and compared throughout.
    QSet<QString> components, tables, sources;
    for (const auto& t : Catalogue()) {
        // Each name is looked up before it is added below; the other way round it would clash with
        // itself.
        EXPECT_FALSE(components.contains(t.componentName.toUpper())) << qPrintable(t.componentName);
        EXPECT_FALSE(tables.contains(t.tableName.toUpper())) << qPrintable(t.tableName);
        EXPECT_FALSE(sources.contains(t.dataSource.toUpper())) << qPrintable(t.dataSource);
        components << t.componentName.toUpper();
        tables << t.tableName.toUpper();
        sources << t.dataSource.toUpper();

        // Filters name fields in any case, so two fields differing only in case would clash.
        QSet<QString> fields;
        // The set starts empty for each table, since different tables may well use the same field
        // name.
        for (const auto& f : t.fields) {
            EXPECT_FALSE(fields.contains(f.name.toUpper())) << qPrintable(where(t, &f));
            fields << f.name.toUpper();
        }
    }
    // A component name and a table name may not denote two different tables either.
    for (const auto& t : Catalogue())
        EXPECT_EQ(CatalogueTable(t.componentName), CatalogueTable(t.tableName))
            << qPrintable(where(t));
}

// Each detail table must name a real master, and the two linked fields must exist, be stored and
// hold comparable values. Otherwise the detail view could not find its rows.
TEST(Catalogue, MasterLinksJoinExistingFieldsOfCompatibleType) {
    int links = 0;
    for (const auto& t : Catalogue()) {
        if (!t.hasMaster())
            continue;
        ++links;
        const TableDef* master = CatalogueTable(t.master.masterComponent);
        ASSERT_NE(master, nullptr) << qPrintable(where(t));
        // The lookup also accepts table names and any case. Comparing the name afterwards makes
        // sure that the link is written as the component name, in its exact spelling.
        EXPECT_EQ(master->componentName, t.master.masterComponent) << qPrintable(where(t));
        // Compared by address: a table may not be its own master.
        EXPECT_NE(master, &t);
        const FieldDef* mf = master->field(t.master.masterField);
        const FieldDef* df = t.field(t.master.detailField);
        // The fields are used through these pointers below, so the test must stop here when one is
        // missing.
        ASSERT_NE(mf, nullptr) << qPrintable(where(*master) + "." + t.master.masterField);
        ASSERT_NE(df, nullptr) << qPrintable(where(t) + "." + t.master.detailField);
        // A calculated field has no stored value that rows could be matched on.
        EXPECT_FALSE(mf->calculated || df->calculated);
        EXPECT_TRUE(linkCompatible(mf->type, df->type)) << qPrintable(where(t, df));
        // The detail rows of one master row are found through the detail's active index.
        EXPECT_EQ(t.activeIndex.compare(t.master.detailField, Qt::CaseInsensitive), 0)
            << qPrintable(where(t));
    }
    // The loop passes over tables without a master, so a link that disappeared would go unnoticed
    // without this count. Change it when a link is added or removed.
    EXPECT_EQ(links, 8); // Kontakt, Varer2, the five line tables, UTLEGG
}

TEST(Catalogue, IndexesNameStoredFields) {
    for (const auto& t : Catalogue()) {
        // A copy, so the active index can be checked in the same loop as the others. An empty
        // active index means none and is left out, as it would not be found as a field.
        QStringList indexes = t.indexes;
        if (!t.activeIndex.isEmpty())
            indexes << t.activeIndex;
        for (const auto& index : indexes) {
            const FieldDef* f = t.field(index);
            ASSERT_NE(f, nullptr) << qPrintable(where(t) + " index " + index);
            // An index needs stored values that can be ordered, which rules out calculated, memo
            // and graphic fields.
            EXPECT_FALSE(f->calculated) << qPrintable(where(t, f));
            EXPECT_NE(f->type, FieldType::Memo) << qPrintable(where(t, f));
            EXPECT_NE(f->type, FieldType::Graphic) << qPrintable(where(t, f));
        }
    }
}

TEST(Catalogue, SizesFitTheirTypes) {
    for (const auto& t : Catalogue()) {
        EXPECT_FALSE(t.fields.empty()) << qPrintable(where(t));
        for (const auto& f : t.fields) {
            // Only strings have a declared size, from 1 to 255 characters. For the other types the
            // size follows from the type, and a number here would be a mistake in the declaration.
            if (f.type == FieldType::String) {
                EXPECT_GT(f.size, 0) << qPrintable(where(t, &f));
                EXPECT_LE(f.size, 255) << qPrintable(where(t, &f));
            } else {
                EXPECT_EQ(f.size, 0) << qPrintable(where(t, &f));
            }
            EXPECT_GE(f.displayWidth, 0) << qPrintable(where(t, &f));
            // Only the hours table has a computed column; the schema must skip it.
            if (f.calculated) {
                EXPECT_EQ(where(t, &f), "TIMER.KODE");
            }
            if (f.money) {
                // Amounts are declared as Float, so the money mark on another type is an error,
                // Currency included.
                EXPECT_EQ(f.type, FieldType::Float) << qPrintable(where(t, &f));
            }
            // A format with a semicolon is a pair of texts such as Ja;Nei, which only a Boolean
            // can choose between.
            if (f.displayFormat.contains(';')) {
                EXPECT_EQ(f.type, FieldType::Boolean) << qPrintable(where(t, &f));
            }
        }
    }
}

// One field and what its declaration must say. The rows fill the members by position, so a new
// member belongs at the end, with a default. In the TIMER.KODE row the values after width 3 mean
// visible, not money, no format, not required and calculated.
struct Spot {
    const char* table;
    const char* field;
    FieldType type;
    int size = 0;
    const char* label = ""; // the declared heading; "" = none
    int width = 0;          // the width a table view uses
    bool visible = true;
    bool money = false;
    const char* format = "";
    bool required = false;
    bool calculated = false;
    bool unused = false;
};

// Googletest finds this by the type's namespace, so it must stay beside Spot. Without it a failing
// case would be printed as raw bytes.
void PrintTo(const Spot& s, std::ostream* os) {
    *os << s.table << "." << s.field;
}

class CatalogueSpot : public testing::TestWithParam<Spot> {};

// Runs once for each row below. It checks the values as declared and also those derived from them,
// the heading and the width shown.
TEST_P(CatalogueSpot, FieldIsAsDeclared) {
    const Spot& s = GetParam();
    const TableDef* t = CatalogueTable(QString::fromUtf8(s.table));
    // The pointer is used on the next line, so an unknown table has to end the case here.
    ASSERT_NE(t, nullptr) << s.table;
    const FieldDef* f = t->field(QString::fromUtf8(s.field));
    ASSERT_NE(f, nullptr) << s.table << "." << s.field;
    EXPECT_EQ(f->name, QString::fromUtf8(s.field)); // exact spelling, as the shared table has it
    EXPECT_EQ(f->type, s.type);
    EXPECT_EQ(f->size, s.size);
    EXPECT_EQ(f->label, QString::fromUtf8(s.label));
    // Only an empty label falls back to the field name. The single space declared for TIMER.KODE
    // counts as a label and gives a blank heading.
    EXPECT_EQ(f->displayLabel(), *s.label ? QString::fromUtf8(s.label) : f->name);
    // The width in effect, not the declared size: the 80 characters of DOKUMENT.TEKST are shown 40
    // wide, while the 30 of Lever.Navn are shown in full.
    EXPECT_EQ(f->effectiveDisplayWidth(), s.width);
    EXPECT_EQ(f->visible, s.visible);
    EXPECT_EQ(f->money, s.money);
    EXPECT_EQ(f->displayFormat, QString::fromUtf8(s.format));
    EXPECT_EQ(f->required, s.required);
    EXPECT_EQ(f->calculated, s.calculated);
    EXPECT_EQ(f->unused, s.unused);
}

// Rows leave out the trailing flags that are false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
INSTANTIATE_TEST_SUITE_P(Declared, CatalogueSpot, testing::Values(
    Spot{"Lever", "Navn", FieldType::String, 30, "", 30},
    Spot{"Lever", "Nr", FieldType::Integer, 0, "", 10},
    Spot{"Lever", "FirmaBane", FieldType::String, 255, "", 255},
    Spot{"Lever", "KontoInn", FieldType::Word, 0, "", 10},
    Spot{"Lever", "Saldo", FieldType::Float, 0, "", 10, true, true},
    Spot{"Lever", "Utstyr", FieldType::Boolean, 0, "Utstyrsleverandør", 10},
    Spot{"Lever", "Forfalt", FieldType::Boolean, 0, "", 10, true, false, "", false, false, true},
    Spot{"Kontakt", "E-mail", FieldType::String, 50, "E-post / URL", 50},
    Spot{"Kontakt", "Teletype", FieldType::String, 20, "", 20, false},
    Spot{"Ansatt", "PCMAC", FieldType::String, 17, "", 17, false, false, "", false, false, true},
    Spot{"Ansatt", "EPOST", FieldType::String, 71, "epost", 71},
    Spot{"TIMER", "KODE", FieldType::String, 20, " ", 3, true, false, "", false, true},
    Spot{"TIMER", "DATO", FieldType::DateTime, 0, "dato", 10},
    Spot{"TIMER", "AVLEST", FieldType::Boolean, 0, "", 10, true, false, "Ja;Nei"},
    Spot{"TIMER", "UTFORT", FieldType::Boolean, 0, "utført", 10, true, false, "Ja;nei"},
    Spot{"TIMER", "REG_NR", FieldType::Float, 0, "firmanr", 10, false},
    Spot{"DOKUMENT", "TEKST", FieldType::String, 80, "tekst", 40},
    Spot{"bilder", "strekk", FieldType::Boolean, 0, "", 10, true, false, "ja;nei"},
    Spot{"reklamasjon", "id", FieldType::AutoInc, 0, "", 10},
    Spot{"PROSJEKT", "TELEFON", FieldType::String, 11, "telefon", 11},
    Spot{"POSTER", "POSTSUM", FieldType::Float, 0, "sum", 12, true, true},
    Spot{"POSTER", "FORDELING7", FieldType::Float, 0, "", 10, false},
    Spot{"Varer", "Variabel", FieldType::Float, 0, "", 10, false, false, "0.000"},
    Spot{"Varer2", "Høyde", FieldType::Float, 0, "", 10},
    Spot{"VAREUTAK", "TILLEGG", FieldType::Boolean, 0, "tillegg", 10, true, false, "JA;NEI"},
    Spot{"butikk", "Pris", FieldType::Float, 0, "", 10, true, false, "", true},
    Spot{"butikk", "Sum", FieldType::Float, 0, "", 10},
    Spot{"f99", "Totalsum", FieldType::Float, 0, "", 10, true, false, "0.00"},
    Spot{"elemvare", "TypeChar", FieldType::String, 1, "", 1},
    Spot{"UTLEGG", "TEKST", FieldType::String, 80, "tekst", 60}
), orvika::test::CaseName([](const Spot& s) {
    // Googletest needs a unique name for each case, so a table and field pair may appear in only
    // one row.
    return QString::fromUtf8(s.table) + QLatin1Char('_') + QString::fromUtf8(s.field);
}));
// clang-format on
#pragma GCC diagnostic pop

TEST(Catalogue, TablesAsDeclared) {
    // Sets the names of a table against each other: component, table, data source, settings group,
    // active index and master. An empty active index, as for KM, means that none is declared.
    struct Row {
        const char* component;
        const char* table;
        const char* source;
        const char* group;
        const char* activeIndex;
        const char* master; // "" = none
    };
    const Row rows[] = {
        {"FirmaTable", "Lever", "FirmaSource", "Firma", "Navn", ""},
        {"KontaktTable", "Kontakt", "KontaktSource", "Firma", "NR", "FirmaTable"},
        {"PersonTable", "Ansatt", "PersonDataSource", "Personal", "INITIALER", ""},
        {"KmTable", "KM", "KmDataSource", "Reise", "", ""},
        {"SystemTable", "SYSTEMER", "SystemSource", "Prosjekt", "PROSJEKTNR", ""},
        {"KabelTable", "KABEL", "KabelDataSource", "Utstyr", "", ""},
        {"VareTable2", "Varer2", "VareSource2", "Varer", "Varenr", "VareRegister"},
        {"InnkjopTable", "i99", "InnkjopSource", "Varer", "Nummer", ""},
        {"KalkulerVaretable", "elemvare", "KalkulerVaresource", "Varer", "NUMMER", "KalkulerTable"},
        {"UtleggTable", "UTLEGG", "UtleggSource", "Reise", "REGNR", "ReiseTable"},
    };
    for (const auto& r : rows) {
        // Found by table name in any case; the comparison of tableName below then holds the exact
        // spelling.
        const TableDef* t = CatalogueTable(r.table);
        ASSERT_NE(t, nullptr) << r.table;
        EXPECT_EQ(t->componentName, r.component);
        EXPECT_EQ(t->tableName, r.table);
        EXPECT_EQ(t->dataSource, r.source);
        EXPECT_EQ(t->settingsGroup, r.group);
        EXPECT_EQ(t->activeIndex, r.activeIndex);
        EXPECT_EQ(t->master.masterComponent, r.master) << r.table;
    }
    // The rows name only the master component, so the two linked fields are checked here for one
    // table.
    const TableDef* kontakt = CatalogueTable("Kontakt");
    EXPECT_EQ(kontakt->master.masterField, "Nr");
    EXPECT_EQ(kontakt->master.detailField, "Nr");
    // Only some tables are listed above. The total catches a table that is added or dropped
    // without a change here.
    EXPECT_EQ(Catalogue().size(), 31u);
}

// Table and component names lead to the same entry in any case. The pointers are compared, so it
// must be the very same entry and not an equal copy.
TEST(Catalogue, LookupIgnoresCaseOnBothNames) {
    const TableDef* lever = CatalogueTable("Lever");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(CatalogueTable("LEVER"), lever);
    EXPECT_EQ(CatalogueTable("firmatable"), lever);
    EXPECT_EQ(CatalogueTable("Fakturatable")->tableName, "f99");
    EXPECT_EQ(CatalogueTable("REKLAMASJON")->componentName, "ReklamasjonTable");
    EXPECT_EQ(CatalogueTable("FirmaSource"), nullptr); // a data source is not a table
    EXPECT_EQ(CatalogueTable(""), nullptr);
    // Field names match without regard to case too: a filter on UTSTYR finds Utstyr.
    EXPECT_EQ(lever->field("UTSTYR")->name, "Utstyr");
}

// Whole lists are compared, so a field that is moved, renamed, added or removed fails, and so does
// a change of case. Calculated fields are left out, which is why KODE is missing from the hours
// list and is checked separately at the end.
TEST(Catalogue, FieldOrderOfStoredDefinitionsIsAsDeclared) {
    const QStringList ansatt = {
        "NR",         "NAVN",        "ADR",        "POSTNR",     "POSTSTED",   "TELEFON",
        "MOBIL",      "LINJE",       "STILLING",   "TIMELONN",   "SKATTOVERT", "KONTO",
        "FAMILIE",    "START",       "SLUTT",      "NOTAT",      "INITIALER",  "KJELEDRESS",
        "TERMODRESS", "BUKSE",       "JAKKE",      "SKO",        "STOVLER",    "FASTANSATT",
        "FASTLONN",   "STYREMEDLE",  "SKATTABELL", "GRADERING",  "FASTLONNET", "FAMILETLF",
        "EPOST",      "BILDE",       "PERSONNR",   "BRUKERNAVN", "GRUPPE",     "SERVER",
        "SERVERIP",   "HJEMMEMAPPE", "PCNAVN",     "PCIP",       "PCMAC",      "PASSORD",
        "UID",        "GID",         "PASSKRYPT",  "UTSTYRNT",   "FIRMTLF"};
    const QStringList timer = {
        "DATO",        "FRA",        "TIL",        "TEKST",      "INITIALER",  "TIMER",
        "OVERTID_50",  "OVERTID_10", "PROSJEKTNR", "SYSTEMNR",   "UTSTYRNR",   "JOBB",
        "NOTAT",       "TYPE",       "KOSTNAD_AR", "KOSTNAD_VA", "REG_NR",     "AVLEST",
        "UTSTYRDEL",   "TIMETYPE2",  "PRIORITERT", "UTFORT",     "RUTINE",     "EKSTERN",
        "KunKalender", "DokumentNr", "Vedlegg",    "Leverandor", "Initialer2", "Farge",
        "JournalNr",   "rInt",       "rBool",      "rDoubl",     "RealTime"};
    const QStringList reklamasjon = {"id",          "aktiv",
                                     "selger",      "saksbehandler",
                                     "saksbehnavn", "selgernavn",
                                     "varseldato",  "kundenr",
                                     "kunde",       "leverandornr",
                                     "leverandor",  "ordrenummer",
                                     "ordrenr",     "fakturanr",
                                     "pakkemerker", "partinummer",
                                     "refbilag",    "pakkedato",
                                     "beskrivelse", "dokumentasjon",
                                     "avtale",      "lverandreklamasjon",
                                     "tiltak",      "kreditnotanr",
                                     "innkreditnr"};
    EXPECT_EQ(fieldNames(*CatalogueTable("Ansatt"), true), ansatt);
    EXPECT_EQ(fieldNames(*CatalogueTable("TIMER"), true), timer);
    EXPECT_EQ(fieldNames(*CatalogueTable("reklamasjon"), true), reklamasjon);
    // The computed code is the hours list's first column.
    EXPECT_EQ(CatalogueTable("TIMER")->fields.front().name, "KODE");
}

// The table has 47 stored fields, personal and account details among them. A field added to it
// must be declared hidden, or it appears in the list and fails here. The order of the four counts
// too.
TEST(Catalogue, EmployeeListShowsOnlyItsFourColumns) {
    QStringList visible;
    for (const auto& f : CatalogueTable("Ansatt")->fields)
        if (f.visible)
            visible << f.name;
    EXPECT_EQ(visible, (QStringList{"NAVN", "INITIALER", "EPOST", "FIRMTLF"}));
}

TEST(Catalogue, SharedLayoutsAreIdentical) {
    // A document copied field by field between these tables must keep every value.
    const QList<QStringList> families = {{"t99", "o99", "f99", "i99"},
                                         {"tv99", "ov99", "fv99", "iv99", "elemvare"}};
    for (const auto& family : families) {
        const TableDef* first = CatalogueTable(family.front());
        ASSERT_NE(first, nullptr);
        for (const auto& name : family) {
            const TableDef* t = CatalogueTable(name);
            ASSERT_NE(t, nullptr) << qPrintable(name);
            // The counts must agree before the loop, which reads both field lists with the same
            // index.
            ASSERT_EQ(t->fields.size(), first->fields.size()) << qPrintable(name);
            for (size_t i = 0; i < t->fields.size(); ++i) {
                // Name, type and size must agree position by position. Labels, widths and
                // visibility are not compared and may differ between the tables.
                EXPECT_EQ(t->fields[i].name, first->fields[i].name);
                EXPECT_EQ(t->fields[i].type, first->fields[i].type);
                EXPECT_EQ(t->fields[i].size, first->fields[i].size);
            }
        }
    }
}

// The grouping is kept in two places: the group lists its components, and each table names its
// group. The loop checks that they agree, and the permutation check that no table is left out or
// listed twice.
TEST(Catalogue, SettingsGroupsPartitionTheTables) {
    QStringList names;
    QStringList grouped;
    for (const auto& g : database::SettingsGroups()) {
        names << g.name;
        for (const auto& c : g.components) {
            grouped << c;
            EXPECT_EQ(CatalogueTable(c)->settingsGroup, g.name) << qPrintable(c);
        }
    }
    // The order of the groups is part of the check, not only their names.
    EXPECT_EQ(names, (QStringList{"Dokument", "Personal", "Prosjekt", "Utstyr", "Salg", "Varer",
                                  "Firma", "Timer", "Reise", "Regnskap"}));
    expectPermutationOfCatalogue(grouped, "settings groups");
    // The group is found in any case, and its components keep their order.
    EXPECT_EQ(database::FindSettingsGroup("salg")->components,
              (QStringList{"ReklamasjonTable", "TilbudTable", "TilbudVareTable", "OrdreTable",
                           "OrdreVareTable", "Fakturatable", "FakturaVareTable"}));
    // Vareregister is a folder group of some tables, not a settings group, so it must not be found
    // here.
    EXPECT_EQ(database::FindSettingsGroup("Vareregister"), nullptr);
}

// Both orders must hold each component once: a table left out would stay unopened or unclosed, and
// a repeated one would be handled twice.
TEST(Catalogue, OpenAndCloseOrdersCoverEveryTableOnce) {
    const QStringList open = database::OpenAllFilesComponents();
    expectPermutationOfCatalogue(open, "open order");
    expectPermutationOfCatalogue(database::CloseAllFilesOrder(), "close order");
    // A step opens tables of one settings group only, so its group must be the one each of its
    // tables names.
    for (const auto& step : database::OpenAllFilesOrder())
        for (const auto& c : step.components)
            EXPECT_EQ(CatalogueTable(c)->settingsGroup, step.group) << qPrintable(c);

    // These places are fixed: the staff table comes first, and cables and pictures directly follow
    // contacts and documents.
    EXPECT_EQ(open.front(), "PersonTable");
    EXPECT_EQ(open.indexOf("KabelTable"), open.indexOf("KontaktTable") + 1);
    EXPECT_EQ(open.indexOf("BildeTable"), open.indexOf("DokumentTable") + 1);
    EXPECT_EQ(open.back(), "TilbudVareTable");
    // The closing order is a list of its own and not the opening order reversed: opening ends with
    // TilbudVareTable, while closing begins with OrdreVareTable.
    EXPECT_EQ(database::CloseAllFilesOrder().front(), "OrdreVareTable");
    EXPECT_EQ(database::CloseAllFilesOrder().back(), "InnkjopVareTable");
}

// The exceptions a step names are tables of that step, and no step has more positions
// than tables.
TEST(Catalogue, OpeningStepsNameOnlyTheirOwnTables) {
    for (const auto& step : database::OpenAllFilesOrder()) {
        const std::string g = step.group.toStdString();
        // The positions in after refer to the step's tables, so there can be no more of them than
        // tables. The cast avoids comparing signed with unsigned.
        EXPECT_LE(step.after.size(), size_t(step.components.size())) << g;
        // Pointers to the three lists let one check serve them all without copying. A misspelt
        // name would otherwise match no table and leave its exception without effect.
        for (const QStringList* names :
             {&step.withoutFlags, &step.databaseOnOpen, &step.withoutText})
            for (const QString& c : *names)
                EXPECT_TRUE(step.components.contains(c)) << g << " " << c.toStdString();
        // Exceptions from the flags have no meaning in a step that sets none.
        if (step.flags == database::OpenStep::Flags::None) {
            EXPECT_TRUE(step.withoutFlags.isEmpty()) << g;
        }
    }
}

TEST(Catalogue, OpeningDetailsBeyondTheGroup) {
    // What opening a table needs apart from its settings group: the group its folder comes from, a
    // fixed database, read-only use, a time limit in milliseconds and a filter.
    struct Row {
        const char* table;
        const char* folderGroup;
        const char* fixedDatabase;
        bool readOnly;
        int timeoutMs;
        const char* filter;
    };
    // Varer and Varer2 take their folder from Vareregister although Varer2 has the settings group
    // Varer, so the two groups must not be mixed up. Ansatt is the only row here that is
    // read-only, with a limit of ten seconds. Lever shows a table with nothing special.
    const Row rows[] = {
        {"Ansatt", "Personal", "", true, 10000, ""},
        {"Varer", "Vareregister", "", false, 0, ""},
        {"Varer2", "Vareregister", "", false, 0, ""},
        {"VAREUTAK", "Varer", "", false, 0, ""},
        {"butikk", "Varer", "Vindral", false, 0, ""},
        {"reklamasjon", "Salg", "", false, 0, "aktiv<10"},
        {"Lever", "Firma", "", false, 0, ""},
    };
    for (const auto& r : rows) {
        const auto o = database::CatalogueOpening(r.table);
        EXPECT_EQ(o.folderGroup, r.folderGroup) << r.table;
        EXPECT_EQ(o.fixedDatabase, r.fixedDatabase) << r.table;
        EXPECT_EQ(o.alwaysReadOnly, r.readOnly) << r.table;
        EXPECT_EQ(o.requestTimeoutMs, r.timeoutMs) << r.table;
        EXPECT_EQ(o.openFilter, r.filter) << r.table;
    }
    // An unknown table is no error here: it gives a result with an empty folder group, which the
    // caller can test for.
    EXPECT_TRUE(database::CatalogueOpening("nosuchtable").folderGroup.isEmpty());
}
