/*
 * Copies one alias's tables between two databases, embedded or server, and proves the copy before
 * it is kept. Rows are read into a common text form, so that the same value from either backend
 * gives the same bytes; each row goes to the writer and into a running hash in the same pass. The
 * target is then read back through the same reader and hashed the same way, and a difference in
 * rows or sum throws. The source is read inside one read transaction and the target written inside
 * one work transaction, so a failure, a cancel or a mismatch undoes the whole copy. On a server
 * the COPY of a table must be ended before another statement can use that connection, and this
 * fixes the order of steps within each table.
 */
#include "tablecopy.h"

#include "database.h"
#include "error.h"
#include "postgresbackend.h"
#include "sqlitebackend.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <sqlite3.h>

namespace orvika::core::storage {

namespace {

struct Column {
    QString name;
    FieldType type;
};

// What is read and written of one table, and the order its rows are compared in.
struct Layout {
    QString table;
    std::vector<Column> columns;
    QString orderBy; // empty: the rows are compared as a set (sorted after reading)
    // Decides two things later: whether the rows are hashed in order, and whether the key sequence
    // of a server table is set after the copy. Both need `_rowid`, which the holds lack.
    bool catalogue = true;
};

Layout layoutOf(const TableDef& def) {
    Layout l;
    l.table = def.tableName;
    // The row key and version are copied as data, so a row keeps its identity on the target.
    // Calculated fields are left out below: they are filled when a record is read and have no
    // stored value to copy.
    l.columns.push_back({QStringLiteral("_rowid"), FieldType::Integer});
    l.columns.push_back({QStringLiteral("_version"), FieldType::Integer});
    for (const FieldDef& f : def.fields)
        if (!f.calculated)
            l.columns.push_back({f.name, f.type});
    // The key gives both backends the same order whatever their collation, which the ordered hash
    // depends on.
    l.orderBy = QStringLiteral("\"_rowid\"");
    return l;
}

// The number holds: no row key, and their text order differs between the backends' default
// collations, so they are compared as a set.
Layout holdLayout() {
    Layout l;
    l.table = Database::holdTableName();
    l.columns = {{QStringLiteral("serie"), FieldType::String},
                 {QStringLiteral("nr"), FieldType::Integer},
                 {QStringLiteral("eier"), FieldType::String},
                 {QStringLiteral("tid"), FieldType::Integer}};
    // Together with the empty `orderBy`: the rows may arrive in different orders from the two
    // sides, and no `_rowid` sequence exists to move on.
    l.catalogue = false;
    return l;
}

// A value in its normal form: the text both sides are compared by, and (escaped) what COPY
// reads. Booleans are "t"/"f", numbers in their shortest exact form, dates ISO.
struct Value {
    // When set, `text` carries no meaning. Null and an empty text stay different values: they hash
    // differently and are written differently.
    bool null = true;
    QByteArray text;
};
using Row = std::vector<Value>;

Value value(QByteArray text) {
    return Value{false, std::move(text)};
}

// The shortest text that reads back as the same double: equal doubles give equal text.
void setDouble(QByteArray& out, double d) {
    // The longest shortest form of a double, such as -2.2250738585072014e-308, is 24 characters,
    // so the conversion cannot run out of room. The form is not always the one a person would
    // write: 100000 becomes "1e+05", but it does so for both sides.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.resize(0);
    out.append(buf, r.ptr - buf);
}
void setInteger(QByteArray& out, qint64 v) {
    // Room for the 20 characters of the lowest 64-bit value, -9223372036854775808.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.resize(0);
    out.append(buf, r.ptr - buf);
}
QByteArray normalDouble(double d) {
    QByteArray out;
    setDouble(out, d);
    return out;
}

QByteArray normalTime(const QTime& t) {
    // Milliseconds are written only when there are some, so "08:30:00" and "08:30:00.000" both
    // become "08:30:00" and compare equal.
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
        .toLatin1();
}

// Moments without a time zone: the date and the time taken apart, so no daylight-saving
// gap can move one.
QByteArray normalDateTime(QByteArrayView raw) {
    const QByteArray s = raw.toByteArray();
    // The first ten characters are the date and the eleventh a separator, a space or a "T"; the
    // time starts after it. "2024-03-31T02:30:00" becomes "2024-03-31 02:30:00", and a bare date
    // is taken as midnight.
    const QDate d = QDate::fromString(QString::fromLatin1(s.left(10)), Qt::ISODate);
    const QByteArray timePart = s.size() > 11 ? s.mid(11) : QByteArray("00:00:00");
    const QTime t = QTime::fromString(QString::fromLatin1(timePart), Qt::ISODateWithMs);
    // Text that cannot be parsed is passed on as it stands, so that the comparison still sees it
    // instead of an invalid date's empty text.
    if (!d.isValid() || !t.isValid())
        return s;
    return d.toString(Qt::ISODate).toLatin1() + ' ' + normalTime(t);
}

// From the text a backend gave for a column of type `t`.
Value fromText(FieldType t, QByteArrayView raw) {
    // The result is never null: a caller sorts out NULL before it comes here.
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return value(raw.toByteArray());
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc: {
        qint64 v = 0;
        std::from_chars(raw.data(), raw.data() + raw.size(), v);
        return value(QByteArray::number(v));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        // The whole text must be consumed to count as a number. "12.50" gives "12.5", while a text
        // with something left over after the number is kept unchanged.
        double d = 0;
        const auto r = std::from_chars(raw.data(), raw.data() + raw.size(), d);
        const bool ok = r.ec == std::errc() && r.ptr == raw.data() + raw.size();
        return value(ok ? normalDouble(d) : raw.toByteArray());
    }
    case FieldType::Boolean:
        return value((raw == "t" || raw == "1" || raw == "true") ? QByteArray("t")
                                                                 : QByteArray("f"));
    case FieldType::Date: {
        // Only the first ten characters count, so a stored "2024-05-01 00:00:00" gives
        // "2024-05-01". The length is capped because `first` must not reach past the end of a
        // shorter text.
        const QDate d = QDate::fromString(
            QString::fromLatin1(raw.first(std::min<qsizetype>(10, raw.size()))), Qt::ISODate);
        return value(d.isValid() ? d.toString(Qt::ISODate).toLatin1() : raw.toByteArray());
    }
    case FieldType::Time: {
        const QTime tm = QTime::fromString(QString::fromLatin1(raw), Qt::ISODateWithMs);
        return value(tm.isValid() ? normalTime(tm) : raw.toByteArray());
    }
    case FieldType::DateTime:
        return value(normalDateTime(raw));
    case FieldType::Graphic:
    case FieldType::Blob:
        // bytea's text form "\x4142…"
        if (raw.startsWith("\\x"))
            return value(QByteArray::fromHex(raw.sliced(2).toByteArray()));
        return value(raw.toByteArray());
    }
    return value(raw.toByteArray());
}

// The text a backend gave, in `v`, put into its normal form in place (the common types
// without a copy).
void normaliseInPlace(Value& v, FieldType t) {
    // Expects a value already unescaped and known not to be null. The number is parsed out before
    // the same buffer is overwritten, so a row that is reused from line to line seldom needs new
    // memory. The result must agree with `fromText` and `fromSqlite`, or equal rows would get
    // different sums.
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return;
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc: {
        qint64 n = 0;
        std::from_chars(v.text.constData(), v.text.constData() + v.text.size(), n);
        setInteger(v.text, n);
        return;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        const char* end = v.text.constData() + v.text.size();
        const auto r = std::from_chars(v.text.constData(), end, d);
        if (r.ec == std::errc() && r.ptr == end)
            setDouble(v.text, d);
        return;
    }
    case FieldType::Boolean: {
        const bool on = v.text == "t" || v.text == "1" || v.text == "true";
        v.text.resize(0);
        v.text.append(on ? 't' : 'f');
        return;
    }
    default:
        // The less common types go the long way round; the argument holds on to the old bytes
        // while `v` gets its new value.
        v = fromText(t, QByteArray(v.text));
    }
}

