#pragma once
// Output of any table a window shows, from its visible fields with their display labels and
// widths: a printed list, a web page, an XML document, and the facts of the information
// window with the table as SQL statements. Three keys of the table views start them.

#include <QString>
#include <QStringList>
#include <functional>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::exchange {

// Each visible field's label padded to its display width, and a blank.
QString ColumnHeaderLine(storage::Table& table);
// The current record's visible fields, numbers padded on the left, others on the right.
QString RecordLine(storage::Table& table);
// The list through the list engine; false when nothing was printed.
bool PrintTable(storage::Table& table, const QString& title);
// The page "<table name>.htm" in the "export\html" working folder, opened in the viewer;
// the file written, or empty when it could not be.
QString TableToHtml(storage::Table& table, const QString& title);
bool TableToXml(storage::Table& table, const QString& fileName);

// What the information window shows.
struct TableInfo {
    QString fileName;     // "Filnavn:"
    QString fileType;     // "Fil-type:": the storage the table lives in
    QString mode;         // "modus:"
    QString database;     // "database:"
    QString recordCount;  // "Antall poster:"
    QString session;      // "sesjon:"
    QString filterStatus; // "Filterstatus:"
    QString filter;       // "Filter:"
};
TableInfo ReadTableInfo(storage::Table& table);
QStringList TableCreateStatements(storage::Table& table);
QStringList TableInsertStatements(storage::Table& table);

// Ctrl+P (print, handled), Ctrl+F8 (web page, not handled: the window also sees the key) and
// Shift+F1 (the information window, handled) in every table view. `showInfo` opens the
// window; the ids remove the keys again.
QList<int> InstallTableOutputKeys(std::function<void(storage::Table&)> showInfo);
void RemoveTableOutputKeys(const QList<int>& ids);

} // namespace orvika::core::exchange
