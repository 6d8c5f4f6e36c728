/*
 * Copies companies and their contacts from the register's tables into a MySQL or MariaDB database,
 * and holds the connection and its settings. A caller reads a target, connects, may check for and
 * create the tables, and then passes the connection to CopyToMysql, which prepares four statements
 * once and runs them company by company. The db pointer in the handle is the shared state: null
 * means not connected, and the methods that need an open connection test it first. Server errors
 * end up in lastError or, for the copy, in the outcome.
 */
#include "mysqlcopy.h"

#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "settings/keyring.h"
#include "settings/settings.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/table.h"
#include "vindral5-mysql.h"

#include <mysql.h>

#include <cstring>

namespace orvika::core::exchange {

using database::ControlsOff;

namespace st = orvika::core::storage;

namespace {

const QString kSection = QStringLiteral("MYSQL");
const QString kPasswordId = QStringLiteral("orvika/mysql");

// One prepared statement with its parameters; the texts are kept alive until execution.
class Prepared {
public:
    // Preparing sends the SQL to the server, so a missing table or column shows up here and not at
    // the first row. The arrays get their full size now and must not be resized later, because the
    // binds point into them. While ok() is false they are empty and no parameter may be set.
    Prepared(MYSQL* db, const char* sql) : m_stmt(mysql_stmt_init(db)) {
        if (m_stmt && mysql_stmt_prepare(m_stmt, sql, std::strlen(sql)) == 0) {
            const unsigned long n = mysql_stmt_param_count(m_stmt);
            m_binds.assign(n, MYSQL_BIND{});
            m_texts.resize(n);
            m_lengths.assign(n, 0);
            m_ints.assign(n, 0);
            m_nulls.assign(n, 0);
            m_ok = true;
        }
    }
    ~Prepared() {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    bool ok() const { return m_ok; }
    QString error() const {
        return m_stmt ? QString::fromUtf8(mysql_stmt_error(m_stmt))
                      : QStringLiteral("out of memory");
    }

    // Indexes count from 0 in the order of the question marks. The bind holds only an address,
    // which is read in execute(), so the UTF-8 bytes are kept in the object. An empty or null
    // QString is sent as a text of length 0, not as NULL.
    void text(size_t i, const QString& v) {
        m_texts[i] = v.toUtf8();
        m_lengths[i] = static_cast<unsigned long>(m_texts[i].size());
        MYSQL_BIND& b = m_binds[i];
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = m_texts[i].data();
        b.buffer_length = m_lengths[i];
        b.length = &m_lengths[i];
    }
    void integer(size_t i, long long v) {
        m_ints[i] = v;
        MYSQL_BIND& b = m_binds[i];
        // A flag's slot can be NULL for one company and a number for the next. Without the reset,
        // the is_null pointer of the earlier row would remain, and m_nulls still holds its 1, so
        // the number would be sent as NULL.
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &m_ints[i];
    }
    void null(size_t i) {
        m_nulls[i] = 1;
        MYSQL_BIND& b = m_binds[i];
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_NULL;
        b.is_null = &m_nulls[i];
    }
    // Runs it; the new row's id for an insert.
    bool execute(long long* insertId = nullptr) {
        // Bound again on every run, because the setters rewrite the binds and the library copies
        // them in this call.
        if (!m_binds.empty() && mysql_stmt_bind_param(m_stmt, m_binds.data()) != 0)
            return false;
        if (mysql_stmt_execute(m_stmt) != 0)
            return false;
        if (insertId)
            *insertId = static_cast<long long>(mysql_stmt_insert_id(m_stmt));
        return true;
    }

private:
    MYSQL_STMT* m_stmt;
    bool m_ok = false;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<QByteArray> m_texts;
    std::vector<unsigned long> m_lengths;
    std::vector<long long> m_ints;
    std::vector<my_bool> m_nulls;
};

QString text(const st::Field& f) {
    try {
        return f.asString();
    } catch (const st::Error&) {
        return {};
    }
}

// The lookup stands inside the try too, so a field whose lookup throws counts as not set, like one
// that cannot be read.
bool flag(st::Table& t, const char* name) {
    try {
        return t.field(QString::fromLatin1(name)).asBoolean();
    } catch (const st::Error&) {
        return false;
    }
}

// The flags are 1 when set and otherwise left to the column's default.
const char* kInsertCompany = "INSERT INTO company (updated, companyname, orgnumber, email, "
                             "streetaddress, postaladdress, postalcode, city, "
                             "phone, telefax, homepage, customer, vendor, equipvendor, "
                             "blacklisted, branch, custno, bankaccount, "
                             "object_text, `user`, usergroup, rwx_user, rwx_group, rwx_all) VALUES "
                             "(NOW(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "COALESCE(?, DEFAULT(customer)), COALESCE(?, DEFAULT(vendor)), "
                             "COALESCE(?, DEFAULT(equipvendor)), "
                             "COALESCE(?, DEFAULT(blacklisted)), ?, ?, ?, ?, 1, 100, 7, 7, 0)";
const char* kInsertMainContact =
    "INSERT INTO contact (updated, activ, realname, homephone, mobilephone, companyid, `user`, "
    "usergroup, "
    "rwx_user, rwx_group, rwx_all) VALUES (NOW(), 1, ?, ?, ?, ?, 1, 100, 7, 7, 0)";
// Company and main contact refer to each other, so this side can be filled in only when the
// contact has its id.
const char* kSetMyContact = "UPDATE company SET mycontact = ? WHERE id = ?";
// Nine parameters: the company's id, then eight texts in the order CopyToMysql lists the fields.
// The user, usergroup and rwx columns are not named here and take their defaults.
const char* kInsertContact = "INSERT INTO contact (updated, activ, companyid, realname, email, "
                             "homephone, mobilephone, telefax, department, "
                             "title, internalphone) VALUES (NOW(), 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

} // namespace

struct MysqlConnection::Handle {
    MYSQL* db = nullptr;
};

MysqlTarget ReadMysqlTarget() {
    MysqlTarget t;
    const settings::SettingsSection section(kSection);
    // An empty setting counts as missing and gives the default: with no port stored, the text is
    // "3306" and becomes 3306.
    auto str = [](const char* key, const QString& fallback) {
        const QString v = settings::ReadString(QString::fromLatin1(key));
        return v.isEmpty() ? fallback : v;
    };
    t.host = str("MySQL_Server", t.host);
    t.port = str("MySQL_Port", QString::number(t.port)).toInt();
    t.database = str("MySQL_Database", t.database);
    t.user = str("MySQL_Bruker", QString());
    t.socket = str("MySQL_Socket", QString());
    return t;
}

void WriteMysqlTarget(const MysqlTarget& t) {
    const settings::SettingsSection section(kSection);
    settings::WriteString(QStringLiteral("MySQL_Server"), t.host);
    settings::WriteString(QStringLiteral("MySQL_Port"), QString::number(t.port));
    settings::WriteString(QStringLiteral("MySQL_Database"), t.database);
    settings::WriteString(QStringLiteral("MySQL_Bruker"), t.user);
    settings::WriteString(QStringLiteral("MySQL_Socket"), t.socket);
}

QString MysqlPassword() {
    return settings::keyring::read(kPasswordId).value_or(QString());
}

bool StoreMysqlPassword(const QString& pw) {
    return settings::keyring::write(kPasswordId, pw);
}

QString MysqlTableDefinitions() {
    return QString::fromUtf8(kVindral5MysqlDefinitions);
}

MysqlConnection::MysqlConnection() : m_handle(std::make_unique<Handle>()) {}

MysqlConnection::~MysqlConnection() {
    disconnect();
}

// Clearing the pointer makes a second call harmless; connect() and the destructor both call this
// unconditionally.
void MysqlConnection::disconnect() {
    if (m_handle->db) {
        mysql_close(m_handle->db);
        m_handle->db = nullptr;
    }
}

bool MysqlConnection::isConnected() const {
    return m_handle->db != nullptr;
}

// The old connection is dropped first, so a failed attempt leaves the object disconnected even if
// it was connected before. The new handle is stored only after the server has accepted it; a
// refused one is closed here.
bool MysqlConnection::connect(const MysqlTarget& target, const QString& password) {
    disconnect();
    MYSQL* db = mysql_init(nullptr);
    if (!db) {
        m_error = QStringLiteral("Tom for minne");
        return false;
    }
    // Options count only between mysql_init and mysql_real_connect. With utf8mb4 the server
    // exchanges text as UTF-8, which the toUtf8 and fromUtf8 calls here depend on.
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int timeout = 10;
    mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray host = target.host.toUtf8(), user = target.user.toUtf8(),
                     pw = password.toUtf8(), name = target.database.toUtf8(),
                     sock = target.socket.toUtf8();
    // On Unix the client uses a socket file only for the host name localhost, so a set socket
    // replaces the stored host, and the port then plays no part.
    if (!mysql_real_connect(db, target.socket.isEmpty() ? host.constData() : "localhost",
                            user.constData(), pw.constData(), name.constData(),
                            static_cast<unsigned int>(target.port),
                            target.socket.isEmpty() ? nullptr : sock.constData(), 0)) {
        m_error = QString::fromUtf8(mysql_error(db));
        mysql_close(db);
        return false;
    }
    m_handle->db = db;
    return true;
}

// The count is 2 when both tables are there; 1 is not enough. False can also mean that the query
// failed, and in that case lastError is set.
bool MysqlConnection::tablesExist() {
    if (!isConnected())
        return false;
    if (mysql_query(
            m_handle->db,
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
            "AND table_name IN ('company', 'contact')") != 0) {
        m_error = QString::fromUtf8(mysql_error(m_handle->db));
        return false;
    }
    MYSQL_RES* res = mysql_store_result(m_handle->db);
    bool both = false;
    if (res) {
        if (MYSQL_ROW row = mysql_fetch_row(res))
            both = row[0] && QByteArray(row[0]).toInt() == 2;
        mysql_free_result(res);
    }
    return both;
}

// The connection is opened without support for several statements in one query, so they are sent
// one by one. MySQL commits table definitions as they run: those made before a failure stay.
bool MysqlConnection::createTables() {
    if (!isConnected())
        return false;
    // The definitions hold no ";" inside a statement.
    for (const QString& part : MysqlTableDefinitions().split(QLatin1Char(';'))) {
        // Comment lines are dropped after the split, so a semicolon in one would cut it and leave
        // its rest to be run as SQL.
        QStringList lines;
        for (const QString& l : part.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QStringLiteral("--")))
                lines << l;
        const QByteArray stmt = lines.join(QLatin1Char('\n')).trimmed().toUtf8();
        if (stmt.isEmpty())
            continue;
        if (mysql_real_query(m_handle->db, stmt.constData(),
                             static_cast<unsigned long>(stmt.size())) != 0) {
            m_error = QString::fromUtf8(mysql_error(m_handle->db));
            return false;
        }
    }
    return true;
}

// A parameter cannot stand for a table name, so the name goes into the SQL text and just the two
// known ones are let through. Another name gives an empty result and no message. Columns without
// rows mean that the query ran but found nothing.
MysqlRows MysqlConnection::newestRows(const QString& table, int limit) {
    MysqlRows out;
    if (!isConnected() || (table != QLatin1String("company") && table != QLatin1String("contact")))
        return out;
    const QByteArray q = "SELECT * FROM `" + table.toLatin1() + "` ORDER BY id DESC LIMIT " +
                         QByteArray::number(limit);
    if (mysql_real_query(m_handle->db, q.constData(), static_cast<unsigned long>(q.size())) != 0) {
        m_error = QString::fromUtf8(mysql_error(m_handle->db));
        return out;
    }
    MYSQL_RES* res = mysql_store_result(m_handle->db);
    if (!res)
        return out;
    const unsigned int n = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    for (unsigned int i = 0; i < n; ++i)
        out.columns << QString::fromUtf8(fields[i].name);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        // The lengths hold for the current row only and keep a value with a NUL byte whole. An SQL
        // NULL becomes a null QString, an empty text an empty one.
        const unsigned long* lengths = mysql_fetch_lengths(res);
        QStringList values;
        for (unsigned int i = 0; i < n; ++i)
            values << (row[i] ? QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i]))
                              : QString());
        out.rows.push_back(values);
    }
    mysql_free_result(res);
    return out;
}