// One column of an SQLite row in its normal form, straight from the library's buffers.
void fromSqlite(sqlite3_stmt* st, int c, FieldType t, Value& v) {
    // Asked before the value is fetched: SQLite defines the column's type only until a conversion
    // has taken place, and the numeric getters would turn NULL into 0.
    const int kind = sqlite3_column_type(st, c);
    if (kind == SQLITE_NULL) {
        v.null = true;
        v.text.resize(0);
        return;
    }
    v.null = false;
    switch (t) {
    case FieldType::Integer:
    // SQLite lets a column hold values of another storage type, so the getter is chosen by the
    // field's type and the library converts.
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        setInteger(v.text, sqlite3_column_int64(st, c));
        return;
    case FieldType::Float:
    case FieldType::Currency:
        setDouble(v.text, sqlite3_column_double(st, c));
        return;
    case FieldType::Boolean:
        v.text.resize(0);
        v.text.append(sqlite3_column_int64(st, c) != 0 ? 't' : 'f');
        return;
    case FieldType::Graphic:
    case FieldType::Blob: {
        // An empty blob comes back as a null pointer with size 0; nothing is appended and the
        // value stays an empty one, not NULL.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        v.text.resize(0);
        v.text.append(p, sqlite3_column_bytes(st, c));
        return;
    }
    case FieldType::String:
    case FieldType::Memo: {
        // The text is fetched before its size, since `sqlite3_column_bytes` then counts the bytes
        // of that UTF-8 form. The pointer lasts only until the next step, so the bytes are copied.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        v.text.resize(0);
        v.text.append(p, sqlite3_column_bytes(st, c));
        return;
    }
    default: {
        // Dates, times and moments take the same path as a server's text, which gives both sides
        // one spelling.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        v = fromText(t, QByteArrayView(p, sqlite3_column_bytes(st, c)));
    }
    }
}

