#pragma once
// The contact persons of the companies an export walks, read a block of companies ahead.
//
// The window's contact table follows every move of the company table, which costs one query
// per company. For the length of an export the contact table is let go of its company, and
// the contacts of the next companies are read by one query per block through a table of our
// own; when the export ends the contact table follows the company table again. Without a
// company link the contact table is read as it stands, once per company.

#include "database/tableops/controlsoff.h"
#include "storage/table.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace orvika::core::exchange {

class ContactsAhead {
public:
    using Row = std::vector<QVariant>; // the values of one contact, by field index

    ContactsAhead(storage::Table& companies, storage::Table& contacts, int block = 256);
    ~ContactsAhead();
    ContactsAhead(const ContactsAhead&) = delete;
    ContactsAhead& operator=(const ContactsAhead&) = delete;

    // The contacts of the company the walk stands on, in the contact table's order. Call it
    // once for every company of the walk, in the walk's order, starting at its first record.
    const std::vector<Row>& current();

private:
    void load(int firstRow);
    void readInto(const QString& filterText);

    storage::Table& m_companies;
    storage::Table& m_contacts;
    storage::Table* m_master = nullptr;
    QString m_masterField, m_detailField;
    std::unique_ptr<storage::Table> m_reader;
    std::optional<database::ControlsOff> m_quiet; // the contact table while it is let go
    int m_block;
    int m_masterIndex = -1; // of m_masterField in the company table
    int m_detailIndex = -1; // of m_detailField in the contact table
    int m_next = 0;         // row of the walk the next call stands on
    int m_blockEnd = 0;
    QHash<qint64, std::vector<Row>> m_rows; // contacts of the block, by company number
    QSet<qint64> m_asked;                   // the company numbers the block asked for
    std::vector<Row> m_here;
};

} // namespace orvika::core::exchange
