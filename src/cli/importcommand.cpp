// The address-book imports without windows: the same reading, duplicate check and writing
// through the record rules as the menu items, on the current database.

#include "importcommand.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/addressimport.h"
#include "printdata.h"
#include "storage/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace orvika::cli {

const char* const kImportUsage =
    "import FORMAT FIL [--kind kunde|leverandor] [--company NR] [--duplicates add|skip|merge] "
    "[--dry-run]\n"
    "        FORMAT: outlook-csv vcard ldif lotus-firmaer lotus-kontakter (med --company)";

namespace {

namespace ex = orvika::core::exchange;
namespace cs = orvika::core::storage;
namespace cd = orvika::core::database;

// customer stays unset when --kind is not given, which differs from either answer and is passed on
// that way to the import. A company of 0 means that none was given, so 0 can never be a valid
// number here.
struct Options {
    QString format, file;
    std::optional<bool> customer;
    qint64 company = 0;
    ex::ImportChoice duplicates = ex::ImportChoice::Add;
    bool dryRun = false;
    QStringList rest; // the program's own options
};

// Goes through the arguments first and checks how they fit together afterwards, so the order of
// options and words does not matter to those checks. Each false return has filled error, which
// ImportCommand prints above the usage. Nothing is opened here; whether the file and the company
// exist is left to run.
bool parse(const QStringList& args, Options& o, QString& error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                error = a + QStringLiteral(" mangler verdi");
                return false;
            }
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--kind")) {
            if (!value(v))
                return false;
            if (v != QLatin1String("kunde") && v != QLatin1String("leverandor")) {
                error = QStringLiteral("--kind må være kunde eller leverandor");
                return false;
            }
            o.customer = v == QLatin1String("kunde");
        } else if (a == QLatin1String("--company")) {
            if (!value(v))
                return false;
            bool ok = false;
            o.company = v.toLongLong(&ok);
            // Zero is refused along with negative numbers because it is the mark for "not given"
            // in the checks below and in run.
            if (!ok || o.company <= 0) {
                error = QStringLiteral("--company må være et firmanummer");
                return false;
            }
        } else if (a == QLatin1String("--duplicates")) {
            if (!value(v))
                return false;
            if (v == QLatin1String("add"))
                o.duplicates = ex::ImportChoice::Add;
            else if (v == QLatin1String("skip"))
                o.duplicates = ex::ImportChoice::Skip;
            else if (v == QLatin1String("merge"))
                o.duplicates = ex::ImportChoice::Merge;
            else {
                error = QStringLiteral("--duplicates må være add, skip eller merge");
                return false;
            }
        } else if (a == QLatin1String("--dry-run")) {
            o.dryRun = true;
        } else if (a.startsWith(QLatin1String("--")) && a != QLatin1String("--debug")) {
            error = QStringLiteral("ukjent valg: ") + a;
            return false;
        } else if (o.format.isEmpty()) {
            // The words are taken by position: first the format, then the file. What follows lands
            // in rest and goes to InitEnvironment.
            o.format = a;
        } else if (o.file.isEmpty()) {
            o.file = a;
        } else {
            o.rest << a;
        }
    }
    if (o.format.isEmpty() || o.file.isEmpty()) {
        error = QStringLiteral("FORMAT og FIL mangler");
        return false;
    }
    // The format is proved known here, which is why the line below and run can dereference the
    // lookup without a test of their own.
    if (!ex::ImportFormatByCliName(o.format)) {
        error = QStringLiteral("ukjent format: ") + o.format;
        return false;
    }
    // Only a contacts format needs a company to put its entries under, and the others must not
    // name one. So lotus-kontakter without --company stops here, and so does vcard with --company
    // 5.
    const bool contacts = ex::ImportInfo(*ex::ImportFormatByCliName(o.format)).contacts;
    if (contacts && o.company == 0) {
        error = QStringLiteral("lotus-kontakter trenger --company NR");
        return false;
    }
    if (!contacts && o.company != 0) {
        error = QStringLiteral("--company hører bare til lotus-kontakter");
        return false;
    }
    return true;
}

