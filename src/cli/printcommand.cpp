// The printouts of the windows without them: the same drawing into a PDF file, on the
// current database, with the window's inputs taken from the stored keys and the options.

#include "printcommand.h"

#include "printdata.h"

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/tableoutput.h"
#include "filedb/export/tableexport.h"
#include "printing/giro.h"
#include "printing/labels.h"
#include "printing/pdfcanvas.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

namespace orvika::cli {

// The text is UTF-8 bytes because of Ø, so PrintCommand passes it through fromUtf8 before writing
// it.
const char* const kPrintUsage =
    "print etiketter|konvolutt|telefonliste|adresseliste|giro [--filter F] [--kind 1|2|3] --pdf "
    "FIL\n"
    "        giro: [--amount KR,ØRE] [--due D] [--memo FIL] [--mode 1|2|3] [--post]";

namespace {

namespace cp = orvika::core::printing;
namespace cs = orvika::core::storage;
namespace cd = orvika::core::database;
namespace ce = orvika::core::environment;

// Texts stay as typed, and an empty one means the option was not given. kind 0 likewise means no
// --kind, while mode has a real default of 1 that reaches the giro even without --mode.
struct Options {
    QString list, table, filter, pdf, amount, due, memo;
    int kind = 0;
    int mode = 1;
    bool post = false;
};

// Stops at the first problem with `error` set and returns false. A repeated option keeps its last
// value. Neither the printout's name nor whether an option suits it is checked here: Run rejects
// an unknown name, and --post on a list other than giro has no effect.
bool Parse(const QStringList& args, Options& o, QString& error) {
    if (args.isEmpty()) {
        error = QStringLiteral("mangler utskrift");
        return false;
    }
    o.list = args.first();
    int first = 1;
    if (o.list == QLatin1String("tabell")) {
        // A word beginning with "--" counts as a missing name, so `tabell --pdf x.pdf` is told
        // about the table and does not look for one called "--pdf".
        if (args.size() < 2 || args[1].startsWith(QLatin1String("--"))) {
            error = QStringLiteral("tabell mangler tabellnavn");
            return false;
        }
        o.table = args[1];
        first = 2;
    }
    for (int i = first; i < args.size(); ++i) {
        const QString& a = args[i];
        // Captures `i` by reference, so taking a value also moves the loop past it. The next word
        // is taken as it stands, even when it looks like an option.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                error = a + QStringLiteral(" mangler verdi");
                return false;
            }
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--filter")) {
            if (!value(o.filter))
                return false;
        } else if (a == QLatin1String("--pdf")) {
            if (!value(o.pdf))
                return false;
        } else if (a == QLatin1String("--amount")) {
            if (!value(o.amount))
                return false;
        } else if (a == QLatin1String("--due")) {
            if (!value(o.due))
                return false;
        } else if (a == QLatin1String("--memo")) {
            if (!value(o.memo))
                return false;
        } else if (a == QLatin1String("--kind")) {
            if (!value(v))
                return false;
            // toInt gives 0 for text that is no number, so the range test below turns away "abc"
            // as well as 4, and 0 stays free to mean "not given".
            o.kind = v.toInt();
            if (o.kind < 1 || o.kind > 3) {
                error = QStringLiteral("--kind må være 1, 2 eller 3");
                return false;
            }
        } else if (a == QLatin1String("--mode")) {
            if (!value(v))
                return false;
            o.mode = v.toInt();
            if (o.mode < 1 || o.mode > 3) {
                error = QStringLiteral("--mode må være 1, 2 eller 3");
                return false;
            }
        } else if (a == QLatin1String("--post")) {
            o.post = true;
        } else {
            error = QStringLiteral("ukjent valg: ") + a;
            return false;
        }
    }
    if (o.pdf.isEmpty()) {
        error = QStringLiteral("--pdf FIL mangler");
        return false;
    }
    return true;
}

// Only the address of the canvas is registered, so the canvas must live until Uninstall has run.
// The dialog callback answers yes at once, since there is no window to ask in.
void InstallPdf(cp::PdfCanvas& pdf) {
    cp::SetPrinter(&pdf);
    cp::SetPrintDialog([](cp::Canvas&) { return true; });
}

// Declare it after the canvas: locals are destroyed in reverse order, so the printer pointer is
// cleared while the canvas still exists, on early returns and exceptions too.
struct Uninstall {
    ~Uninstall() {
        cp::SetPrinter(nullptr);
        cp::SetPrintDialog({});
    }
};

// Any table of the catalogue as a list, read only.
int RunTable(const Options& o, PrintData& data, QTextStream& err) {
    cs::Table* t = data.add(o.table);
    if (!t) {
        err << QStringLiteral("Ukjent tabell: ") << o.table << '\n';
        return 1;
    }
    // Read-only has to be chosen before the table is opened just below.
    t->setReadOnly(true);
    if (!cd::OpenTable(*t)) {
        err << QStringLiteral("Tabellen kan ikke åpnes: ") << o.table << '\n';
        return 1;
    }
    if (!o.filter.isEmpty() && !cd::SetFilter(*t, o.filter)) {
        err << QStringLiteral("Filteret kan ikke brukes: ") << o.filter << '\n';
        return 1;
    }
    // The canvas comes after the table and filter checks, so a refused filter ends the command
    // before any printing is set up.
    cp::PdfCanvas pdf(o.pdf);
    InstallPdf(pdf);
    Uninstall uninstall;
    if (!orvika::core::exchange::PrintTable(*t, t->tableName()) || !QFileInfo::exists(o.pdf)) {
        err << QStringLiteral("Ingenting ble skrevet ut") << '\n';
        return 1;
    }
    QTextStream(stdout) << o.pdf << '\n';
    return 0;
}

