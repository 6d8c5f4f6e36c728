/*
 * Synchronises two folders and prints the totals. SyncCommand accepts either a company number,
 * which companyFolder turns into a folder through the database and pairs with the working folder,
 * or two folders given outright. From there both forms run the same SyncRun, with failures shown
 * as they happen and the counters printed at the end.
 */
#include "synccommand.h"

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "filedb/export/tableexport.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "sync/synccommand.h"
#include "sync/syncrun.h"

#include <QCoreApplication>
#include <QTextStream>

namespace orvika::cli {

const char* const kSyncUsage = "sync --company NR | --folders A B [--dry-run]  synkroniserer "
                               "firmaets mappe med arbeidsmappen sync, eller to mapper";

namespace {

namespace cs = orvika::core::storage;
namespace ce = orvika::core::environment;
namespace sy = orvika::core::sync;

// Every failure goes to the error stream as it happens.
class ErrorStreamView : public sy::SyncView {
public:
    // The temporary stream is flushed when it is destroyed at the end of the statement, so the
    // message is not held back until the run is over.
    void showFailure(const QString& text) override {
        QTextStream(stderr) << QStringLiteral("FEIL: ") << text << '\n';
    }
};

// The company's folder from the current database; empty with `error` set when there is none.
QString companyFolder(qint64 nr, QString& error) {
    QString missing;
    auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
    if (!db) {
        error = missing;
        return QString();
    }
    const cs::TableDef* def = orvika::core::database::CatalogueTable(QStringLiteral("FirmaTable"));
    cs::Table t(*db, *def);
    t.setDatabaseName(orvika::core::filedb::kCurrentAlias);
    t.setReadOnly(true);
    t.open();
    // findKey searches the current index, so the index on Nr must be chosen before the company is
    // looked up.
    t.setIndex(QStringLiteral("Nr"));
    QString folder;
    // An unknown number and a company with a blank FirmaBane get different messages. Blanks are
    // trimmed first, so a path of spaces counts as none.
    if (!t.findKey(nr))
        error = QStringLiteral("Finner ikke firma nr. %1.").arg(nr);
    else if ((folder = t.field(QStringLiteral("FirmaBane")).asString().trimmed()).isEmpty())
        error = QStringLiteral("Firma nr. %1 har ingen mappe (FirmaBane).").arg(nr);
    t.close();
    return folder;
}

} // namespace

int SyncCommand(const QStringList& args) {
    QTextStream err(stderr);
    bool dryRun = false;
    QString company;
    QStringList folders;
    bool bad = false;
    // Each option is accepted once and only with all its values present. A repeated --company or a
    // --folders with a single path falls through to `bad`.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--dry-run"))
            dryRun = true;
        else if (a == QLatin1String("--company") && i + 1 < args.size() && company.isEmpty())
            company = args[++i];
        else if (a == QLatin1String("--folders") && i + 2 < args.size() && folders.isEmpty())
            folders = {args[i + 1], args[i + 2]}, i += 2;
        else
            bad = true;
    }
    bool numberOk = false;
    const qint64 nr = company.toLongLong(&numberOk);
    // Exactly one of the two forms must be given: the comparison is true both when neither is
    // there and when both are. The number is checked only if --company was used.
    if (bad || company.isEmpty() == folders.isEmpty() || (!company.isEmpty() && !numberOk)) {
        err << "Bruk: orvika-cli " << kSyncUsage << '\n';
        return 2;
    }
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    int rc = 0;
    try {
        QString error;
        if (!company.isEmpty()) {
            // companyFolder has closed its table and released its database when it returns, so
            // neither is held during the synchronisation.
            const QString folder = companyFolder(nr, error);
            if (!folder.isEmpty())
                folders = {folder, sy::SyncFolder()};
        }
        // With no error, `folders` holds two entries, from the command line or from the lines
        // above, which the at() calls below rely on.
        if (!error.isEmpty()) {
            err << error << '\n';
            rc = 1;
        } else {
            ErrorStreamView view;
            sy::SyncRun run(sy::RunCounters(), &view);
            run.setDryRun(dryRun);
            const sy::SyncOutcome outcome = run.Synchronise(folders.at(0), folders.at(1));
            // A refused run is told with its reason and prints no totals.
            if (!outcome.ran()) {
                err << "Kan ikke synkronisere mappe: " << outcome.refusal << '\n';
                rc = 1;
            } else {
                const sy::SyncCounters& c = sy::RunCounters();
                QTextStream out(stdout);
                if (dryRun)
                    out << "Prøvekjøring: ingenting er endret\n";
                out << sy::FoldersText(c.folders) << '\n'
                    << sy::FilesText(c.files) << '\n'
                    << sy::CopiedText(c.copied) << '\n'
                    << sy::BytesText(c.bytes) << '\n'
                    << c.failed << " feilet\n";
                // Totals are printed even when some files failed, and the exit code then becomes
                // 1.
                rc = outcome.failed ? 1 : 0;
            }
        }
    } catch (const cs::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        rc = 1;
    }
    err.flush();
    ce::FinishEnvironment();
    return rc;
}

} // namespace orvika::cli