// Words for one line of the dry run, telling what the import would do with the row.
QString action(const ex::ImportRow& r) {
    // Tested before the choice, so an empty row is shown as skipped even if its choice is Add or
    // Merge.
    if (r.match == ex::ImportMatch::Empty)
        return QStringLiteral("hopp over (tom)");
    switch (r.choice) {
    case ex::ImportChoice::Skip:
        return QStringLiteral("hopp over");
    case ex::ImportChoice::Merge:
        // A duplicate is either a company already in the register or an earlier row of the same
        // file. With existingNr 12 the text is "flett inn i 12"; with existingNr 0 and sameAsLine
        // 4 it is "flett inn i linje 4".
        return r.existingNr ? QStringLiteral("flett inn i %1").arg(r.existingNr)
                            : QStringLiteral("flett inn i linje %1").arg(r.sameAsLine);
    case ex::ImportChoice::Add:
        break;
    }
    return QStringLiteral("legg til");
}

// Reads the whole file before the database is opened, so a file that cannot be parsed ends the run
// with the register untouched. Then it plans, applies the duplicate choice, and either shows the
// plan or carries it out. Returns 0 or 1; usage errors were caught by parse.
int run(const Options& o, QTextStream& err) {
    const ex::ImportFormat format = *ex::ImportFormatByCliName(o.format);
    QFile in(o.file);
    if (!in.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Kan ikke åpne ") << o.file << ": " << in.errorString() << '\n';
        return 1;
    }
    ex::ParseResult parsed = ex::ParseImport(format, in);
    in.close();
    if (!parsed.ok()) {
        err << o.file << ": " << parsed.error << QStringLiteral(" Ingenting er lagt inn.") << '\n';
        return 1;
    }
    QString missing;
    auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
    if (!db) {
        err << missing << '\n';
        return 1;
    }
    // The same data module of its own as the printouts use.
    PrintData data(std::move(db));
    // Both tables belong to data, which must outlive these pointers and the link between them. A
    // dry run opens them without installing the record rules, since it adds no records.
    cs::Table* companies = data.add(QStringLiteral("FirmaTable"));
    cs::Table* contacts = data.add(QStringLiteral("KontaktTable"));
    // The rules first: opening the company table makes the indexes its numbering needs.
    if (!o.dryRun)
        cd::InstallRecordRules(data);
    if (!cd::OpenTable(*companies) || !cd::OpenTable(*contacts)) {
        err << QStringLiteral("Firmatabellen kan ikke åpnes (se loggfilen)") << '\n';
        return 1;
    }
    const auto& link = contacts->definition().master;
    contacts->setMaster(companies, link.masterField, link.detailField);
    // Removes the master link on each way out from here, including the early returns and a thrown
    // storage error. It is declared after data and so is destroyed before it, while the contacts
    // table still exists.
    struct Unlink {
        cs::Table* t;
        ~Unlink() { t->setMaster(nullptr, QString(), QString()); }
    } unlink{contacts};
    // Asks for the lowest Nr among the rows whose Nr equals the wanted one. For company 7 the
    // answer is 7 if it exists and null if no row matches, and null stops the import before
    // anything is planned.
    if (o.company &&
        companies
            ->aggregate(cs::Aggregate::Min, QStringLiteral("Nr"), cs::Rows::All,
                        {cs::FilterComparison{QStringLiteral("Nr"), cs::FilterComparison::Op::Eq,
                                              cs::FilterComparison::Kind::Number,
                                              QString::number(o.company)}})
            .isNull()) {
        err << QStringLiteral("Firma nr. %1 finnes ikke.").arg(o.company) << '\n';
        return 1;
    }
    // parsed is moved into the plan, so from here on the entries must be read through plan.parsed.
    ex::ImportPlan plan = ex::PlanImport(format, std::move(parsed), *companies);
    plan.fileName = o.file;
    // Done before the dry run branches off, so the preview shows the same choices that the import
    // would carry out.
    ex::ChooseForDuplicates(plan, o.duplicates);

    QTextStream out(stdout);
    if (o.dryRun) {
        int companiesIn = 0, contactsIn = 0;
        for (const ex::ImportRow& r : plan.rows) {
            // A row holds the index of its entry; the names and contacts are in the entry.
            const ex::ImportEntry& e = plan.parsed.entries[r.entry];
            // An entry without a company name is shown by its first contact; with no contacts
            // either, the name column stays empty.
            QString name = e.company.value(QStringLiteral("Navn"));
            if (name.isEmpty() && !e.contacts.empty())
                name = e.contacts.front().value(QStringLiteral("Kontakt"));
            out << QStringLiteral("linje %1\t%2\t%3").arg(e.line).arg(action(r), name);
            if (r.match == ex::ImportMatch::Duplicate)
                out << (r.existingNr ? QStringLiteral("\t* mulig duplikat av %1 %2 (%3)")
                                           .arg(r.existingNr)
                                           .arg(r.existingName, r.reason)
                                     : QStringLiteral("\t* mulig duplikat (%1)").arg(r.reason));
            out << '\n';
            // Merging adds the contacts but no new company. An entry with two contacts counts as
            // one company and two contacts when added, and as no company and two contacts when
            // merged. In a contacts format the company count stays 0, since the company is already
            // there.
            if (r.match != ex::ImportMatch::Empty && r.choice != ex::ImportChoice::Skip) {
                companiesIn +=
                    r.choice == ex::ImportChoice::Add && !ex::ImportInfo(format).contacts;
                contactsIn += int(e.contacts.size());
            }
        }
        out << QStringLiteral("Prøvekjøring: %1 firmaer og %2 kontakter ville blitt lagt inn, %3 "
                              "flettet, %4 hoppet over. Ingenting er endret.")
                   .arg(companiesIn)
                   .arg(contactsIn)
                   .arg(plan.count(ex::ImportChoice::Merge))
                   .arg(plan.count(ex::ImportChoice::Skip) + plan.count(ex::ImportMatch::Empty))
            << '\n';
        return 0;
    }
    ex::ImportOptions options;
    options.customer = o.customer;
    options.contactCompany = o.company;
    const ex::ImportOutcome result = ex::RunImport(plan, data, options);
    // The counts are printed before the result is tested, so a failed import shows them as well,
    // followed by its error on stderr and code 1.
    out << QStringLiteral("%1 firmaer og %2 kontakter lagt inn, %3 flettet, %4 hoppet over.")
               .arg(result.companiesAdded)
               .arg(result.contactsAdded)
               .arg(result.merged)
               .arg(result.skipped)
        << '\n';
    if (!result.ok) {
        err << result.error << '\n';
        return 1;
    }
    return 0;
}

} // namespace

// Parses first and starts the environment only for a usable command line, so code 2 never needs
// FinishEnvironment. Storage errors thrown in run are caught here, so the environment is finished
// after them too.
int ImportCommand(const QStringList& args) {
    QTextStream err(stderr);
    Options o;
    QString error;
    if (!parse(args, o, error)) {
        err << error << '\n' << QStringLiteral("Bruk: orvika-cli ") << kImportUsage << '\n';
        return 2;
    }
    orvika::core::environment::InitEnvironment(o.rest, QCoreApplication::applicationDirPath() +
                                                           QStringLiteral("/orvika"));
    int code = 1;
    try {
        code = run(o, err);
    } catch (const cs::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        code = 1;
    }
    // Written out before the environment is closed down, so messages from run are not held back in
    // the buffer.
    err.flush();
    orvika::core::environment::FinishEnvironment();
    return code;
}

} // namespace orvika::cli