// COPY's text format: one line per row, tab between columns, \N for NULL.
void appendCopyField(QByteArray& out, const Value& v, FieldType t) {
    // A text that really consists of \N cannot be mistaken for this marker, because its backslash
    // is doubled by the escaping below.
    if (v.null) {
        out += "\\N";
        return;
    }
    if (t == FieldType::Graphic || t == FieldType::Blob) {
        // Two backslashes reach the line: COPY takes one away as an escape, and the column then
        // reads \x and hex digits. The bytes "AB" are sent as \\x4142.
        out += "\\\\x";
        out += v.text.toHex();
        return;
    }
    // Runs of plain bytes in one append; only the four COPY escapes are written one by one.
    const char* p = v.text.constData();
    // `run` marks the first byte not yet written. For a, tab, b the loop writes "a", then a
    // backslash and "t", and the closing append writes "b".
    const char* const end = p + v.text.size();
    const char* run = p;
    for (; p != end; ++p) {
        const char c = *p;
        if (c != '\\' && c != '\n' && c != '\r' && c != '\t')
            continue;
        out.append(run, p - run);
        const char e[2] = {'\\', c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : '\\'};
        out.append(e, 2);
        run = p + 1;
    }
    out.append(run, end - run);
}

// One field of a COPY TO line, unescaped into `out`.
void unescapeCopyField(QByteArrayView f, QByteArray& out) {
    out.resize(0);
    // Most fields hold no escape and are copied whole.
    if (!f.contains('\\')) {
        out.append(f.data(), f.size());
        return;
    }
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // A backslash with nothing after it is kept as an ordinary character.
        if (c != '\\' || i + 1 >= f.size()) {
            out += c;
            continue;
        }
        const char n = f[++i];
        switch (n) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            // One to three octal digits name a byte: \101 is 1*64 + 0*8 + 1 = 65, the letter A.
            // The look-ahead stops at the first character that is no octal digit, which is then
            // read as usual.
            if (n >= '0' && n <= '7') {
                int v = n - '0';
                for (int k = 0; k < 2 && i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '7';
                     ++k)
                    v = v * 8 + (f[++i] - '0');
                out += char(v);
            } else {
                // Another escaped character stands for itself; this is how a doubled backslash
                // becomes one.
                out += n;
            }
        }
    }
}

