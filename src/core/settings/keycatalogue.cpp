/*
 * Builds one table of setting descriptions on first use and answers case-blind lookups in it by
 * section and key. The Add functions feed a shared Builder, whose current group supplies the
 * columns that neighbouring rows have in common. The finished vector lives in a function static,
 * and a second static indexes it with pointers, so the vector must not change once built. Lookups
 * try the exact index first and then the rows whose section is only a prefix. The small predicates
 * at the end work apart from the table and interpret the text of single flag values.
 */
#include "keycatalogue.h"

#include <QHash>

namespace orvika::core::settings {

namespace {

// Section of most groups below, and the one a new Builder starts with.
constexpr const char* kStd = "STANDARD";

// Decodes as UTF-8, so this source has to stay saved in UTF-8; otherwise keys such as
// "Arbeid_Sykelønnskonto" and "SpørEtterGebyr" would no longer match the names in the settings
// files.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Numeric kinds and the two numeric flags start at "0". Text kinds start empty, FlagText included,
// because there an empty value has a meaning of its own that a row can describe in emptyMeans. The
// switch has no default label, so a compiler that checks enum switches can point out a kind that
// was added but not handled.
QString DefaultFor(KeyKind kind) {
    switch (kind) {
    case KeyKind::Integer:
    case KeyKind::Boolean:
    case KeyKind::Real:
    case KeyKind::IntegerFlag:
        return QStringLiteral("0");
    case KeyKind::String:
    case KeyKind::FlagText:
    case KeyKind::Secret:
    case KeyKind::Time:
        break;
    }
    return QString();
}

// Rows are added group by group; a group sets section, page, users and file once and each
// row may override them afterwards.
class Builder {
public:
    // Values stay in force until the next call. Leaving out the file argument sets it back to
    // Main, so a group that follows a Both or User group does not inherit that choice. The section
    // is held as a bare pointer and needs text that outlives the builder's use of it, such as a
    // literal.
    void group(const char* section, const char* page, QStringList users,
               KeyFile file = KeyFile::Main) {
        m_section = section;
        m_page = U(page);
        m_users = std::move(users);
        m_file = file;
    }

    // Appends a row made from the current group and returns it for overrides. The reference points
    // into m_rows and holds only until the next add, which may move the rows to new storage;
    // callers therefore finish with it at once or keep it in a small block.
    KeyDef& add(const QString& key, KeyKind kind, const QString& meaning) {
        // The initialiser goes by position, so a change to the order of KeyDef's members has to be
        // repeated here.
        KeyDef def{m_section, key,     kind,   DefaultFor(kind), m_page,
                   meaning,   m_users, m_file, QString(),        false};
        m_rows.push_back(std::move(def));
        return m_rows.back();
    }
    // Takes plain literals; the QString form serves keys and meanings put together at run time.
    KeyDef& add(const char* key, KeyKind kind, const char* meaning) {
        return add(U(key), kind, U(meaning));
    }

    // "<stem>1" ... "<stem><last>" with the number in the meaning.
    void range(const char* stem, int first, int last, KeyKind kind, const char* meaning) {
        // Both ends are included and the number goes into the key as well as the meaning: stem
        // "Arbeid_PauseTid" with 1 and 4 gives Arbeid_PauseTid1 to Arbeid_PauseTid4. Nothing is
        // added when first is greater than last.
        for (int i = first; i <= last; ++i)
            add(U(stem) + QString::number(i), kind, U(meaning).arg(i));
    }

