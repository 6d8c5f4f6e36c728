/*
 * Puts a table out on paper, as a web page, as XML or as SQL statements, and collects the facts
 * for an information window. Paper and web page share one choice of columns, VisibleFields, and
 * one way of showing values, DisplayText; the SQL and XML forms are left to their own modules. The
 * outputs that read rows move the table's current record. InstallTableOutputKeys ties printing,
 * the web page and the information window to keys until RemoveTableOutputKeys is called with the
 * ids it gave.
 */
#include "tableoutput.h"

#include "database/catalogue/displaytext.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "html.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "sqlgen.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/table.h"
#include "tablexml.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <cmath>

namespace orvika::core::exchange {

namespace cs = orvika::core::storage;
namespace cp = orvika::core::printing;
namespace cd = orvika::core::database;
using cd::ControlsOff;
using foundation::PadLeft;
using foundation::PadRight;

namespace {

// Gives positions in the definition, not the fields themselves, because the same number is used
// for the field's definition and for table.field(). Heading and rows both use this list, which
// keeps their columns in step.
std::vector<int> VisibleFields(cs::Table& t) {
    std::vector<int> out;
    const auto& fields = t.definition().fields;
    for (int i = 0; i < int(fields.size()); ++i)
        if (fields[size_t(i)].visible && !fields[size_t(i)].unused)
            out.push_back(i);
    return out;
}

// Whole numbers without the money mark are not counted here, so RecordLine sets them to the left
// like text.
bool IsNumber(const cs::FieldDef& f) {
    return f.type == cs::FieldType::Float || f.type == cs::FieldType::Currency || f.money;
}

} // namespace

QString ColumnHeaderLine(cs::Table& table) {
    QString line;
    for (int i : VisibleFields(table)) {
        const cs::FieldDef& f = table.definition().fields[size_t(i)];
        // The space after each column is outside its width: a label that fits in a width of 10
        // takes 11 places. RecordLine has to use the same widths and space.
        line += PadRight(f.displayLabel(), f.effectiveDisplayWidth()) + QLatin1Char(' ');
    }
    return line;
}

QString RecordLine(cs::Table& table) {
    QString line;
    for (int i : VisibleFields(table)) {
        const cs::FieldDef& f = table.definition().fields[size_t(i)];
        const QString text = cd::DisplayText(f, table.field(i).value());
        const int w = f.effectiveDisplayWidth();
        line += (IsNumber(f) ? PadLeft(text, w) : PadRight(text, w)) + QLatin1Char(' ');
    }
    return line;
}

// The table is tested first, so the printer setup is not called for one that is not open. If the
// job cannot begin, nothing has been printed and there is no job to end.
bool PrintTable(cs::Table& table, const QString& title) {
    cp::Prnproc& e = cp::ListEngine();
    if (!table.active() || !e.PrinterSetup())
        return false;
    if (!e.BeginListJob(settings::ReadString(QStringLiteral("Firma_Navn")), title))
        return false;
    e.PrintPageHeader();
    const QString heading = ColumnHeaderLine(table);
    e.PrintHeadingLine(heading);
    {
        ControlsOff off(table);
        // When PrintLine returns false, a new page starts with the heading repeated. The loop then
        // goes on with the next record; the line is not sent again.
        for (table.first(); !table.eof(); table.next())
            if (!e.PrintLine(RecordLine(table))) {
                e.NewListPage();
                e.PrintHeadingLine(heading);
            }
    }
    e.EndListJob();
    return true;
}

QString TableToHtml(cs::Table& table, const QString& title) {
    // A program started from the desktop has the home folder or "/" as its current folder;
    // the page goes to the working folder for web pages instead.
    const QString folder = environment::brattolipath(QStringLiteral("export\\html"));
    QDir().mkpath(folder);
    // The name is joined straight on, so the folder path has to end with a separator. An earlier
    // page for the same table is overwritten.
    const QString file = folder + table.tableName() + QStringLiteral(".htm");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        foundation::ui().messageBox(QStringLiteral("FEIL"),
                                    QStringLiteral("Kan ikke opprette filen %1").arg(file));
        return QString();
    }
    const std::vector<int> fields = VisibleFields(table);
    int total = 0;
    for (int i : fields)
        total += table.definition().fields[size_t(i)].effectiveDisplayWidth();
    // From here ok is tested before each write, so the first failure stops the rest and is
    // reported once at the end.
    bool ok = WriteHtmlLine(out, HtmlPageHead(table.tableName())) &&
              WriteHtmlLine(out, HtmlHeading(title)) && WriteHtmlLine(out, HtmlTableStart(true)) &&
              WriteHtmlLine(out, HtmlRowStart());
    // Each column gets its share of the total width in whole percent: widths 10, 20 and 30 give
    // 17, 33 and 50. Rounding can miss 100, as three equal columns give 33 each.
    for (int i : fields) {
        const cs::FieldDef& f = table.definition().fields[size_t(i)];
        // A table with no visible field has no widths to share out.
        const int percent =
            total > 0 ? int(std::lround(100.0 * f.effectiveDisplayWidth() / total)) : 0;
        ok = ok && WriteHtmlLine(out, HtmlHeaderCell(f.displayLabel(), percent));
    }
    ok = ok && WriteHtmlLine(out, HtmlRowEnd());
    // A table that is not open still gives a page, with headings and no rows.
    if (ok && table.active()) {
        ControlsOff off(table);
        for (table.first(); ok && !table.eof(); table.next()) {
            ok = WriteHtmlLine(out, HtmlRowStart());
            for (int i : fields)
                ok = ok && WriteHtmlLine(
                               out, HtmlCell(cd::DisplayText(table.definition().fields[size_t(i)],
                                                             table.field(i).value())));
            ok = ok && WriteHtmlLine(out, HtmlRowEnd());
        }
    }
    ok = ok && WriteHtmlLine(out, HtmlTableEnd()) && WriteHtmlLine(out, HtmlPageEnd());
    // Closing writes out what is still buffered, so a full disk may show only now; that is why the
    // error is read after the close. A page that failed is not opened, but what was written stays
    // on disk.
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        foundation::ui().messageBox(QStringLiteral("FEIL"),
                                    QStringLiteral("Kan ikke skrive filen %1").arg(file));
        return QString();
    }
    foundation::ui().openUrl(QUrl::fromLocalFile(file));
    return file;
}

