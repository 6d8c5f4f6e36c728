// The hours statement of a customer and the time list of a period, as the windows print
// them: into a PDF file, or as their lines and totals on standard output.

#include "hourscommand.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "printdata.h"
#include "printing/canvas.h"
#include "printing/pdfcanvas.h"
#include "storage/error.h"
#include "time/hoursreports.h"
#include "time/hoursviews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <optional>

namespace orvika::cli {

// The extern declarations in hourscommand.h give these const pointers external linkage; without
// that include they would be private to this file.
const char* const kHoursUsage =
    "hours --company NR [--view alle|ikke-avlest|avlest] [--overtid] [--pdf FIL]  "
    "timespesifikasjonen til en kunde";
const char* const kTimeListUsage =
    "timeliste --from D --to D [--pdf FIL]  timelisten for en periode (datoer d.m.åååå)";

namespace {

namespace cp = orvika::core::printing;
namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace ce = orvika::core::environment;

// Shared by both commands, each reading only its own fields: hours uses company, view and
// overtime, timeliste uses from and to, and both use pdf. An option meant for the other command is
// therefore parsed and then ignored. Without --view the hours statement covers just the rows where
// AVLEST is false.
struct Options {
    QString company, view = QStringLiteral("ikke-avlest"), from, to, pdf;
    bool overtime = false;
};

// Each false return has set error first, and the callers depend on that: they decide by error
// being empty, not by the return value. A new failure path must fill error too. Unlike the export
// command, an unknown argument is refused here and not passed on to the environment.
bool Parse(const QStringList& args, Options& o, QString& error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the value and steps i past it. If the option stands last, the
        // message names the option, as in "--pdf mangler verdi".
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                error = a + QStringLiteral(" mangler verdi");
                return false;
            }
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--company"))
            ok = value(o.company);
        else if (a == QLatin1String("--view"))
            ok = value(o.view);
        else if (a == QLatin1String("--from"))
            ok = value(o.from);
        else if (a == QLatin1String("--to"))
            ok = value(o.to);
        else if (a == QLatin1String("--pdf"))
            ok = value(o.pdf);
        else if (a == QLatin1String("--overtid"))
            o.overtime = true;
        else {
            error = QStringLiteral("ukjent valg: ") + a;
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Prints caption, heading, lines and closing lines in that order, one per line. The stream is
// local, so its text is flushed when the function returns.
void Write(const ct::ReportText& r, const QString& caption) {
    QTextStream out(stdout);
    out << caption << '\n' << r.heading << '\n';
    for (const QString& line : r.lines)
        out << line << '\n';
    for (const QString& line : r.closing)
        out << line << '\n';
}

// Environment, database and the hours table, then `run`; the exit code.
int WithHours(const std::function<int(PrintData&, core::storage::Table&, QTextStream&)>& run) {
    QTextStream err(stderr);
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    // Stays 1 unless run gets as far as returning its own code, so a missing database or an hours
    // table that will not open needs no assignment.
    int code = 1;
    try {
        QString missing;
        auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
        if (!db) {
            err << missing << '\n';
        } else {
            // The data module takes over the database. It lives only inside this branch, so it and
            // the hours table are gone before FinishEnvironment is called, also when a storage
            // error is thrown.
            PrintData data(std::move(db));
            core::storage::Table* hours = data.add(QStringLiteral("TidTable"));
            hours->setReadOnly(true);
            if (!cd::OpenTable(*hours))
                err << QStringLiteral("Timetabellen kan ikke åpnes (se loggfilen)") << '\n';
            else
                code = run(data, *hours, err);
        }
    } catch (const orvika::core::storage::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        code = 1;
    }
    err.flush();
    ce::FinishEnvironment();
    return code;
}

// Prints through `print` into the PDF file.
bool IntoPdf(const QString& file, const std::function<bool()>& print) {
    cp::PdfCanvas pdf(file);
    cp::SetPrinter(&pdf);
    // Answers the print dialog with yes, so printing goes on without a window to ask in.
    cp::SetPrintDialog([](cp::Canvas&) { return true; });
    const bool ok = print();
    // The printer set above points to the local canvas, so it must be cleared before this function
    // returns; otherwise later printing would use a dead object. The dialog answer is cleared with
    // it.
    cp::SetPrinter(nullptr);
    cp::SetPrintDialog({});
    return ok && QFileInfo::exists(file);
}

} // namespace

// Checks everything on the command line before WithHours starts the environment, so wrong usage
// gives 2 without touching the database. Later failures give 1.
int HoursCommand(const QStringList& args) {
    Options o;
    QString error;
    bool number = false;
    if (Parse(args, o, error)) {
        // Only the check is kept, not the number, since the text itself goes into the filters
        // below. A missing --company leaves an empty text, which fails to convert just as "12a"
        // does, so one message covers both.
        o.company.toLongLong(&number);
        if (!number)
            error = QStringLiteral("--company NR mangler");
    }
    const QStringList views{QStringLiteral("alle"), QStringLiteral("ikke-avlest"),
                            QStringLiteral("avlest")};
    // Looked at only when nothing failed before, so the first error is the one shown.
    if (error.isEmpty() && !views.contains(o.view))
        error = QStringLiteral("--view må være alle, ikke-avlest eller avlest");
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << "\nBruk: orvika-cli " << QString::fromUtf8(kHoursUsage)
                            << '\n';
        return 2;
    }
    return WithHours([&](PrintData& data, core::storage::Table& hours, QTextStream& err) {
        // Company 12 with the default view gives "REG_NR=12 AND AVLEST=FALSE"; with avlest it ends
        // in TRUE, and with alle only "REG_NR=12" is left.
        QString filter = QStringLiteral("REG_NR=") + o.company;
        if (o.view == QLatin1String("ikke-avlest"))
            filter += QStringLiteral(" AND AVLEST=FALSE");
        else if (o.view == QLatin1String("avlest"))
            filter += QStringLiteral(" AND AVLEST=TRUE");
        if (!ct::ApplyFilter(hours, filter)) {
            err << QStringLiteral("Filteret kan ikke brukes: ") << filter << '\n';
            return 1;
        }
        QString name;
        // The name is used for the caption alone. If the company table will not open, the filter
        // fails or no row matches, name stays empty and the statement is still made.
        if (core::storage::Table* companies = data.add(QStringLiteral("FirmaTable"));
            companies && cd::OpenTable(*companies) &&
            ct::ApplyFilter(*companies, QStringLiteral("Nr=") + o.company)) {
            companies->first();
            if (!companies->eof())
                name = companies->field(QStringLiteral("Navn")).asString();
        }
        const QString caption = QStringLiteral("Timer til ") + name;
        if (o.pdf.isEmpty()) {
            Write(ct::HoursStatementText(hours, o.overtime), caption);
            return 0;
        }
        if (!IntoPdf(o.pdf, [&] { return ct::PrintHoursStatement(hours, caption, o.overtime); })) {
            err << QStringLiteral("Ingenting ble skrevet ut") << '\n';
            return 1;
        }
        // On success stdout gets just the path of the PDF, which a script can pick up; the failure
        // text goes to stderr.
        QTextStream(stdout) << o.pdf << '\n';
        return 0;
    });
}

// Works as HoursCommand does, but with a period in place of a company and view. The filter is
// built before the environment starts, so a bad period is a usage error with code 2.
int TimeListCommand(const QStringList& args) {
    Options o;
    QString error;
    std::optional<QString> filter;
    if (Parse(args, o, error)) {
        // No value means the two dates do not form a period. That sets error and ends the command
        // below, so the callback can read *filter without testing it again.
        filter = ct::PeriodFilter(QString(), o.from, o.to);
        if (!filter)
            error = QStringLiteral("--from D --to D mangler eller er ikke en periode (d.m.åååå)");
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << "\nBruk: orvika-cli " << QString::fromUtf8(kTimeListUsage)
                            << '\n';
        return 2;
    }
    return WithHours([&](PrintData&, core::storage::Table& hours, QTextStream& err) {
        if (!ct::ApplyFilter(hours, *filter)) {
            err << QStringLiteral("Filteret kan ikke brukes: ") << *filter << '\n';
            return 1;
        }
        // The dates are shown as they were typed, apart from surrounding spaces.
        const QString caption = QStringLiteral("Timeliste    fra: ") + o.from.trimmed() +
                                QStringLiteral("  til:") + o.to.trimmed();
        if (o.pdf.isEmpty()) {
            Write(ct::TimeListText(hours), caption);
            return 0;
        }
        if (!IntoPdf(o.pdf, [&] { return ct::PrintTimeList(hours, caption); })) {
            err << QStringLiteral("Ingenting ble skrevet ut") << '\n';
            return 1;
        }
        QTextStream(stdout) << o.pdf << '\n';
        return 0;
    });
}

} // namespace orvika::cli
