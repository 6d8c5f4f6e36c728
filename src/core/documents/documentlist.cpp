/*
 * Prints the rows of a table as a tabbed list through the shared list engine. The printer is
 * chosen first, then the job is opened, and only then is the table walked from its first record to
 * its end. Small local guard objects undo the busy cursor, the open document and the disabled
 * controls on every way out.
 */
#include "documentlist.h"

#include "database/tableops/tableops.h"
#include "foundation/ui.h"
#include "printing/canvas.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "storage/table.h"

namespace orvika::core::documents {

namespace cp = orvika::core::printing;
using storage::Table;

namespace {

QString text(Table& t, const char* field) {
    return t.field(QString::fromLatin1(field)).asString();
}

QString date(Table& t) {
    const storage::Field f = t.field(QStringLiteral("DATO"));
    return f.isNull() ? QString() : f.asDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Turns the controls on again however the block is left, also when a field read or next() throws.
struct Restore {
    Table& t;
    ~Restore() { t.enableControls(); }
};

} // namespace

bool PrintDocumentList(Table& documents) {
    cp::Prnproc& engine = cp::ListEngine();
    if (!engine.PrinterSetup())
        return false;
    foundation::ui().setBusy(true);
    // Declared before the job is begun, so a refused job clears the busy cursor too.
    struct Idle {
        ~Idle() { foundation::ui().setBusy(false); }
    } idle;
    if (!engine.BeginListJob(settings::ReadString(QStringLiteral("Firma_Navn")),
                             QStringLiteral("Dokumentliste")))
        return false;
    // Ends a document still open when an exception skips EndListJob. Being declared after `idle`,
    // it runs before the busy cursor is cleared.
    struct EndDocument {
        ~EndDocument() {
            if (cp::Canvas* c = cp::Printer(); c && c->busy())
                c->endDoc();
        }
    } guard;
    engine.PrintPageHeader();
    engine.UseArialFont(8);
    engine.SetTabStops(0, 15, 1);
    const QString heading = QStringLiteral("Dato\tInit.\tDokument");
    auto headingLine = [&] {
        engine.SetBold(true);
        engine.PrintLine(heading);
        engine.SetBold(false);
    };
    headingLine();
    {
        documents.disableControls();
        Restore restore{documents};
        database::FirstRecord(documents);
        int count = 0;
        // A table that is not active gives a list with only its heading.
        for (; documents.active() && !documents.eof(); documents.next()) {
            ++count;
            // Rows 3, 6, 9 and so on get the band; the count runs on across pages.
            engine.StripeRow = count % 3 == 0;
            const bool room = engine.PrintLine(date(documents) + QLatin1Char('\t') +
                                               text(documents, "INITIALER") + QLatin1Char('\t') +
                                               text(documents, "TEKST") + QStringLiteral("\t\t\t") +
                                               text(documents, "DOKUMENT"));
            engine.StripeRow = false;
            if (!room) {
                engine.NewListPage();
                engine.UseArialFont(8);
                headingLine();
            }
        }
    }
    engine.EndListJob();
    return true;
}

} // namespace orvika::core::documents