QString pgMessage(PGconn* c) {
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

PGconn* pgHandle(Backend& b) {
    // Throws for a backend of another kind as well as for a lost connection, so callers can use
    // the handle without checking it.
    auto* pg = dynamic_cast<PostgresBackend*>(&b);
    PGconn* c = pg ? pg->handle() : nullptr;
    if (!c || PQstatus(c) != CONNECTION_OK)
        throw Error(code::ServerNotFound, Reason::ConnectionLost,
                    QStringLiteral("Finner ikke server"));
    return c;
}

// Ends a COPY's command: its final result must be a success.
void finishCopy(PGconn* c, const QString& what) {
    QString error;
    // Results must be fetched until there are none left, or libpq refuses the next command on the
    // connection. The first error is therefore remembered and thrown after the loop.
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (!error.isEmpty())
        throw Error(code::General, QStringLiteral("Kopieringen til serveren feilet"),
                    what + QStringLiteral(": ") + error);
}

QString selectSql(Backend& b, const QString& alias, const Layout& l) {
    QStringList names;
    // The columns are named in the layout's order, so result column i belongs to `l.columns[i]`.
    // The readers rely on this position and never look a column up by name.
    for (const Column& c : l.columns)
        names << quoteIdent(c.name);
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(names.join(QStringLiteral(", ")), b.tableRef(alias, l.table));
    if (!l.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + l.orderBy;
    return sql;
}

// Every row of the table, in the layout's order.
void readRows(Backend& b, const QString& alias, const Layout& l,
              const std::function<void(const Row&)>& each) {
    const QString sql = selectSql(b, alias, l);
    // One row is filled again and again; `each` gets a reference that holds good only during the
    // call and must copy what it wants to keep.
    Row row(l.columns.size());
    if (auto* lite = dynamic_cast<SqliteBackend*>(&b)) {
        // The library's own buffers, without the table layer's text conversions.
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(lite->handle(), utf8.constData(), int(utf8.size()), &st, nullptr) !=
            SQLITE_OK)
            throw Error(code::General, QStringLiteral("Kan ikke lese tabellen"),
                        l.table + QStringLiteral(": ") +
                            QString::fromUtf8(sqlite3_errmsg(lite->handle())));
        // Finalizes the statement also when `each` throws; left open, it could stand in the way of
        // ending the transaction.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (size_t i = 0; i < l.columns.size(); ++i)
                fromSqlite(st, int(i), l.columns[i].type, row[i]);
            each(row);
        }
        // Stopping for another reason than the end of the rows is an error, so a table read
        // halfway is not taken for a shorter one.
        if (rc != SQLITE_DONE)
            throw Error(code::General, QStringLiteral("Kan ikke lese tabellen"),
                        l.table + QStringLiteral(": ") +
                            QString::fromUtf8(sqlite3_errmsg(lite->handle())));
        return;
    }
    // A server streams the rows with COPY instead of holding the whole result.
    PGconn* c = pgHandle(b);
    const QByteArray copy =
        (QStringLiteral("COPY (") + sql + QStringLiteral(") TO STDOUT")).toUtf8();
    PGresult* r = PQexec(c, copy.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_OUT;
    // The message belongs to the result and has to be copied before `PQclear` frees it.
    const QString startError = started ? QString() : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (!started)
        throw Error(code::General, QStringLiteral("Kan ikke lese tabellen på serveren"),
                    l.table + QStringLiteral(": ") + startError.trimmed());
    char* line = nullptr;
    int n = 0;
    std::exception_ptr failed;
    // Waits for a line at a time: a positive number is its length, -1 the end of the rows and -2
    // an error.
    while ((n = PQgetCopyData(c, &line, 0)) > 0) {
        // After a failure the remaining lines are still fetched and freed, but not handed on. A
        // cancel thrown from `each` thus takes effect only when the server has sent the rest of
        // the table.
        if (!failed) {
            try {
                QByteArrayView v(line, n);
                if (v.endsWith('\n'))
                    v.chop(1);
                size_t col = 0;
                qsizetype start = 0;
                // Runs one step past the last character so that the end of the line closes the
                // last field too. In 7, tab, \N the tab at 1 closes "7" and the end at 4 closes
                // \N. A tab inside a value arrives escaped, so a bare one is always a separator.
                for (qsizetype i = 0; i <= v.size() && col < row.size(); ++i) {
                    if (i < v.size() && v[i] != '\t')
                        continue;
                    const QByteArrayView f = v.sliced(start, i - start);
                    Value& value = row[col];
                    // Tested on the raw field: once unescaped, a text of \N would look the same as
                    // the marker.
                    if (f == "\\N") {
                        value.null = true;
                        value.text.resize(0);
                    } else {
                        value.null = false;
                        unescapeCopyField(f, value.text);
                        normaliseInPlace(value, l.columns[col].type);
                    }
                    ++col;
                    start = i + 1;
                }
                each(row);
            } catch (...) {
                failed = std::current_exception(); // read to the end so the session stays usable
            }
        }
        PQfreemem(line);
    }
    if (n == -2)
        throw Error(code::ServerNotFound, Reason::ConnectionLost,
                    QStringLiteral("Finner ikke server"), pgMessage(c));
    // The command is completed before the stored exception goes on, since the caller's next
    // statement on this connection is the rollback.
    finishCopy(c, l.table);
    if (failed)
        std::rethrow_exception(failed);
}

// SHA-256 through the system's crypto library, which uses the processor's SHA instructions
// where it has them.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1)
            throw Error(code::General, QStringLiteral("Kontrollsummen kan ikke lages"));
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    // The context is freed by the destructor, so two objects must not share it.
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qsizetype size) { EVP_DigestUpdate(m_ctx, data, size_t(size)); }
    // Closes the hash: to be called once, with nothing added afterwards.
    QByteArray result() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(m_ctx, out, &n);
        return QByteArray(reinterpret_cast<const char*>(out), int(n));
    }