// All statements are prepared before the first row is written, so missing tables stop the copy
// with nothing changed. Each run inserts new rows; it does not look for companies copied earlier.
MysqlCopyOutcome CopyToMysql(MysqlConnection& conn, st::Table& lever, st::Table& kontakt) {
    MysqlCopyOutcome out;
    if (!conn.isConnected()) {
        out.error = QStringLiteral("Ingen forbindelse med databasen");
        return out;
    }
    MYSQL* db = conn.handle()->db;
    Prepared company(db, kInsertCompany), mainContact(db, kInsertMainContact),
        myContact(db, kSetMyContact), contact(db, kInsertContact);
    for (Prepared* p : {&company, &mainContact, &myContact, &contact})
        if (!p->ok()) {
            out.error = p->error();
            return out;
        }
    auto f = [&lever](const char* name) { return lever.field(QString::fromLatin1(name)); };
    const st::Field navn = f("Navn"), orgnr = f("OrgNr"), email = f("E_Mail"),
                    gate = f("Gateadresse"), post = f("Postadresse"), postnr = f("Postnr"),
                    poststed = f("Poststed"), telefon = f("Telefon"), telefax = f("Telefax"),
                    http = f("Http"), bransje = f("Bransje"), nummer = f("Nummer"),
                    bank = f("Bankkonto"), notat = f("Notat"), hovedkontakt = f("Kontakt"),
                    privat = f("Privattelefon"), mobil = f("Mobil");
    auto k = [&kontakt](const char* name) { return kontakt.field(QString::fromLatin1(name)); };
    const st::Field kNavn = k("Kontakt"), kMail = k("E-mail"), kPrivat = k("Privat"),
                    kMobil = k("Mobil"), kFax = k("Telefax"), kAvd = k("Avdeling"),
                    kStilling = k("Stilling"), kTelefon = k("Telefon");

    // From here the rows of one company stay in an open transaction until the commit or rollback.
    mysql_autocommit(db, 0);
    const ControlsOff off(lever);
    const bool started = database::FirstRecord(lever);
    bool failed = !started;
    for (; started && !lever.eof() && !failed; lever.next()) {
        // Takes the message while the statement still holds the error, then undoes the company's
        // rows. The caller still has to leave the loop.
        auto refuse = [&](const Prepared& p) {
            out.error = QStringLiteral("%1: %2").arg(text(navn), p.error());
            mysql_rollback(db);
            failed = true;
        };
        // The slots must follow the order in the SQL: texts in 0 to 9, flags in 10 to 13 and the
        // last four texts in 14 to 17.
        size_t i = 0;
        for (const st::Field* fld :
             {&navn, &orgnr, &email, &gate, &post, &postnr, &poststed, &telefon, &telefax, &http})
            company.text(i++, text(*fld));
        for (const char* name : {"Kunde", "Leverandor", "Utstyr", "Kreditt"}) {
            if (flag(lever, name))
                company.integer(i++, 1);
            else
                company.null(i++);
        }
        company.text(i++, text(bransje));
        company.text(i++, nummer.isNull() ? QString() : QString::number(nummer.asInteger()));
        company.text(i++, text(bank));
        company.text(i++, text(notat));
        long long companyId = 0;
        // The company is saved first, so its main contact and contacts carry its real id.
        if (!company.execute(&companyId)) {
            refuse(company);
            break;
        }
        // Added to the total only after the commit, so a company that is rolled back counts for
        // nothing. A main contact and two contact persons make 3.
        int made = 0;
        if (!text(hovedkontakt).isEmpty()) {
            mainContact.text(0, text(hovedkontakt));
            mainContact.text(1, text(privat));
            mainContact.text(2, text(mobil));
            mainContact.integer(3, companyId);
            long long contactId = 0;
            if (!mainContact.execute(&contactId)) {
                refuse(mainContact);
                break;
            }
            myContact.integer(0, contactId);
            myContact.integer(1, companyId);
            if (!myContact.execute()) {
                refuse(myContact);
                break;
            }
            ++made;
        }
        // The contact table is a detail of the company table, so this walk meets the current
        // company's persons. If it is not open, the company is copied without them.
        if (kontakt.active()) {
            for (kontakt.first(); !kontakt.eof(); kontakt.next()) {
                contact.integer(0, companyId);
                size_t j = 1;
                for (const st::Field* fld :
                     {&kNavn, &kMail, &kPrivat, &kMobil, &kFax, &kAvd, &kStilling, &kTelefon})
                    contact.text(j++, text(*fld));
                if (!contact.execute()) {
                    refuse(contact);
                    break;
                }
                ++made;
            }
            // The break above leaves only the contact loop; without this test the company would go
            // on to the commit and be counted.
            if (failed)
                break;
        }
        if (mysql_commit(db) != 0) {
            out.error =
                QStringLiteral("%1: %2").arg(text(navn), QString::fromUtf8(mysql_error(db)));
            mysql_rollback(db);
            failed = true;
            break;
        }
        ++out.companies;
        out.contacts += made;
    }
    // Turning autocommit on commits an open transaction, so every failing path has to roll back
    // before it gets here.
    mysql_autocommit(db, 1);
    out.ok = started && !failed;
    return out;
}

} // namespace orvika::core::exchange