    // Moves the rows out instead of copying them, so it has to be the last call on the builder.
    std::vector<KeyDef> take() { return std::move(m_rows); }

private:
    // These four hold the current group and are copied into a row when it is added; changing them
    // later does not touch rows already there.
    const char* m_section = kStd;
    QString m_page;
    QStringList m_users;
    KeyFile m_file = KeyFile::Main;
    // Rows in the order they were added, which becomes the order of the catalogue.
    std::vector<KeyDef> m_rows;
};

using K = KeyKind;

void AddStartup(Builder& b) {
    // An empty page name marks rows that have no page of the settings dialog.
    b.group(kStd, "", {U("foundation"), U("database")});
    b.add("LogToFile", K::Boolean, "log lines are written to the log file");
    b.add("ClearLogFileOnStartup", K::Boolean, "the log file is emptied at start-up");
    b.add("DeleteTemporaryFiles", K::Boolean,
          "the program's temporary folder is emptied at start-up");
    b.add("DeleteSystemTemporaryFiles", K::Boolean,
          "with DeleteTemporaryFiles, the system temporary folders and the printer spool "
          "folder are emptied too");
    b.add("VerboseLogging", K::Boolean, "verbose log lines, effective only with LogToFile");
    b.add("autologon", K::Boolean, "connect at start without the login window");
}

void AddConnection(Builder& b) {
    // Rows up to the next group call are marked for both files.
    b.group(kStd, "", {U("database")}, KeyFile::Both);
    b.add("Net_Servernavn", K::String, "database server name").emptyMeans = U("ff_server");
    b.add("Net_Protokoll", K::String, "\"Single User\", \"TCP/IP\" or \"IPX/SPX\"");
    {
        // The block ends the life of d before the next add, which could leave it pointing at moved
        // rows. The same pattern is used wherever a row needs more than one override.
        KeyDef& d = b.add("Net_Alias", K::String,
                          "default database alias of tables without their own; shown as the "
                          "standard database");
        d.page = U("Databaser");
        d.emptyMeans = U("Vindral");
    }
    // The kind is what makes IsSecretKey answer true for this key; entered as String it would be
    // treated like ordinary text.
    b.add("Net_Passord", K::Secret, "password remembered by the login window");
    b.add("Net_SSLModus", K::String,
          "encryption of the server connection, as libpq's sslmode: disable, allow, prefer, "
          "require, verify-ca or verify-full")
        .emptyMeans = U("prefer");
    b.add("Net_SSLRotsertifikat", K::String,
          "file of the root certificates a server's certificate is checked against "
          "(verify-ca, verify-full)");
    // Declared FlagText although it holds digits, so its default is empty and not "0". IniAliasOn
    // reads both as off.
    b.add("INI_ALIAS", K::FlagText,
          "settings per database (\"Oppsett etter database\"), \"1\"/\"0\"")
        .emptyMeans = U("off");
    b.add("UseConfigServer", K::Boolean,
          "fetch the settings files from the configuration server when the login window "
          "closes (\"Bruk oppsett på server\")");
    b.add("ConfigServer", K::String, "configuration server name").page = U("System");

    // Same section and users as before, but without the file argument, which returns the rows to
    // Main.
    b.group(kStd, "", {U("database")});
    b.add("Login_Remember", K::Boolean, "remember the login name (\"Husk innlogging\")");
    b.add("Brukernavn", K::String, "the user's login name, the initials (\"initialer:\")").page =
        U("Firma");
    {
        KeyDef& d = b.add("FulltNavn", K::String, "the user's full name (\"navn:\")");
        d.page = U("Firma");
        // Appends to the users copied from the group, so this row ends up with database, filedb
        // and documents, while the group's own list stays as it was.
        d.users << U("filedb") << U("documents");
    }
    b.add("ConfigID", K::String, "user id on the configuration server").page = U("System");
    b.add("ConfigPassord", K::Secret, "password on the configuration server").page = U("System");
    b.add("ConfigBruker", K::Boolean,
          "include the per-user settings file when sending to or fetching from the "
          "configuration server")
        .page = U("System");
    b.add("Database_SistBrukt", K::String,
          "database chosen last; written by the database dialog and from the standard-database "
          "field, read when reconnecting")
        .page = U("Databaser");
    // Also written spelled "HovedServer"; the files match keys without regard to case.
    b.add("Hovedserver", K::String, "name of the file-sharing server (\"SMB\")").page = U("System");
}

void AddOwnCompany(Builder& b) {
    b.group(kStd, "Firma",
            {U("database"), U("filedb"), U("printing"), U("time"), U("documents"), U("comms")});
    b.add("Firma_Navn", K::String, "the user's own company name (\"Firmanavn\")");
    b.add("Firma_PostAdresse", K::String, "postal address");
    b.add("Firma_GateAdresse", K::String, "street address");
    b.add("Firma_PostNr", K::String, "postcode");
    b.add("Firma_PostSted", K::String, "town");
    b.add("Firma_Epost", K::String, "e-mail");
    b.add("Firma_Telefon", K::String, "telephone");
    b.add("Firma_Telefax", K::String, "telefax");
    b.add("Firma_Mobil", K::String, "mobile");
    b.add("Firma_OrgNr", K::String, "organisation number (\"Org.nr.\")");
    b.add("Firma_KontoNr", K::String, "bank account number (\"Kontonr.\")");
}

void AddDepartments(Builder& b) {
    b.group(kStd, "Avdeling", {U("time")});
    // The two ranges belong together by number: the account for the department named in Avdeling3
    // is in Arbeid_Timekonto3.
    b.range("Avdeling", 1, 8, K::String, "name of department %1 (an hour type)");
    b.range("Arbeid_Timekonto", 1, 8, K::String, "hour account of department %1");
    b.add("Arbeid_Sykelønnskonto", K::String, "hour account for sick pay (\"Sykelønn\")");
}

void AddWorkingTime(Builder& b) {
    b.group(kStd, "Arbeid", {U("database"), U("time")});
    b.add("Arbeid_ArbeidstidStart", K::Time, "start of the normal working day");
    b.add("Arbeid_ArbeidstidSlutt", K::Time,
          "end of the normal working day (also read spelled Arbeid_ArbeidsTidSlutt)");
    // A break is a pair of keys with the same number. By default the start is empty, as for other
    // Time rows, while the length is "0".
    b.range("Arbeid_PauseTid", 1, 4, K::Time, "start of break %1");
    b.range("Arbeid_PauseLengd", 1, 4, K::Integer, "length of break %1 in minutes, 0 to 60");
    b.add("Arbeid_Kostpris", K::Real, "hourly cost price (\"Kostpris\")");
    b.add("Arbeid_Timepris", K::Real, "ordinary hourly rate charged (\"Ordinær\")");
    b.add("Arbeid_Timepris_50", K::Real, "hourly rate with 50 % overtime");
    b.add("Arbeid_Timepris_100", K::Real, "hourly rate with 100 % overtime");
    b.add("Arbeid_Reise", K::Real, "hourly rate for travel");
    b.add("Arbeid_KmUtpris", K::Real, "price per km charged (\"Kmpris ut\")");
    b.add("Arbeid_KmSumBil", K::Real, "mileage allowance per km by car (\"personbil\")");
    b.add("Arbeid_KmSumPassasjer", K::Real, "allowance per km per passenger");
    b.add("Arbeid_KmSumUtstyr", K::Real, "allowance per km for carried equipment");
    b.add("Arbeid_KmSumHenger", K::Real, "allowance per km for a trailer");
    b.add("Arbeid_Diettpenger", K::Real, "daily allowance (\"Diettpenger\")");
    b.add("Arbeid_Bortetillegg", K::Integer, "away-from-home supplement, 0 to 100");
    // BorteProsent accepts only the upper-case "JA"; "Ja", as other flags are written, counts as
    // kroner.
    b.add("Arbeid_BorteProsent", K::FlagText,
          "\"JA\": the supplement is a percentage (\"Prosent\"); else kroner (\"Kroner\")")
        .emptyMeans = U("kroner");
}

void AddLedger(Builder& b) {
    b.group(kStd, "Regnskap", {U("database"), U("printing")});
    // The accounts in this group are entered as Real and so default to "0", unlike Firma_KontoNr,
    // which is text and defaults to empty.
    b.add("PosteringKontoFaktura", K::Real,
          "default account for outgoing invoices (\"Faktura ut:\")");
    b.add("PosteringKontoFordring", K::Real, "accounts receivable (\"Kundefordringer:\")");
    b.add("PosteringKontoBank", K::Real, "bank account (\"Bankkonto:\")");
    b.add("PosteringKontoMVA", K::Real, "VAT settlement account (\"Oppgjørskonto MVA:\")");
    b.add("Satser_MVA", K::Real, "VAT rate 1 in percent (\"Merverdi avgift 1 %\")");
    b.add("Satser_MVA12", K::Real, "VAT rate 2 in percent");
    b.add("Satser_INVAVG", K::Real, "investment tax in percent");
    // Kept by the posting code, not by the dialog.
    b.add("Konto_Sistekontoinn", K::Integer, "last account used as account in").page.clear();
    // Needs a page.clear() of its own, since clearing the row above changed that row alone and the
    // group still supplies "Regnskap".
    b.add("Konto_Sistekontout", K::Integer, "last account used as account out; written, not read")
        .page.clear();
}

void AddInvoicing(Builder& b) {
    b.group(kStd, "Faktura", {U("database"), U("printing")});
    b.add("FakturaDager", K::String,
          "terms of payment, normally \"Omgående\", \"7 dager\", \"10 dager\", \"14 dager\", "
          "\"30 dager\", \"60 dager\" or \"90 dager\"");
    b.add("FakturaGebyr", K::Real, "invoice fee");
    b.add("FakturaGebyrUnder", K::Real,
          "the fee applies to invoices below this amount (\"Fakturagebyr under...\")");
    b.add("PurreGebyr", K::Real, "reminder fee");
    b.add("RentenotaProsent", K::Real, "interest rate of interest notes");
    b.add("SpørEtterGebyr", K::IntegerFlag, "ask for the fee (\"Spør etter gebyr\")");
    b.add("BrukListeFaktura", K::IntegerFlag,
          "print invoices on the list printer (\"Bruk listeskriver\")");
    b.add("KroneAvrunding", K::IntegerFlag,
          "amounts taken upwards to whole kroner (\"Krone avrunding (opp)\")");
    b.range("FakturaTekst", 1, 2, K::String, "text line %1 on invoices");
    b.range("PurreTekst", 1, 2, K::String, "text line %1 on reminders");
}

void AddPrinting(Builder& b) {
    b.group(kStd, "Utskrift", {U("printing")});
    b.add("Skriver_Index", K::Integer,
          "list printer: position in the system's printer list; -1 is the system default "
          "printer (\"Bruk standardskriver\")");
    b.add("Skriver_IndexBrev", K::Integer, "letter printer, same encoding as Skriver_Index");
    b.add("RotatedView", K::Boolean,
          "list printer landscape (\"Liggende ark\"); also the preview's rotation");
    b.add("Skriver_OrienteringBrev", K::IntegerFlag, "letter printer landscape");
    b.add("Skriver_Fortrykt", K::IntegerFlag,
          "lists on preprinted paper (\"Bruk fortrykte brevark\")");
    b.add("Skriver_FortryktHeader", K::IntegerFlag, "letters on preprinted paper");
    b.add("Skriver_VisDialog", K::IntegerFlag,
          "print without the printer dialog (\"Direkte utskrift\")");
    b.add("Skriver_Sidenummer", K::IntegerFlag, "page numbers on list pages");
    b.add("Skriver_BrevSidenummer", K::IntegerFlag, "page numbers on letters");
    b.add("Skriver_Konvolutt", K::IntegerFlag,
          "envelopes fed lengthwise (\"Mat inn konvolutt på langs\")");
    b.add("Skriver_ToppMarg", K::Integer, "top margin in mm");
    b.add("Skriver_BunnMarg", K::Integer, "bottom margin in mm");
    b.add("Skriver_VenstreMarg", K::Integer, "left margin in mm");
    b.add("Skriver_HoyreMarg", K::Integer, "right margin in mm");
    b.add("Girojustering", K::Integer, "vertical adjustment of giro forms (\"giro:\")");
    b.add("Skriver_Logojustering", K::String, "logo adjustment (\"logojustering:\")");
    b.add("PrnLHJH", K::IntegerFlag, "right-align the page header (\"Høyrejuster header\")");
    b.add("Skriver_HeaderFont", K::String, "font of the page header");

    // Opened only to drop the page name; section, users and file are the same as in the group
    // above.
    b.group(kStd, "", {U("printing")});
    b.add("Skriver_Font", K::String, "text font of drawings");
    b.add("Skriver_Orientering", K::IntegerFlag,
          "list orientation forced after the printer dialog");
    b.add("PreViewZoom", K::Integer, "preview zoom; written by the preview");
    // The seven keys share one meaning text. They are String rows, so an unset layout value is
    // empty and not "0".
    for (const char* key : {"Etikett_X", "Etikett_Y", "Etikett_HorX", "Etikett_VertY",
                            "Etikett_Toppmarg", "Etikett_Venstremarg", "Etikett_Bunnmarg"})
        b.add(key, K::String, "label-sheet layout; written by the label dialog");
    b.add("MedlemsKontingent", K::String, "read by giro printing");
}

void AddCompanyRegister(Builder& b) {
    b.group(kStd, "Diverse", {U("database"), U("register"), U("printing")});
    b.add("FirmaDef1", K::String, "name of company category 1, customer (standard \"Kunde\")");
    b.add("FirmaDef2", K::String, "name of company category 2, supplier (standard \"Leverandør\")");
    b.add("FirmaDef3", K::String,
          "name of company category 3, equipment supplier (standard \"Utstyrsleverandør\")");
    b.add("FirmaDef4", K::String, "name of company category 4, trade (standard \"Bransje\")");
    {
        // An empty value has two meanings because two predicates test it from opposite sides:
        // ConfirmDeleteInRules is true unless the text is "Nei", ConfirmDeleteCurrent is true only
        // for "Ja".
        KeyDef& d = b.add("Bekreft_Slett", K::FlagText,
                          "confirm deletions (\"Bekreft sletting\"), \"Ja\"/\"Nei\"");
        d.page = U("Databaser");
        d.emptyMeans = U("the table rules ask before deleting; the current-record delete does "
                         "not ask");
    }
    {
        KeyDef& d = b.add("LagreNyPost", K::FlagText,
                          "reserve the record number of a new record (\"Reservèr postnr.\")");
        d.page = U("Databaser");
        // Matches ReserveNewRecordNumber, where only "Nei" switches it off.
        d.emptyMeans = U("on");
    }
    {
        KeyDef& d = b.add("MailAtFax", K::FlagText,
                          "fax through the e-mail-to-fax gateway (\"Mail @ Fax fra UMS\")");
        d.page = U("System");
        // Matches MailAtFaxOn, where only "Ja" switches it on.
        d.emptyMeans = U("off");
    }
}

void AddGoods(Builder& b) {
    // The user list is empty, so these rows name no subsystem that reads them.
    b.group(kStd, "Databaser", {});
    // Numbering starts at 0 and includes 24, which gives 25 rows, Varer_databaseTekst_0 to
    // Varer_databaseTekst_24.
    for (int row = 0; row <= 24; ++row)
        b.add(U("Varer_databaseTekst_") + QString::number(row), K::String,
              U("row %1 of the goods-files list (\"Varefiler (database alias)\")").arg(row));
    b.add("BrukVaretillegg", K::IntegerFlag, "use supplementary goods data");
    b.add("StrekkVareBilde", K::IntegerFlag, "stretch goods pictures");
}

void AddTableGroups(Builder& b) {
    b.group(kStd, "Databaser", {U("database")});
    // Each table group gives three rows, and a fourth where a read-only setting exists. The group
    // name becomes part of the key, so renaming a group in TableGroups() would cut it off from
    // values already saved under the old name.
    for (const QString& g : TableGroups()) {
        const QString stem = U("Database_") + g;
        b.add(stem + U("_Mappe"), K::String, U("database (alias) of the %1 tables").arg(g))
            .emptyMeans = U("the default alias");
        b.add(stem + U("_Åpnes"), K::IntegerFlag,
              U("open the %1 tables at start (\"Åpne\")").arg(g));
        b.add(stem + U("_Eksklusiv"), K::IntegerFlag,
              U("open the %1 tables exclusively (\"Eksl.\")").arg(g));
        if (TableGroupHasReadOnly(g))
            b.add(stem + U("_Skrivebeskyttet"), K::IntegerFlag,
                  U("open the %1 tables read-only (\"RO\")").arg(g));
    }
    // Stands outside the loop and has its page cleared, so it is not tied to the "Databaser" page
    // like the rows around it.
    b.add("Database_Vareregister_Mappe", K::String, "database of the goods-register tables")
        .page.clear();
    b.add("DataBase_AutoLukk", K::IntegerFlag,
          "close the tables automatically when idle (\"Lukk databaser etter\")");
    b.add("DataBase_AutoTimerSekund", K::Integer, "idle seconds before the tables are closed");
}

void AddFoldersAndPrograms(Builder& b) {
    // Starts with no page and no users; the rows below fill in their own where they have one.
    b.group(kStd, "", {});
    {
        KeyDef& d = b.add("HTML_HomePage", K::String, "internet home page (\"Internett\")");
        d.page = U("System");
        d.users << U("register");
    }
    b.add("intranettfil", K::String,
          "file name of the intranet start page; its folder is the working folder \"intranett\"")
        .page = U("System");
    b.add("PDF-mappe", K::String, "PDF folder").page = U("Mapper");
    {
        KeyDef& d = b.add("MineDokumenter", K::String,
                          "documents folder; written from the documents field");
        d.page = U("Mapper");
        d.users << U("documents") << U("register");
    }
    b.add("Dokument_Mappe", K::String, "documents folder of the document register").users
        << U("documents");
    b.add("DokumentInnboks", K::String,
          "document inbox file of the suite's programs; empty: DOKUMENT.LOG in the data folder")
            .users
        << U("documents");
    b.add("DokumentIndex", K::Integer,
          "position of the document format chosen last in the new-document dialog")
            .users
        << U("documents");
    b.add("Tekstbehandling", K::String, "path of the word processor (\"Tekstbehandlingsprogram:\")")
        .page = U("Diverse");
    b.add("Regneark", K::String, "path of the spreadsheet program").page = U("Diverse");
    b.add("ScannerProgram", K::String, "path of the scanner program").users << U("documents");
    b.add("LAST-RE-DIR", K::String, "last folder of the rich text editor").users << U("documents");
    b.add("OS2FaxWorksTelefonFil", K::String, "phone-book file of a fax program export").users
        << U("exchange");
    {
        KeyDef& d = b.add("PsWinCom_Alarm", K::String, "alarm file of the SMS gateway");
        d.users << U("comms");
        d.emptyMeans = U("C:\\PsWinCom\\alarm.txt");
    }
}

void AddWorkingFolders(Builder& b) {
    // Each key is the folder's relative path plus "_folder", so nested folders have a backslash
    // inside the key, as in export\html_folder.
    b.group("FOLDERS", "", {U("foundation")});
    // The tree created under the maker folder, the two names recorded beside it, and the
    // names other subsystems look up; the value is a path with a trailing backslash.
    const char* tree[] = {"archive",
                          "backup",
                          "data",
                          "data\\ravnholt",
                          "data\\pcalc",
                          "data\\ff2",
                          "data\\docs",
                          "data\\tfm",
                          "etc",
                          "export",
                          "export\\xml",
                          "export\\pdf",
                          "export\\csv",
                          "export\\html",
                          "export\\html\\varer",
                          "import",
                          "images",
                          "spool",
                          "tmp",
                          "xml",
                          "log",
                          "maler",
                          "maler\\docs",
                          "maler\\ff2",
                          "bin",
                          "doc",
                          "sync",
                          "intranett",
                          "data\\kunder",
                          "data\\leverandorer"};
    // The folders placed on the "Mapper" page. An entry takes effect only if it is spelled exactly
    // as in the tree above, because contains() regards case.
    const QStringList onMapper{
        U("export\\html"), U("export\\html\\varer"), U("backup"),       U("sync"),
        U("data"),         U("data\\docs"),          U("data\\kunder"), U("data\\leverandorer")};
    for (const char* name : tree) {
        const QString n = U(name);
        KeyDef& d =
            b.add(n + U("_folder"), K::String, U("path of the working folder \"%1\"").arg(n));
        // For "export\html" the text reads: the maker folder + "export\html\", with the trailing
        // backslash that the stored paths have too.
        d.emptyMeans = U("the maker folder + \"%1\\\"").arg(n);
        // Folders matched by neither branch keep the group's empty page.
        if (onMapper.contains(n))
            d.page = U("Mapper");
        else if (n == U("intranett"))
            d.page = U("System");
    }
}

void AddOtherSections(Builder& b) {
    // The section here is only the beginning of a name. Each row of this group must also set
    // sectionPrefix; without it the row would go into the exact index and match only a section
    // called just "VINDU-".
    b.group("VINDU-", "", {U("foundation")}, KeyFile::User);
    for (const char* key : {"Left", "Top", "Height", "Width"})
        b.add(key, K::Integer, "saved window geometry").sectionPrefix = true;
    // "Diverse" is the key's name here and has nothing to do with the dialog page of that name.
    b.add("Diverse", K::String, "window's own extra state text").sectionPrefix = true;

    b.group("SERVER-SETTING-FTP", "", {U("comms")});
    b.add("server", K::String, "host name of the FTP server").emptyMeans =
        U("all six defaults are written and read again");
    b.add("port", K::Integer, "port number").emptyMeans = U("21");
    b.add("username", K::String, "user name").emptyMeans = U("anonymous");
    // Secret, like the other passwords, so that IsSecretKey recognises it in this section too.
    b.add("password", K::Secret, "password").emptyMeans = U("the anonymous log-in password");
    b.add("folder", K::String, "folder on the server").emptyMeans = U("the log-in folder");
    b.add("name", K::String, "display name of the server").emptyMeans = U("Brattoli FTP-server");

    // Rows of this group are marked for the per-user file; the next group goes back to Main.
    b.group("Smtp", "", {U("comms")}, KeyFile::User);
    b.add("MailProgram", K::String,
          "outside mail program: \"Lotus Notes\", \"Mozilla\", \"Thunderbird\", \"SeaMonkey\", "
          "else the system's mail handler; at most 30 characters");
    b.add("ExternalProgram", K::Boolean,
          "hand messages to an outside mail program instead of the program's own mail window");

    b.group("KOPLA_OPTION", "", {U("sync")});
    b.add("SynkStoppPC", K::Boolean, "switch the computer off after a synchronisation");

    b.group("RAVNHOLT-SERVER", "", {U("filedb")});
    b.add("AutoCreateDatabase", K::Boolean, "create the database file when it does not exist");
    b.add("AutoCreateRecords", K::Integer,
          "0: a new file gets the full initial tree; else only the system information and the "
          "data node");
    b.add("CreateBackup", K::Boolean, "copy the file to file name + \".backup\" before opening");
    b.add("ReadOnlyDatabase", K::Boolean, "open read-only and refuse all writes");
}

// Each function called here opens a group of its own before adding rows, so none depends on what
// the one before it left in the builder. The calls can be reordered without changing a row, only
// its place in the catalogue.
std::vector<KeyDef> BuildCatalogue() {
    Builder b;
    AddStartup(b);
    AddConnection(b);
    AddOwnCompany(b);
    AddDepartments(b);
    AddWorkingTime(b);
    AddLedger(b);
    AddInvoicing(b);
    AddPrinting(b);
    AddCompanyRegister(b);
    AddGoods(b);
    AddTableGroups(b);
    AddFoldersAndPrograms(b);
    AddWorkingFolders(b);
    AddOtherSections(b);
    return b.take();
}

// Makes the hash key used both for storing and for looking up, so the two cannot differ in case
// handling. The line feed keeps the parts apart, as neither name can contain one when it comes
// from a single line of an INI file: "Brukernavn" in "Standard" gives STANDARD, line feed,
// BRUKERNAVN.
QString LookupId(const QString& section, const QString& key) {
    return section.toUpper() + QLatin1Char('\n') + key.toUpper();
}

struct Index {
    // Points into the vector held by KeyCatalogue() and owns nothing. If two rows had the same
    // section and key, the one added later would replace the earlier one here, though both stay in
    // the catalogue.
    QHash<QString, const KeyDef*> exact;
    // Rows whose section is a prefix cannot be hashed by full name and are searched one by one.
    std::vector<const KeyDef*> prefixed;
};

// Built on the first lookup. Its initialiser calls KeyCatalogue(), so the vector is complete
// before the index is and, as statics are destroyed in reverse order, outlives it at exit.
const Index& CatalogueIndex() {
    static const Index index = [] {
        Index i;
        // Must iterate by reference: the address of a loop copy would dangle as soon as the loop
        // moved on.
        for (const KeyDef& d : KeyCatalogue()) {
            if (d.sectionPrefix)
                i.prefixed.push_back(&d);
            else
                i.exact.insert(LookupId(QString::fromLatin1(d.section), d.key), &d);
        }
        return i;
    }();
    return index;
}

} // namespace

// Built by the first caller, once even if several threads arrive together. Nothing called while
// building may come back to this function, because re-entering the initialisation of a static is
// undefined behaviour.
const std::vector<KeyDef>& KeyCatalogue() {
    static const std::vector<KeyDef> catalogue = BuildCatalogue();
    return catalogue;
}

// Returns null for a key that is not in the catalogue. A pointer that is returned belongs to the
// catalogue and stays valid until the program ends.
const KeyDef* FindKey(const QString& section, const QString& key) {
    const Index& index = CatalogueIndex();
    // An exact row takes precedence over a prefix row. value() with a fallback leaves the hash
    // unchanged on a miss.
    if (const KeyDef* d = index.exact.value(LookupId(section, key), nullptr))
        return d;
    // Example: section "vindu-Kunde" with key "left" misses the exact index, then matches the row
    // with section "VINDU-" and key "Left". A section that merely starts with the prefix is not
    // enough; the key has to be equal apart from case.
    for (const KeyDef* d : index.prefixed) {
        if (section.startsWith(QLatin1String(d->section), Qt::CaseInsensitive) &&
            key.compare(d->key, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

// Goes by the kind in the catalogue, not by the look of the name. A key that is not listed gives
// false, just like a listed ordinary one, so a new password key has to be added above as Secret
// before callers will treat it as one.
bool IsSecretKey(const QString& section, const QString& key) {
    const KeyDef* d = FindKey(section, key);
    return d && d->kind == KeyKind::Secret;
}

// The comparison regards case, unlike the lookup of keys: only the exact text "Nei" turns the
// question off, while an empty value or "nei" leaves it on.
bool ConfirmDeleteInRules(const QString& value) {
    return value != QLatin1String("Nei");
}
// Reads the same kind of text the other way round: only "Ja" asks, so an empty value gives false
// here and true in ConfirmDeleteInRules.
bool ConfirmDeleteCurrent(const QString& value) {
    return value == QLatin1String("Ja");
}
// On unless the text is exactly "Nei", so an unset value reserves the number.
bool ReserveNewRecordNumber(const QString& value) {
    return value != QLatin1String("Nei");
}
// Off unless the text is exactly "Ja", so an unset value leaves the gateway unused.
bool MailAtFaxOn(const QString& value) {
    return value == QLatin1String("Ja");
}
// Only the single digit "1" counts; an empty value, "0" or "Ja" is off.
bool IniAliasOn(const QString& value) {
    return value == QLatin1String("1");
}
// False means the supplement is an amount in kroner, which is also the result for an empty value.
bool BorteProsent(const QString& value) {
    return value == QLatin1String("JA");
}

} // namespace orvika::core::settings