private:
    EVP_MD_CTX* m_ctx;
};

// Hashes rows in their order (a catalogue table) or as a set (the holds). Each value is its
// length (or "null") and its bytes, so no two rows run together the same way.
class RowSum {
public:
    explicit RowSum(bool ordered) : m_ordered(ordered) { m_bytes.reserve(kPiece + 4096); }
    void add(const Row& row) {
        // As a set, the buffer holds one row at a time; in order, it gathers rows until a piece is
        // full.
        if (!m_ordered)
            m_bytes.resize(0);
        for (const Value& v : row) {
            // The text "AB" becomes 00 00 00 02 41 42, an empty text 00 00 00 00 and a null ff ff
            // ff ff. Without the lengths, the rows ("ab", "c") and ("a", "bc") would give the same
            // bytes.
            const quint32 len = v.null ? 0xffffffffu : quint32(v.text.size());
            const char l[4] = {char(len >> 24), char(len >> 16), char(len >> 8), char(len)};
            m_bytes.append(l, 4);
            if (!v.null)
                m_bytes.append(v.text);
        }
        ++m_rows;
        if (!m_ordered)
            m_set.push_back(m_bytes);
        else if (m_bytes.size() >= kPiece)
            flush();
    }
    qint64 rows() const { return m_rows; }
    QByteArray result() {
        if (m_ordered) {
            // The last piece is seldom full and is still waiting in the buffer.
            flush();
        } else {
            // Sorting the rows by their bytes makes the sum independent of the order they were
            // read in.
            std::sort(m_set.begin(), m_set.end());
            for (const QByteArray& b : m_set)
                m_hash.add(b.constData(), b.size());
        }
        return m_hash.result();
    }

private:
    // Only the size of the pieces handed to the hash; another value gives the same sum.
    static constexpr qsizetype kPiece = 1 << 16;
    void flush() {
        m_hash.add(m_bytes.constData(), m_bytes.size());
        m_bytes.resize(0);
    }
    bool m_ordered;
    qint64 m_rows = 0;
    Sha256 m_hash;
    QByteArray m_bytes;
    std::vector<QByteArray> m_set;
};

qint64 countRows(Backend& b, const QString& alias, const QString& table) {
    auto st = b.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + b.tableRef(alias, table));
    st->execute();
    const qint64 n = st->next() ? st->columnInt(0) : 0;
    st->reset();
    return n;
}

