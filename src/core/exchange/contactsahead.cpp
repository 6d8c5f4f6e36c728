/*
 * Hands an export the contacts of the company its walk stands on, taken from rows fetched a block
 * ahead. The constructor opens a read-only reader on the contact definition and unlinks the
 * contact table; current() counts the walk's rows, has load() fetch a new block when the count
 * leaves the old one, and looks the company's number up in m_rows. Where the link cannot be used,
 * m_reader stays null and current() reads the contact table itself. The count is kept apart from
 * the company table's position, so a skipped or repeated call puts the blocks out of step with the
 * walk.
 */
#include "contactsahead.h"

#include "storage/error.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace orvika::core::exchange {

namespace st = orvika::core::storage;

namespace {

// Returns -1 for an unknown field; the constructor then falls back to reading the contact table
// directly.
int indexOf(const st::TableDef& def, const QString& name) {
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool integral(st::FieldType t) {
    return t == st::FieldType::Integer || t == st::FieldType::Smallint ||
           t == st::FieldType::Word || t == st::FieldType::AutoInc;
}

// How a link value reads as a key: null stays apart from every number.
std::optional<qint64> keyOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

ContactsAhead::ContactsAhead(st::Table& companies, st::Table& contacts, int block)
    : m_companies(companies), m_contacts(contacts), m_block(std::max(1, block)) {
    // Returning early leaves m_reader and m_master null, which current() and the destructor both
    // take as a sign that nothing was unlinked.
    if (!contacts.active() || contacts.master() != &companies)
        return;
    const int masterIndex = indexOf(companies.definition(), contacts.masterField());
    const int detailIndex = indexOf(contacts.definition(), contacts.detailField());
    // The block query lists the company numbers, so it needs a whole-number link.
    if (masterIndex < 0 || detailIndex < 0 ||
        !integral(companies.definition().fields[std::size_t(masterIndex)].type) ||
        !integral(contacts.definition().fields[std::size_t(detailIndex)].type))
        return;
    // The reader is moved into m_reader only after open and setIndex have succeeded, and the
    // contact table is touched only after that, so a failure here leaves the link as it was.
    try {
        auto reader = std::make_unique<st::Table>(contacts.database(), contacts.definition());
        reader->setDatabaseName(contacts.databaseName());
        reader->setReadOnly(true);
        reader->open();
        reader->setIndex(contacts.indexName());
        m_reader = std::move(reader);
    } catch (const st::Error&) {
        return; // the contacts are read through the window's table, as it follows
    }
    m_masterIndex = masterIndex;
    m_detailIndex = detailIndex;
    m_master = &companies;
    m_masterField = contacts.masterField();
    m_detailField = contacts.detailField();
    // Taken before the link is cut. Members are destroyed after the destructor's body, so the
    // relinking there also runs while m_quiet is held.
    m_quiet.emplace(m_contacts);
    m_contacts.setMaster(nullptr, QString(), QString());
}

ContactsAhead::~ContactsAhead() {
    if (!m_master)
        return;
    // An exception leaving a destructor ends the program, so storage errors are caught here.
    try {
        m_contacts.setMaster(m_master, m_masterField, m_detailField);
    } catch (const st::Error&) {
        // The table stays unlinked rather than the export failing on its way out.
    }
}

void ContactsAhead::readInto(const QString& filterText) {
    QString text = filterText;
    if (m_contacts.filtered() && !m_contacts.filterText().trimmed().isEmpty())
        text = m_contacts.filterText() + QStringLiteral(" AND ") + text;
    m_reader->setFilterText(text);
    m_reader->setFiltered(true);
    constexpr int kChunk = 1024;
    // Reads pages until a short one: 2500 rows come as 1024, 1024 and 452. The rows are added to
    // m_rows, so a late lookup for one company keeps the rest of the block.
    for (int first = 0;; first += kChunk) {
        std::vector<st::RowValues> rows = m_reader->readRows(first, kChunk);
        for (st::RowValues& r : rows)
            if (const auto key = keyOf(r.values[std::size_t(m_detailIndex)]))
                m_rows[*key].push_back(std::move(r.values));
        if (int(rows.size()) < kChunk)
            break;
    }
}

void ContactsAhead::load(int firstRow) {
    m_rows.clear();
    m_asked.clear();
    const std::vector<st::RowValues> ahead = m_companies.readRows(firstRow, m_block);
    // Counts at least one row, so the row asked for lies inside the block even when nothing was
    // read.
    m_blockEnd = firstRow + std::max(1, int(ahead.size()));
    QStringList numbers;
    for (const st::RowValues& r : ahead)
        if (const auto key = keyOf(r.values[std::size_t(m_masterIndex)])) {
            numbers << QString::number(*key);
            // Noted also for companies that turn out to have no contacts, so current() can tell
            // them from companies the block never asked about.
            m_asked.insert(*key);
        }
    numbers.removeDuplicates();
    if (!numbers.isEmpty())
        readInto(m_detailField + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) +
                 QLatin1Char(')'));
}

// The returned reference holds only until the next call, which may clear m_here or m_rows.
const std::vector<ContactsAhead::Row>& ContactsAhead::current() {
    m_here.clear();
    if (!m_reader) {
        // Not linked to the walk: whatever the contact table shows now.
        if (m_contacts.active())
            for (int first = 0;; first += 256) {
                std::vector<st::RowValues> rows = m_contacts.readRows(first, 256);
                for (st::RowValues& r : rows)
                    m_here.push_back(std::move(r.values));
                if (rows.size() < 256)
                    break;
            }
        return m_here;
    }
    // Counted before the number is checked, so a company without one still uses up its row.
    const int row = m_next++;
    // With blocks of 256, row 0 loads rows 0 to 255 and row 256 loads the next block.
    if (row >= m_blockEnd || row < m_blockEnd - m_block)
        load(row);
    const auto key = keyOf(m_companies.rawValue(m_masterIndex));
    if (!key)
        return m_here; // a company without a number has no contacts
    auto it = m_rows.find(*key);
    if (it == m_rows.end() && !m_asked.contains(*key)) {
        // The rows read ahead did not hold this company (the table changed under the walk):
        // ask for its contacts alone.
        readInto(m_detailField + QStringLiteral(" IN (") + QString::number(*key) +
                 QLatin1Char(')'));
        // Remembered even if no contact was found, so the same company is not queried again within
        // this block.
        m_asked.insert(*key);
        it = m_rows.find(*key);
    }
    if (it != m_rows.end())
        return it.value();
    return m_here;
}

} // namespace orvika::core::exchange