bool TableToXml(cs::Table& table, const QString& fileName) {
    return TableToXmlFile(table, fileName);
}

// A dialect other than PostgreSQL is shown as SQLite. The record count is asked for only when the
// table is open; otherwise the text is "0".
TableInfo ReadTableInfo(cs::Table& table) {
    TableInfo i;
    i.fileName = table.tableName();
    i.fileType = table.database().dialect() == cs::Dialect::PostgreSQL
                     ? QStringLiteral("PostgreSQL")
                     : QStringLiteral("SQLite");
    i.mode = (table.readOnly() ? QStringLiteral("Skrivebeskyttet") : QStringLiteral("Les/Skriv")) +
             QStringLiteral(", ") +
             (table.exclusive() ? QStringLiteral("Eksklusiv") : QStringLiteral("Delt"));
    i.database = table.databaseName();
    i.recordCount = table.active() ? QString::number(table.recordCount()) : QStringLiteral("0");
    i.session = QStringLiteral("Standard");
    i.filterStatus = table.filtered() ? QStringLiteral("PÅ") : QStringLiteral("AV");
    i.filter = table.filterText();
    return i;
}

QStringList TableCreateStatements(cs::Table& table) {
    QStringList lines;
    SqlCreateStatements(lines, table, table.tableName());
    return lines;
}

QStringList TableInsertStatements(cs::Table& table) {
    QStringList lines;
    SqlInsertStatements(lines, table, table.tableName());
    return lines;
}

// The caller has to keep the returned ids, as they are what removes the keys again. The handler
// keeps its own copy of showInfo, so whatever that refers to must live until then. With an empty
// showInfo the key is still registered and does nothing.
QList<int> InstallTableOutputKeys(std::function<void(cs::Table&)> showInfo) {
    QList<int> ids;
    ids << cd::AddTableKey(Qt::Key_P, Qt::ControlModifier, [](cs::Table& t) {
        PrintTable(t, t.tableName());
        return true;
    });
    ids << cd::AddTableKey(Qt::Key_F8, Qt::ControlModifier, [](cs::Table& t) {
        TableToHtml(t, t.tableName());
        return false;
    });
    ids << cd::AddTableKey(Qt::Key_F1, Qt::ShiftModifier, [showInfo](cs::Table& t) {
        if (showInfo)
            showInfo(t);
        return true;
    });
    return ids;
}

void RemoveTableOutputKeys(const QList<int>& ids) {
    for (int id : ids)
        cd::RemoveTableKeyExtension(id);
}

} // namespace orvika::core::exchange