// Writes rows into one table of the target.
class RowWriter {
public:
    // On a server the constructor starts the COPY, and the connection takes no other statement
    // until `finish` or the destructor has ended it. Elsewhere it prepares one INSERT that `add`
    // runs for each row.
    RowWriter(Backend& b, const QString& alias, const Layout& l) : m_b(b), m_layout(l) {
        QStringList names, marks;
        for (size_t i = 0; i < l.columns.size(); ++i) {
            names << quoteIdent(l.columns[i].name);
            marks << b.placeholder(int(i) + 1);
        }
        const QString ref = b.tableRef(alias, l.table);
        if (b.dialect() == Dialect::PostgreSQL) {
            m_pg = pgHandle(b);
            const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                       .arg(ref, names.join(QStringLiteral(", ")))
                                       .toUtf8();
            PGresult* r = PQexec(m_pg, sql.constData());
            const bool started = PQresultStatus(r) == PGRES_COPY_IN;
            const QString e = started ? QString() : QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            if (!started)
                throw Error(code::General, QStringLiteral("Kopieringen til serveren feilet"),
                            l.table + QStringLiteral(": ") + e.trimmed());
            m_buffer.reserve(kFlushBytes + 65536);
        } else {
            m_insert = b.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(ref, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        }
    }
    ~RowWriter() {
        if (m_pg && !m_done) {
            // Left by an exception: the server drops what it had of this COPY.
            PQputCopyEnd(m_pg, "avbrutt");
            // Emptying the results leaves the connection free for the rollback that follows.
            while (PGresult* r = PQgetResult(m_pg))
                PQclear(r);
        }
    }

    // The row must have its values in the layout's column order. On a server it may only be
    // buffered on return, so an error in it can surface at a later row or in `finish`.
    void add(const Row& row) {
        if (m_pg) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (i)
                    m_buffer += '\t';
                appendCopyField(m_buffer, row[i], m_layout.columns[i].type);
            }
            m_buffer += '\n';
            if (m_buffer.size() >= kFlushBytes)
                flush();
            return;
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const Value& v = row[i];
            const int p = int(i) + 1;
            if (v.null) {
                m_insert->bindNull(p);
                continue;
            }
            switch (m_layout.columns[i].type) {
            case FieldType::Integer:
            case FieldType::Smallint:
            case FieldType::Word:
            case FieldType::AutoInc:
                m_insert->bindInt(p, v.text.toLongLong());
                break;
            case FieldType::Float:
            case FieldType::Currency:
                // The normal form reads back as the same double, so passing through text loses
                // nothing.
                m_insert->bindDouble(p, v.text.toDouble());
                break;
            case FieldType::Boolean:
                m_insert->bindBool(p, v.text == "t");
                break;
            case FieldType::Graphic:
            case FieldType::Blob:
                m_insert->bindBlob(p, v.text);
                break;
            default:
                // Strings and memos, and also dates, times and moments, which are stored in their
                // normal text form.
                m_insert->bindText(p, QString::fromUtf8(v.text));
            }
        }
        m_insert->execute();
        m_insert->reset();
    }

    // Must follow the last `add`; without it the destructor abandons the COPY. With INSERT each
    // row has already been executed.
    void finish() {
        if (!m_pg)
            return;
        flush();
        // Set after the flush and before the end is sent: if the flush throws, the destructor
        // still has a COPY to break off, and from here on it must not end it a second time.
        m_done = true;
        if (PQputCopyEnd(m_pg, nullptr) != 1)
            throw Error(code::ServerNotFound, Reason::ConnectionLost,
                        QStringLiteral("Finner ikke server"), pgMessage(m_pg));
        finishCopy(m_pg, m_layout.table);
    }

private:
    static constexpr qsizetype kFlushBytes = 1 << 20;
    void flush() {
        if (m_buffer.isEmpty())
            return;
        if (PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) != 1)
            throw Error(code::ServerNotFound, Reason::ConnectionLost,
                        QStringLiteral("Finner ikke server"), pgMessage(m_pg));
        m_buffer.clear();
    }

    Backend& m_b;
    // A reference: the layout has to outlive the writer.
    const Layout& m_layout;
    // Null when rows are written by INSERT; `add`, `finish` and the destructor choose their way by
    // it.
    PGconn* m_pg = nullptr;
    bool m_done = false;
    QByteArray m_buffer;
    std::unique_ptr<Statement> m_insert;
};