// Returns 0 when the PDF was made, 1 when something failed and 2 for an unknown printout. Storage
// errors are left to PrintCommand.
int Run(const Options& o, QTextStream& err) {
    QString missing;
    auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
    if (!db) {
        err << missing << '\n';
        return 1;
    }
    // `data` takes over the database, so `db` is null from here on. It is declared before the
    // canvas and therefore outlives the drawing.
    PrintData data(std::move(db));
    // Branches off before FirmaTable is opened, so listing a table does not depend on the company
    // table.
    if (o.list == QLatin1String("tabell"))
        return RunTable(o, data, err);
    cs::Table* companies = data.add(QStringLiteral("FirmaTable"));
    // The postings table is added only for giro with --post. From here on a null `postings` means
    // that nothing is to be posted.
    cs::Table* postings = o.list == QLatin1String("giro") && o.post
                              ? data.add(QStringLiteral("PosteringTable"))
                              : nullptr;
    if (!companies || !cd::OpenTable(*companies) || (postings && !cd::OpenTable(*postings))) {
        err << QStringLiteral("Firmatabellen kan ikke åpnes (se loggfilen)") << '\n';
        return 1;
    }
    if (!o.filter.isEmpty() && !cd::SetFilter(*companies, o.filter)) {
        err << QStringLiteral("Filteret kan ikke brukes: ") << o.filter << '\n';
        return 1;
    }
    // The rules are needed only when records will be written. They must be installed before
    // CurrentRecordRules() is used, and PrintData's destructor removes them.
    if (postings) {
        cd::InstallRecordRules(data);
        cd::CurrentRecordRules()->setAskCompanyKind(false);
    }
    companies->first();

    cp::PdfCanvas pdf(o.pdf);
    InstallPdf(pdf);
    Uninstall uninstall;

    bool printed = false;
    if (o.list == QLatin1String("etiketter")) {
        cp::LabelRun run;
        run.sheet = cp::ReadLabelSheet();
        run.font = cp::ReadLabelFont();
        run.wholeTable = true;
        // --kind 2 gives {false, true, false}, so one kind is chosen. Without the option the kinds
        // keep the values LabelRun starts with.
        if (o.kind)
            run.kinds = {o.kind == 1, o.kind == 2, o.kind == 3};
        printed = cp::PrintLabels(*companies, run) > 0;
    } else if (o.list == QLatin1String("konvolutt")) {
        // A filter may leave no company, and then the envelope is not attempted and the run ends
        // as nothing printed.
        printed = !companies->isEmpty() && cp::PrintEnvelope(*companies);
    } else if (o.list == QLatin1String("telefonliste")) {
        printed = cp::PrintPhoneList(*companies, QStringLiteral("Telefonliste"));
    } else if (o.list == QLatin1String("adresseliste")) {
        printed = cp::PrintAddressList(*companies, QString());
    } else if (o.list == QLatin1String("giro")) {
        // Defaults come first and options are laid over them. Amount, due date and memo replace a
        // default only when given, but mode does so every time.
        cp::GiroInput in = cp::DefaultGiroInput();
        in.mode = o.mode;
        if (!o.amount.isEmpty()) {
            // "1250,50" gives 1250 kroner and 50 øre, and "1250" gives "00" øre. "1250," has two
            // parts, so its øre is empty rather than "00".
            const QStringList parts = o.amount.split(QLatin1Char(','));
            in.kroner = parts.value(0);
            in.ore = parts.size() > 1 ? parts.value(1) : QStringLiteral("00");
        }
        if (!o.due.isEmpty())
            in.dueDate = o.due;
        if (!o.memo.isEmpty()) {
            QFile f(o.memo);
            if (!f.open(QIODevice::ReadOnly)) {
                err << QStringLiteral("Kan ikke lese ") << o.memo << '\n';
                return 1;
            }
            // The file is opened in binary mode, so Windows line ends arrive intact and are
            // reduced to a single newline here.
            in.memo = QString::fromUtf8(f.readAll())
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        cp::GiroPrinter giro(*companies, postings);
        // Input is checked before anything is drawn, so refused input leads to neither a printout
        // nor postings.
        if (!giro.CheckInput(in))
            return 1;
        const QList<cp::PrintedCompany> done = giro.PrintAlle(in);
        printed = !done.isEmpty();
        // Posting follows printing and gets the list PrintAlle returned, so the postings are based
        // on what was printed and not on the whole filtered table.
        if (printed && postings)
            giro.PostFor(in, done);
        if (postings)
            QTextStream(stdout) << QStringLiteral("%1 føringer").arg(giro.postingsMade()) << '\n';
    } else {
        err << QStringLiteral("ukjent utskrift: ") << o.list << '\n';
        return 2;
    }
    if (!printed || !QFileInfo::exists(o.pdf)) {
        err << QStringLiteral("Ingenting ble skrevet ut") << '\n';
        return 1;
    }
    QTextStream(stdout) << o.pdf << '\n';
    return 0;
}

} // namespace

// The command line is parsed before the environment starts, so a usage error needs no clean-up.
// After that, storage errors are caught here so that FinishEnvironment still runs, by which time
// Run's tables, canvas and database are gone.
int PrintCommand(const QStringList& args) {
    QTextStream err(stderr);
    Options o;
    QString error;
    if (!Parse(args, o, error)) {
        err << error << "\nBruk: orvika-cli " << QString::fromUtf8(kPrintUsage) << '\n';
        return 2;
    }
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    int code = 1;
    try {
        code = Run(o, err);
    } catch (const orvika::core::storage::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        code = 1;
    }
    err.flush();
    ce::FinishEnvironment();
    return code;
}

} // namespace orvika::cli