// The layouts of what the alias has at `b`: the catalogue's tables that exist, and the holds
// when they exist.
std::vector<Layout> presentLayouts(Backend& b, const QString& alias,
                                   const std::vector<TableDef>& tables) {
    std::vector<Layout> out;
    for (const TableDef& def : tables)
        if (b.tableExists(alias, def.tableName))
            out.push_back(layoutOf(def));
    if (b.tableExists(alias, Database::holdTableName()))
        out.push_back(holdLayout());
    return out;
}

// A read transaction: one snapshot of every table, and no statement time-out for the long
// reads.
void beginRead(Backend& b) {
    // The time-out is lifted with SET LOCAL, so it falls back to the session's own when the
    // transaction ends. SQLite's plain BEGIN takes its snapshot at the first read.
    if (b.dialect() == Dialect::PostgreSQL) {
        b.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        b.exec(QStringLiteral("SET LOCAL statement_timeout = 0"));
    } else {
        b.exec(QStringLiteral("BEGIN"));
    }
}

} // namespace

qint64 rowsInAliasTables(Database& db, const QString& alias, const std::vector<TableDef>& tables) {
    Backend& b = raw::backend(db);
    // An unknown alias counts as empty. The holds are counted along with the tables, so a leftover
    // hold alone makes the number positive.
    if (!db.aliasExists(alias))
        return 0;
    qint64 n = 0;
    for (const Layout& l : presentLayouts(b, alias, tables))
        n += countRows(b, alias, l.table);
    return n;
}

TableCopyCheck checksumTable(Database& db, const QString& alias, const TableDef& def) {
    Backend& b = raw::backend(db);
    const Layout l = layoutOf(def);
    RowSum sum(true);
    readRows(b, alias, l, [&](const Row& r) { sum.add(r); });
    TableCopyCheck c;
    c.table = def.tableName;
    // With one table there is one set of figures; both halves get it, so the result has the same
    // shape as that of a copy.
    c.sourceRows = c.targetRows = sum.rows();
    c.sourceSum = c.targetSum = sum.result();
    return c;
}

std::vector<TableCopyCheck> copyAliasTables(Database& source, Database& target,
                                            const QString& alias,
                                            const std::vector<TableDef>& tables,
                                            const TableCopyOptions& options) {
    Backend& from = raw::backend(source);
    Backend& to = raw::backend(target);
    // The checks from here to the first transaction change no rows, so a refusal leaves the data
    // on both sides as it was.
    if (!source.aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    if (!target.aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke på målet"),
                    alias + QStringLiteral(": kjør orvika-cli server init først"));
    // Tables the source does not have are left out without an error; those it has must all exist
    // on the target, as tested below.
    const std::vector<Layout> layouts = presentLayouts(from, alias, tables);
    // Embedded files make the holds on first use; a server has them from its set-up.
    if (target.dialect() == Dialect::SQLite && from.tableExists(alias, Database::holdTableName()))
        target.requireHoldTable(alias);
    for (const Layout& l : layouts)
        if (!to.tableExists(alias, l.table))
            throw Error(code::TableCannotOpen, QStringLiteral("Tabellen finnes ikke på målet"),
                        l.table + QStringLiteral(" (Alias:") + alias +
                            QStringLiteral("): kjør orvika-cli server init først"));
    // Read from the target itself, so it can hold tables the source lacks. With `replace` these
    // are emptied too and stay empty, leaving the target with the source's rows and nothing else.
    const std::vector<Layout> targetLayouts = presentLayouts(to, alias, tables);
    if (!options.replace) {
        const qint64 held = rowsInAliasTables(target, alias, tables);
        if (held > 0)
            throw Error(
                code::General, QStringLiteral("Databasen på målet har allerede data"),
                QStringLiteral("%1 rader i %2; --replace erstatter dem").arg(held).arg(alias));
    }
    // Both sides' table names resolved before any transaction (an embedded alias' file is
    // attached on first use, which cannot happen inside one).
    for (const Layout& l : targetLayouts)
        to.tableRef(alias, l.table);
    for (const Layout& l : layouts)
        from.tableRef(alias, l.table);

    // A callback stops the work by returning false. That becomes an exception, so a cancel takes
    // the same way out through the rollbacks as an error; an unset callback means go on.
    auto tell = [](const auto& f, const QString& table, qint64 done, qint64 total) {
        if (f && !f(table, done, total))
            throw Error(code::General, QStringLiteral("Flyttingen ble avbrutt"), table);
    };
    auto go = [&](const QString& table, qint64 done, qint64 total) {
        tell(options.progress, table, done, total);
    };

    std::vector<TableCopyCheck> checks;
    // Outside the `try`, as there is nothing to roll back if it fails. The target's `beginWork`
    // likewise stands before the inner `try`, so only the source is rolled back when that one
    // fails.
    beginRead(from);
    try {
        target.beginWork();
        try {
            if (to.dialect() == Dialect::PostgreSQL)
                to.exec(QStringLiteral("SET LOCAL statement_timeout = 0"));
            if (options.replace)
                for (const Layout& l : targetLayouts)
                    to.exec(QStringLiteral("DELETE FROM ") + to.tableRef(alias, l.table));
            for (const Layout& l : layouts) {
                // Counted before the writer is made, and in the same transaction as the rows that
                // are read, to give progress its total.
                const qint64 total = countRows(from, alias, l.table);
                go(l.table, 0, total);
                RowSum sum(l.catalogue);
                RowWriter writer(to, alias, l);
                readRows(from, alias, l, [&](const Row& r) {
                    writer.add(r);
                    sum.add(r);
                    // The row is already counted here. A table of 25000 rows reports 0, 10000 and
                    // 20000; its end is not reported separately.
                    if (sum.rows() % 10000 == 0)
                        go(l.table, sum.rows(), total);
                });
                // Has to come before the sequence statement below, which uses the same connection.
                writer.finish();
                TableCopyCheck c;
                c.table = l.table;
                c.sourceRows = sum.rows();
                c.sourceSum = sum.result();
                checks.push_back(std::move(c));
                if (l.catalogue && to.dialect() == Dialect::PostgreSQL) {
                    // New rows go on from the highest key copied.
                    const QString ref = to.tableRef(alias, l.table);
                    // With 57 as the highest key the call is setval(sequence, 57, true) and the
                    // next row gets 58. An empty table gives setval(sequence, 1, false), and its
                    // first row gets 1.
                    auto st = to.prepare(
                        QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence("
                                       "$1, '_rowid'), GREATEST(COALESCE(MAX(\"_rowid\"), 0), 1), "
                                       "MAX(\"_rowid\") IS NOT NULL) FROM %1")
                            .arg(ref));
                    st->bindText(1, ref);
                    st->execute();
                    st->reset();
                }
            }
            // The check reads the target back inside the same transaction.
            for (size_t i = 0; i < layouts.size(); ++i) {
                // The source's layout is used again for the same columns, order and way of
                // hashing; `checks[i]` belongs to `layouts[i]` because the first loop added one
                // per layout.
                RowSum sum(layouts[i].catalogue);
                const qint64 total = checks[i].sourceRows;
                tell(options.checking, checks[i].table, 0, total);
                readRows(to, alias, layouts[i], [&](const Row& r) {
                    sum.add(r);
                    if (sum.rows() % 10000 == 0)
                        tell(options.checking, checks[i].table, sum.rows(), total);
                });
                checks[i].targetRows = sum.rows();
                checks[i].targetSum = sum.result();
                // Tested before the commit, so one table that differs undoes the copying of all of
                // them.
                if (!checks[i].ok())
                    throw Error(code::General,
                                QStringLiteral("Kontrollen etter kopieringen stemmer ikke"),
                                QStringLiteral("%1: %2 rader lest, %3 skrevet")
                                    .arg(checks[i].table)
                                    .arg(checks[i].sourceRows)
                                    .arg(checks[i].targetRows));
            }
            // The last chance to cancel: returning false here still undoes everything.
            go(QString(), 1, 1);
            target.commitWork();
        } catch (...) {
            target.rollbackWork();
            throw;
        }
    } catch (...) {
        try {
            from.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    from.exec(QStringLiteral("ROLLBACK")); // only read
    return checks;
}

} // namespace orvika::core::storage
