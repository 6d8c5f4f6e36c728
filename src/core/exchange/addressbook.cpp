/*
 * Turns the company table, and for some formats its contacts, into address book files in LDIF,
 * vCard, delimited text, XML or INI form. StartAddressExport asks for a file and hands over to
 * RunAddressExport, which either loads an INI file, lets ExportIntoIni edit it and saves it, or
 * has formatBytes build the content in memory and writes that. Both ways move the company table's
 * cursor, so field objects made once read a new record at each step. ExportOutcome gathers the
 * counts, and nothing reaches the disk unless its ok flag is set.
 */
#include "addressbook.h"

#include "contactsahead.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "foundation/ui.h"
#include "settings/settings.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/table.h"
#include "xmlwriter.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace orvika::core::exchange {

using database::ControlsOff;

namespace st = orvika::core::storage;
namespace fnd = orvika::core::foundation;
using fnd::CodePage;

namespace {

// Shared by the getter and the setter at the end, so that both touch the same stored value.
// Changing the text loses the path that users have already saved.
const QString kFaxWorksKey = QStringLiteral("OS2FaxWorksTelefonFil");

// The progress window closes however the run ends.
class Progress {
public:
    explicit Progress(const QString& caption) { database::ShowProgress(caption); }
    ~Progress() { database::HideProgress(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

// Lines in a code page with a fixed line end.
class Lines {
public:
    // The end pointer is stored, not the text behind it, so it must outlive the object. The
    // callers pass string literals.
    Lines(CodePage cp, const char* end) : m_cp(cp), m_end(end) {}
    void line(const QString& text) {
        m_bytes += fnd::encode(text, m_cp);
        m_bytes += m_end;
    }
    // For text that is already in its final bytes: folded UTF-8 lines, or a record that mixes two
    // code pages. Sending it through line() would encode it a second time.
    void raw(const QByteArray& bytes) {
        m_bytes += bytes;
        m_bytes += m_end;
    }
    // Handed out for writing so that a caller can put a byte order mark first, and can move the
    // finished buffer out without a copy.
    QByteArray& bytes() { return m_bytes; }

private:
    CodePage m_cp;
    const char* m_end;
    QByteArray m_bytes;
};

// A value on one line: a line break inside a value would start a new record.
QString oneLine(QString s) {
    if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'))) {
        // The pair goes first so that it gives one space: "A\r\nB" becomes "A B". With the single
        // characters first it would give two.
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return s;
}

// An unquoted field of a delimited line: its separators become spaces.
QString bare(const QString& s, const QString& separators) {
    // There are no quotes or escapes to protect a separator here, so it is lost for good: with ","
    // the value "Berg,Lie" becomes "Berg Lie". The text keeps its length apart from line break
    // pairs.
    QString out = oneLine(s);
    for (const QChar c : separators)
        out.replace(c, QLatin1Char(' '));
    return out;
}

// Doubles the quotes inside and wraps the whole, so Bar "Nord" becomes "Bar ""Nord""". An empty
// value still gives a pair of quotes, which keeps the column in place.
QString quoted(const QString& s) {
    QString v = oneLine(s);
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The fields the exports read, found once per run.
struct CompanyFields {
    // Each field is bound to the table and not to a record, so one set made before the walk serves
    // all its records. The members are initialised in the order they are declared below.
    explicit CompanyFields(st::Table& t)
        : navn(t.field(QStringLiteral("Navn"))), gate(t.field(QStringLiteral("Gateadresse"))),
          post(t.field(QStringLiteral("Postadresse"))), postnr(t.field(QStringLiteral("Postnr"))),
          poststed(t.field(QStringLiteral("Poststed"))),
          kontakt(t.field(QStringLiteral("Kontakt"))), telefon(t.field(QStringLiteral("Telefon"))),
          telefax(t.field(QStringLiteral("Telefax"))), mobil(t.field(QStringLiteral("Mobil"))),
          privat(t.field(QStringLiteral("Privattelefon"))),
          email(t.field(QStringLiteral("E_Mail"))), http(t.field(QStringLiteral("Http"))),
          bransje(t.field(QStringLiteral("Bransje"))), orgnr(t.field(QStringLiteral("OrgNr"))),
          nr(t.field(QStringLiteral("Nr"))) {}
    st::Field navn, gate, post, postnr, poststed, kontakt, telefon, telefax, mobil, privat, email,
        http, bransje, orgnr, nr;
};

// The contact fields the exports read, by index into a row that `ContactsAhead` read.
struct ContactFields {
    // Keeps a pointer to its ContactFields in order to find the current row at the time of
    // reading. That pointer is why copying is deleted: a copied set would go on reading through
    // the row of the first one.
    struct F {
        const ContactFields* owner;
        int index;
    };
    explicit ContactFields(const st::TableDef& d)
        : kontakt{this, find(d, "Kontakt")}, telefon{this, find(d, "Telefon")},
          telefax{this, find(d, "Telefax")}, mobil{this, find(d, "Mobil")},
          email{this, find(d, "E-mail")}, stilling{this, find(d, "Stilling")},
          avdeling{this, find(d, "Avdeling")}, privat{this, find(d, "Privat")} {}
    ContactFields(const ContactFields&) = delete;
    ContactFields& operator=(const ContactFields&) = delete;
    static int find(const st::TableDef& d, const char* name) {
        const st::FieldDef* f = d.field(QString::fromLatin1(name));
        // A missing column stops the export before any contact is read, instead of leaving a bad
        // index for text() to use.
        if (!f)
            throw st::Error(st::code::General, QStringLiteral("Ukjent felt %1 i tabellen %2")
                                                   .arg(QString::fromLatin1(name), d.tableName));
        // The place of the definition within the table's field list is also the place of the value
        // within a row, so the pointer difference works as the row index.
        return int(f - d.fields.data());
    }
    F kontakt, telefon, telefax, mobil, email, stilling, avdeling, privat;
    const ContactsAhead::Row* row = nullptr; // the contact the walk stands on
};

// Every contact field the exports read is a text field.
QString text(const ContactFields::F& f) {
    // Valid only while walkContacts has set the row. Before and after that the row pointer is null
    // and this would dereference it.
    const QVariant& v = (*f.owner->row)[std::size_t(f.index)];
    return v.isNull() ? QString() : v.toString();
}

// A field that cannot be read as text counts as empty, so one bad value costs a column and not the
// whole export. Other kinds of exception pass through.
QString text(const st::Field& f) {
    try {
        return f.asString();
    } catch (const st::Error&) {
        return {};
    }
}

// Walks the company table from its first record: `each` per company, then the label and
// the bar. `counts` says whether a company moves the bar (FaxWorks moves it only for the
// companies it writes).
template <class Each> bool walkCompanies(st::Table& companies, ExportOutcome& out, Each each) {
    const int total = companies.recordCount();
    const st::Field navn = companies.field(QStringLiteral("Navn"));
    // With no first record the caller gets false and puts it in ok, which makes RunAddressExport
    // leave the target file alone.
    if (!database::FirstRecord(companies))
        return false;
    int shown = 0;
    for (; !companies.eof(); companies.next()) {
        // Counts the companies visited, whether or not they lead to a record. The formats count
        // what they write in `records` themselves.
        ++out.companies;
        // `each` must leave the company table where it stands, since the name shown below and the
        // step to the next record depend on it.
        if (each()) {
            ++shown;
            database::ProgressText(text(navn));
            database::ProgressPosition(ProgressStep(shown, total));
        }
    }
    return true;
}

// `each` for every contact of the company the walk stands on.
template <class Each> void walkContacts(ContactsAhead& ahead, ContactFields& k, Each each) {
    // The row pointer aims into the list that `ahead` holds for the current company, so `each`
    // must use the values at once and not keep the pointer.
    for (const ContactsAhead::Row& row : ahead.current()) {
        k.row = &row;
        each();
    }
    // Cleared so that a contact field read outside the walk does not quietly give the last contact
    // of the previous company.
    k.row = nullptr;
}

// ---- LDIF ------------------------------------------------------------------------------

bool ldifSafe(const QString& v) {
    // Tells whether a value can stand as plain text after a single colon. The first character
    // matters because a second colon or a "<" there would change how the reader takes the value,
    // and spaces at the ends could be lost.
    if (v.isEmpty())
        return true;
    const QChar first = v.front();
    if (first == QLatin1Char(' ') || first == QLatin1Char(':') || first == QLatin1Char('<') ||
        v.back() == QLatin1Char(' '))
        return false;
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        // Anything beyond 7-bit ASCII, a line break or a zero also calls for base64.
        if (u == 0 || u == u'\n' || u == u'\r' || u > 0x7F)
            return false;
    }
    return true;
}

// A double colon announces base64 of the UTF-8 bytes. With attribute l, "Oslo" gives "l: Oslo",
// while "Bø" has the bytes 42 C3 B8 and gives "l:: QsO4".
QString ldifLine(const QString& attr, const QString& value) {
    if (ldifSafe(value))
        return attr + QStringLiteral(": ") + value;
    return attr + QStringLiteral(":: ") + QString::fromLatin1(value.toUtf8().toBase64());
}

// An attribute value inside a distinguished name.
QString dnValue(const QString& v) {
    QString out;
    for (int i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        // These characters have a meaning in a distinguished name, so they get a backslash: "Berg,
        // Ola" becomes "Berg\, Ola". A "#" matters only in front and a space only at either end,
        // which is why the position is tested.
        const bool special = QStringLiteral("\\,+\"<>;=").contains(c) ||
                             (i == 0 && (c == QLatin1Char('#') || c == QLatin1Char(' '))) ||
                             (i == v.size() - 1 && c == QLatin1Char(' '));
        if (special)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Writes one entry with the object classes, the attributes that have a value and the closing blank
// line. The pairs come out in the order the caller lists them.
void ldifEntry(Lines& out, const QString& name, const QString& email,
               const QList<std::pair<QString, QString>>& attrs) {
    // The address joins the name in the distinguished name when there is one, which keeps apart
    // two people with the same name. Each part is escaped alone, so that the comma and the equals
    // signs added here stay separators.
    QString dn = QStringLiteral("cn=") + dnValue(name);
    if (!email.isEmpty())
        dn += QStringLiteral(",mail=") + dnValue(email);
    // The escaped name still goes through ldifLine, so a single letter outside ASCII turns the
    // whole distinguished name into base64.
    out.line(ldifLine(QStringLiteral("dn"), dn));
    out.line(QStringLiteral("objectclass: top"));
    out.line(QStringLiteral("objectclass: person"));
    out.line(QStringLiteral("objectclass: inetOrgPerson"));
    for (const auto& [attr, value] : attrs)
        if (!value.isEmpty())
            out.line(ldifLine(attr, value));
    // The blank line ends the entry. Without it the next dn would be read as part of this one.
    out.line(QString());
}

// ---- vCard 2.1 and GnomeCard ------------------------------------------------------------

QString escapeSemicolon(const QString& v) {
    // Line breaks are gone before the escape, so the result fits on one property line. The callers
    // add their own separating semicolons afterwards, and those must not pass through here.
    QString out = oneLine(v);
    out.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    return out;
}

// Decides whether card21 names a character set. Plain ASCII reads the same either way and goes
// without the tag.
bool eightBit(const QString& v) {
    for (const QChar c : v)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

// A property of the legacy card: 8-bit text says which code page it is in.
QString card21(const QString& name, const QString& value) {
    // The parameter goes between the property name and the colon: "org" with "Bø AS" gives
    // "org;charset=windows-1252:Bø AS". The tag must agree with the code page that the Lines
    // object of the format encodes in.
    return name +
           (eightBit(value) ? QStringLiteral(";charset=windows-1252:") : QStringLiteral(":")) +
           value;
}

// ---- vCard 3.0 and 4.0 -----------------------------------------------------------------

QString vEscape(const QString& v) {
    // Used on single values, before separators are added and before folding. Run on a joined list
    // it would escape the list's own semicolons.
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u',':
            out += QStringLiteral("\\,");
            break;
        case u';':
            out += QStringLiteral("\\;");
            break;
        case u'\r':
            // A carriage return and line feed together count as one break, so the second character
            // is skipped. Each of the three line end styles thus becomes one written "\n".
            if (i + 1 < v.size() && v[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\n");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Escapes the parts one by one and then joins them, so a semicolon inside a part cannot be taken
// for a separator: "Berg; Lie" and "Salg" give "Berg\; Lie;Salg". Empty parts keep their place.
QString vList(std::initializer_list<QString> parts) {
    QString out;
    bool first = true;
    for (const QString& p : parts) {
        if (!first)
            out += QLatin1Char(';');
        out += vEscape(p);
        first = false;
    }
    return out;
}

// A content line folded at 75 octets, never inside a UTF-8 sequence.
void vLine(Lines& out, const QString& line) {
    // The limit counts bytes, not characters, so the text is converted before it is measured.
    const QByteArray utf8 = line.toUtf8();
    if (utf8.size() <= 75) {
        out.raw(utf8);
        return;
    }
    QByteArray folded;
    int pos = 0;
    int limit = 75;
    while (pos < utf8.size()) {
        int end = std::min<int>(pos + limit, int(utf8.size()));
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where that
        // character starts. If "ø" fills bytes 74 and 75, the cut at 75 moves to 74. A character
        // has at most four bytes, far below the limit, so each turn still makes progress.
        while (end < utf8.size() && end > pos && (quint8(utf8[end]) & 0xC0) == 0x80)
            --end;
        if (pos > 0)
            folded += "\r\n ";
        // A line of 200 ASCII characters comes out as pieces of 75, 74 and 51. A reader drops the
        // line break and the one space after it and gets the text back unchanged.
        folded += utf8.mid(pos, end - pos);
        pos = end;
        limit = 74; // the leading space of a continuation counts
    }
    out.raw(folded);
}

// Leaves out the property when the value is empty. The value is escaped as one whole, so
// properties made of several parts use vLine with vList instead.
void vProp(Lines& out, const QString& name, const QString& value) {
    if (!value.isEmpty())
        vLine(out, name + QLatin1Char(':') + vEscape(value));
}

// The identifier is computed from the namespace and the text, so the same record gets the same one
// in every export and a receiver can update a card instead of adding another. A changed namespace
// or prefix gives each card a new identity.
QString uidFor(const QString& what) {
    static const QUuid ns =
        QUuid::fromString(QStringLiteral("{6f1c2a52-3d0e-4b8e-9a51-0e5a7c0d9b21}"));
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(ns, what).toString(QUuid::WithoutBraces);
}

// ---- spreadsheet CSV --------------------------------------------------------------------

QString rfcField(const QString& v, QChar sep) {
    // Unlike quoted(), this keeps line breaks, since a quoted cell may span lines. Quotes are
    // added only where needed: "Berg;Lie" is wrapped when the separator is a semicolon, while
    // "Berg Lie" stays as it is.
    const bool needsQuotes = v.contains(sep) || v.contains(QLatin1Char('"')) ||
                             v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')) ||
                             v.startsWith(QLatin1Char(' ')) || v.endsWith(QLatin1Char(' '));
    if (!needsQuotes)
        return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A spreadsheet reads a cell that starts with = + - @ as a formula; telephone numbers and
// numbers keep their look.
QString spreadsheetSafe(const QString& v) {
    if (v.isEmpty() || !QStringLiteral("=+-@").contains(v.front()))
        return v;
    // Lets "+47 22 00 00 00" through, as it holds only digits and the usual telephone signs after
    // the plus.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9][0-9 ()./-]*$"));
    // Lets signed numbers such as "-5,5" through, with either decimal sign.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
    if (phone.match(v).hasMatch() || number.match(v).hasMatch())
        return v;
    // The apostrophe makes the cell text: "=1+1" becomes "'=1+1". It is added before rfcField
    // runs, so it ends up inside the quotes when the cell also needs those.
    return QLatin1Char('\'') + v;
}

// Holds 26 column names that must stay in step with the 26 values built in the Csv case. The
// literal is read as UTF-8 because of the "ø" in it.
const char* kOutlookHeader =
    "Fornavn;Etternavn;Mellomnavn;Navn;Kallenavn;E-postadresse;Adresse, privat;"
    "By;Postnummer;Poststed;Land;Telefon, privat;Adresse, arbeid;By;Postnummer;"
    "Poststed;Land;Firmaets Web-side;Telefon, arbeid;Telefaks, arbeid;Personsøker;"
    "Firma;Tittel;Avdeling;Kontor;Merknader";

// ---- the formats ------------------------------------------------------------------------

QByteArray formatBytes(AddressFormat f, st::Table& lever, st::Table& kontakt, ExportOutcome& out) {
    // Builds the whole content in memory and reports through `out`. Within a case, the guards are
    // declared after the buffer, so the controls come back on first and the progress window closes
    // after that, also when an exception leaves the case.
    CompanyFields c(lever);
    std::optional<ContactFields> k;
    std::optional<ContactsAhead> ahead;
    // The contact objects exist only for formats whose entry in AddressFormats has usesContacts
    // set. A case that calls walkContacts without that flag would dereference an empty optional.
    if (FormatInfo(f).usesContacts) {
        k.emplace(kontakt.definition());
        ahead.emplace(lever, kontakt);
    }
    const QString caption = FormatInfo(f).caption;
    switch (f) {
    case AddressFormat::LdifContacts:
    case AddressFormat::LdifCompanies: {
        Lines lines(CodePage::Utf8, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        out.ok = walkCompanies(lever, out, [&] {
            if (f == AddressFormat::LdifCompanies) {
                const QString name = text(c.kontakt);
                // Split B puts a lone word in the surname. The person object class requires sn, so
                // "Berg" must land there and not in givenName.
                const NameParts n = SplitName(name, NameSplit::B);
                ldifEntry(lines, name, text(c.email),
                          {{QStringLiteral("givenName"), n.given},
                           {QStringLiteral("sn"), n.surname},
                           {QStringLiteral("displayname"), name},
                           {QStringLiteral("cn"), name},
                           {QStringLiteral("mail"), text(c.email)},
                           {QStringLiteral("telephonenumber"), text(c.telefon)},
                           {QStringLiteral("facsimileTelephoneNumber"), text(c.telefax)},
                           {QStringLiteral("mobile"), text(c.mobil)},
                           {QStringLiteral("l"), text(c.poststed)},
                           {QStringLiteral("postalCode"), text(c.postnr)},
                           {QStringLiteral("o"), text(c.navn)},
                           {QStringLiteral("workurl"), text(c.http)}});
                ++out.records;
                // Leaves before the contact walk, as this variant has no contact objects to walk.
                return true;
            }
            // One entry per contact. Town, postal code, company name and web address come from the
            // company, whose record stays current during this inner walk.
            walkContacts(*ahead, *k, [&] {
                const QString name = text(k->kontakt);
                const NameParts n = SplitName(name, NameSplit::B);
                ldifEntry(lines, name, text(k->email),
                          {{QStringLiteral("givenName"), n.given},
                           {QStringLiteral("sn"), n.surname},
                           {QStringLiteral("cn"), name},
                           {QStringLiteral("mail"), text(k->email)},
                           {QStringLiteral("telephoneNumber"), text(k->telefon)},
                           {QStringLiteral("facsimileTelephoneNumber"), text(k->telefax)},
                           {QStringLiteral("mobile"), text(k->mobil)},
                           {QStringLiteral("l"), text(c.poststed)},
                           {QStringLiteral("postalCode"), text(c.postnr)},
                           {QStringLiteral("title"), text(k->stilling)},
                           {QStringLiteral("o"), text(c.navn)},
                           {QStringLiteral("workurl"), text(c.http)}});
                ++out.records;
            });
            return true;
        });
        // The buffer is moved into the result before the local objects are destroyed, so the large
        // array is not copied.
        return std::move(lines.bytes());
    }
    case AddressFormat::VCard: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        out.ok = walkCompanies(lever, out, [&] {
            // Split A keeps a lone word as the given name, which leaves the first part of the "n"
            // property empty.
            const NameParts n = SplitName(text(c.kontakt), NameSplit::A);
            lines.line(QStringLiteral("begin:vcard"));
            lines.line(card21(QStringLiteral("org"), escapeSemicolon(text(c.navn))));
            // The two names are escaped one at a time and the semicolon between them is added raw,
            // since it is the separator. The character set is judged on the joined text, so one
            // letter beyond ASCII in either name tags the line.
            lines.line(card21(QStringLiteral("n"), escapeSemicolon(n.surname) + QLatin1Char(';') +
                                                       escapeSemicolon(n.given)));
            // Pointers to the fields, not values, so the text is read from the current record in
            // the loop below. The names already carry their parameters, and card21 adds the
            // character set after those.
            const std::pair<const char*, const st::Field*> props[] = {
                {"email;internet", &c.email}, {"tel;work", &c.telefon}, {"tel;cell", &c.mobil},
                {"tel;fax", &c.telefax},      {"tel;home", &c.privat},  {"url", &c.http}};
            for (const auto& [name, field] : props) {
                const QString v = escapeSemicolon(text(*field));
                // These properties are left out when empty, while org and n above are written
                // regardless.
                if (!v.isEmpty())
                    lines.line(card21(QString::fromLatin1(name), v));
            }
            lines.line(QStringLiteral("version:2.1"));
            lines.line(QStringLiteral("end:vcard"));
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::GnomeCard: {
        // The line end here is a bare line feed, unlike in the other formats.
        Lines lines(CodePage::Windows1252, "\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        out.ok = walkCompanies(lever, out, [&] {
            const QString name = text(c.kontakt);
            const NameParts n = SplitName(name, NameSplit::A);
            // Empty values are not filtered in this format: each card has the same set of lines,
            // some with nothing after the colon.
            auto e = [](const st::Field& f) { return escapeSemicolon(text(f)); };
            lines.line(QStringLiteral("BEGIN:VCARD"));
            lines.line(QStringLiteral("FN:") + escapeSemicolon(name));
            lines.line(QStringLiteral("N:") + escapeSemicolon(n.surname) + QLatin1Char(';') +
                       escapeSemicolon(n.given));
            // Post box, extended address, street, locality, region, postal code, country.
            lines.line(QStringLiteral("ADR;WORK:") + e(c.post) + QStringLiteral(";;") + e(c.gate) +
                       QLatin1Char(';') + e(c.poststed) + QStringLiteral(";;") + e(c.postnr) +
                       QLatin1Char(';'));
            // The same number goes out twice, once as the preferred one and once as the work one.
            lines.line(QStringLiteral("TEL;PREF:") + e(c.telefon));
            lines.line(QStringLiteral("TEL;WORK:") + e(c.telefon));
            lines.line(QStringLiteral("TEL;HOME:") + e(c.privat));
            lines.line(QStringLiteral("TEL;FAX:") + e(c.telefax));
            lines.line(QStringLiteral("EMAIL;INTERNET:") + e(c.email));
            lines.line(QStringLiteral("ORG:") + e(c.navn));
            lines.line(QStringLiteral("URL:") + e(c.http));
            lines.line(QStringLiteral("END:VCARD"));
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::FaxWorks: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p{QString()};
        ControlsOff off(lever, true);
        fnd::ui().setBusy(true);
        // Names and trade are converted on to the OEM code page, while the numbers in `plain` stay
        // in the encoding that encode() gives. One line can therefore hold bytes of both kinds,
        // and that is why it is written with raw(). Commas turn into spaces because the columns
        // have no quotes.
        auto oem = [](const QString& s) {
            return fnd::AnsiToOem(fnd::encode(bare(s, QStringLiteral(","))));
        };
        auto plain = [](const QString& s) { return fnd::encode(bare(s, QStringLiteral(","))); };
        const int total = lever.recordCount();
        // Walks the table in its own loop instead of through walkCompanies, since the bar here
        // counts companies passed but moves only on those written.
        out.ok = database::FirstRecord(lever);
        int k = 0;
        for (; out.ok && !lever.eof(); lever.next()) {
            ++out.companies;
            // Counted before the test for a fax number, so the bar stays true to the place in the
            // table: if the fourth of ten companies is the first with a number, the bar goes
            // straight to 40.
            ++k;
            const QString fax = text(c.telefax);
            if (fax.isEmpty())
                continue;
            const NameParts n = SplitName(text(c.kontakt), NameSplit::A);
            lines.raw(oem(n.given) + ',' + oem(text(c.navn)) + ',' + plain(fax) + ',' +
                      oem(text(c.bransje)) + ',' + oem(n.surname) + ',' + plain(text(c.telefon)));
            // An empty line follows every record in this format.
            lines.raw(QByteArray());
            ++out.records;
            database::ProgressText(text(c.navn));
            database::ProgressPosition(ProgressStep(k, total));
        }
        fnd::ui().setBusy(false);
        // Puts the table back on its first record after the walk, which has run it to the end.
        if (out.ok)
            lever.first();
        return std::move(lines.bytes());
    }
    case AddressFormat::SmartCenter: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        // Builds one line for a company or a contact. Name, title, numbers and mail come as
        // arguments, while company name and address are read from the current company, so a
        // contact's line carries its employer's address.
        auto line = [&](const NameParts& n, const QString& stilling, const QString& tel,
                        const QString& fax, const QString& mail) {
            QString l = QStringLiteral("0");
            // Only the first 15 values are given and the other 14 become empty strings. They are
            // still written as "", so each line has the leading 0 and 29 quoted columns.
            const QString fields[29] = {
                QString(),    n.given,      n.surname,        QString(), stilling,
                text(c.navn), text(c.gate), text(c.poststed), QString(), text(c.postnr),
                QString(),    tel,          QString(),        fax,       mail};
            for (const QString& v : fields)
                l += QLatin1Char(',') + quoted(v);
            lines.line(l);
            ++out.records;
        };
        out.ok = walkCompanies(lever, out, [&] {
            // The company's own contact person comes first and has no title. The rows of the
            // contact table follow.
            line(SplitName(text(c.kontakt), NameSplit::A), QString(), text(c.telefon),
                 text(c.telefax), text(c.email));
            walkContacts(*ahead, *k, [&] {
                line(SplitName(text(k->kontakt), NameSplit::A), text(k->stilling), text(k->telefon),
                     text(k->telefax), text(k->email));
            });
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::Fax2Send: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        lines.line(QStringLiteral("Name;Company;Fax Number"));
        out.ok = walkCompanies(lever, out, [&] {
            const QString fax = text(c.telefax);
            // Companies without a fax number are passed over but still count in `companies` and
            // move the bar.
            if (!fax.isEmpty()) {
                // Only the number is quoted. Name and company go bare, so a semicolon in them
                // becomes a space and cannot start a new column.
                lines.line(bare(text(c.kontakt), QStringLiteral(";")) + QLatin1Char(';') +
                           bare(text(c.navn), QStringLiteral(";")) + QLatin1Char(';') +
                           quoted(fax));
                ++out.records;
            }
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::OutlookCsv:
    case AddressFormat::Csv: {
        // The two formats share layout and header. This one differs by leaving out companies
        // without a mail address.
        const bool onlyWithMail = f == AddressFormat::OutlookCsv;
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        lines.line(QString::fromUtf8(kOutlookHeader));
        out.ok = walkCompanies(lever, out, [&] {
            const QString mail = text(c.email);
            if (onlyWithMail && mail.isEmpty())
                return true;
            const QString name = text(c.kontakt);
            const NameParts n = SplitName(name, NameSplit::A);
            const QString e;
            // The order follows kOutlookHeader column by column, empty ones included. The private
            // telephone fills column 12 and the street goes in column 13, the work address. Taking
            // out an empty entry would shift everything after it under the wrong heading.
            const QString fields[26] = {n.given,
                                        n.surname,
                                        e,
                                        name,
                                        e,
                                        mail,
                                        e,
                                        e,
                                        e,
                                        e,
                                        e,
                                        text(c.privat),
                                        text(c.gate),
                                        e,
                                        text(c.postnr),
                                        text(c.poststed),
                                        e,
                                        text(c.http),
                                        text(c.telefon),
                                        text(c.telefax),
                                        e,
                                        text(c.navn),
                                        e,
                                        e,
                                        e,
                                        e};
            QString l;
            // The semicolon goes before each value but the first, so the line has no trailing
            // separator and matches the header's 26 columns.
            for (int i = 0; i < 26; ++i)
                l += (i ? QStringLiteral(";") : QString()) + quoted(fields[i]);
            lines.line(l);
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::Squirrelmail: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        out.ok = walkCompanies(lever, out, [&] {
            // Split C puts a lone word in the surname, as B does, but allows parts of 40
            // characters instead of 30.
            const NameParts n = SplitName(text(c.kontakt), NameSplit::C);
            const QString bar = QStringLiteral("|");
            // Each value is cleared of bars on its own before joining. The bar at the end opens a
            // fifth column, which stays empty.
            lines.line(bare(SquirrelNickname(n), bar) + bar + bare(n.given, bar) + bar +
                       bare(n.surname, bar) + bar + bare(text(c.email), bar) + bar);
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::Tab: {
        Lines lines(CodePage::Windows1252, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        const QString tab = QStringLiteral("\t");
        out.ok = walkCompanies(lever, out, [&] {
            // This array alone sets the columns and their order, as the format has no header line.
            // Tabs inside a value become spaces.
            const st::Field* fields[] = {&c.navn,   &c.kontakt, &c.email,  &c.telefon,  &c.telefax,
                                         &c.privat, &c.gate,    &c.postnr, &c.poststed, &c.http};
            QString l;
            for (size_t i = 0; i < std::size(fields); ++i)
                l += (i ? tab : QString()) + bare(text(*fields[i]), tab);
            lines.line(l);
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::TmXml: {
        // The writer fills `bytes` through the buffer, so it must be closed before the array is
        // returned.
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        XmlWriter w;
        w.skipHeader();
        w.create(&buf, QString());
        w.openElement(QStringLiteral("TmXML"));
        w.setAttributes(
            QStringLiteral("Version=\"1\" InterchangeNo=\"23\" InterchangeType=\"CC\""));
        w.openElement(QStringLiteral("Interchange"));
        w.valueElement(QStringLiteral("Sender"), QStringLiteral("OFF"));
        w.valueElement(QStringLiteral("Receiver"), QStringLiteral("ANY"));
        w.valueElement(QStringLiteral("User"), QStringLiteral("System"));
        w.valueElement(QStringLiteral("InterChangeDate"),
                       QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        w.closeElement(QStringLiteral("Interchange"));
        {
            // The inner block ends the progress window and turns the controls back on before the
            // document is finished. The root element opened above is closed only after it.
            Progress p(caption);
            ControlsOff off(lever, true);
            out.ok = walkCompanies(lever, out, [&] {
                // The same elements are written for every company, in this order. Name and mail
                // come from the record; the rest are fixed values or empty.
                const std::pair<const char*, QString> items[] = {
                    {"CompanyID", QStringLiteral("0")},
                    {"TmPrimaryKey", QStringLiteral("0")},
                    {"CompanyName", text(c.navn)},
                    {"Address", QString()},
                    {"Country", QString()},
                    {"Supplier", QStringLiteral("-1")},
                    {"Maker", QStringLiteral("0")},
                    {"Owner", QStringLiteral("0")},
                    {"ForwardAdr", QStringLiteral("0")},
                    {"Agent", QStringLiteral("0")},
                    {"Currency", QStringLiteral("NOK")},
                    {"E-mail", text(c.email)},
                    {"QAExperience", QString()},
                    {"QAApproved", QString()},
                    {"QAGrade", QString()},
                    {"QAYear", QStringLiteral("0")},
                    {"CompanyM", QString()}};
                w.openElement(QStringLiteral("Company"));
                for (const auto& [name, value] : items)
                    w.valueElement(QString::fromLatin1(name), value);
                w.closeElement(QStringLiteral("Company"));
                ++out.records;
                return true;
            });
        }
        w.closeElement(QStringLiteral("TmXML"));
        w.close();
        return bytes;
    }
    case AddressFormat::VCard30:
    case AddressFormat::VCard40: {
        const bool v4 = f == AddressFormat::VCard40;
        Lines lines(CodePage::Utf8, "\r\n");
        Progress p(caption);
        ControlsOff off(lever, true);
        const QString tel = v4 ? QStringLiteral("TEL;TYPE=") : QStringLiteral("TEL;TYPE=");
        out.ok = walkCompanies(lever, out, [&] {
            const QString nr = text(c.nr);
            const QString company = text(c.navn);
            // Built from the company number and not the name, so a renamed company keeps its
            // identity. The contact cards below point back to it.
            const QString companyUid = uidFor(QStringLiteral("Lever:") + nr);
            vLine(lines, QStringLiteral("BEGIN:VCARD"));
            vLine(lines, v4 ? QStringLiteral("VERSION:4.0") : QStringLiteral("VERSION:3.0"));
            if (v4)
                vLine(lines, QStringLiteral("KIND:org"));
            vLine(lines, QStringLiteral("UID:") + companyUid);
            vLine(lines, QStringLiteral("FN:") + vEscape(company));
            // Version 3.0 requires N even for a company, so the name fills the first of its five
            // parts. Version 4.0 does not require it, and KIND tells there that the card is for an
            // organisation.
            if (!v4)
                vLine(lines, QStringLiteral("N:") +
                                 vList({company, QString(), QString(), QString(), QString()}));
            vLine(lines, QStringLiteral("ORG:") + vEscape(company));
            // The address is written if at least one of the four values is there. The test is
            // needed because vList would otherwise give a line of six semicolons.
            if (!(text(c.post).isEmpty() && text(c.gate).isEmpty() && text(c.poststed).isEmpty() &&
                  text(c.postnr).isEmpty()))
                vLine(lines, QStringLiteral("ADR;TYPE=") +
                                 (v4 ? QStringLiteral("work") : QStringLiteral("WORK")) +
                                 QLatin1Char(':') +
                                 vList({text(c.post), QString(), text(c.gate), text(c.poststed),
                                        QString(), text(c.postnr), QString()}));
            vProp(lines, tel + (v4 ? QStringLiteral("work,voice") : QStringLiteral("WORK,VOICE")),
                  text(c.telefon));
            vProp(lines, tel + (v4 ? QStringLiteral("work,fax") : QStringLiteral("WORK,FAX")),
                  text(c.telefax));
            vProp(lines, tel + (v4 ? QStringLiteral("cell") : QStringLiteral("CELL")),
                  text(c.mobil));
            vProp(lines, tel + (v4 ? QStringLiteral("home,voice") : QStringLiteral("HOME,VOICE")),
                  text(c.privat));
            vProp(lines,
                  v4 ? QStringLiteral("EMAIL;TYPE=work") : QStringLiteral("EMAIL;TYPE=INTERNET"),
                  text(c.email));
            vProp(lines, QStringLiteral("URL"), text(c.http));
            // The commas in the trade text are escaped, so "Bygg, anlegg" stays one category
            // instead of becoming two.
            vProp(lines, QStringLiteral("CATEGORIES"), text(c.bransje));
            vLine(lines, QStringLiteral("END:VCARD"));
            ++out.records;
            // Starts again for each company and goes up for each person card written, giving the
            // people of one company separate identifiers.
            int position = 0;
            auto person = [&](const QString& name, const QString& title, const QString& dept,
                              std::initializer_list<std::pair<QString, QString>> phones,
                              const QString& mail) {
                // A blank name makes no card and uses no number.
                if (name.trimmed().isEmpty())
                    return;
                const NameParts n = SplitName(name, NameSplit::B);
                vLine(lines, QStringLiteral("BEGIN:VCARD"));
                vLine(lines, v4 ? QStringLiteral("VERSION:4.0") : QStringLiteral("VERSION:3.0"));
                if (v4)
                    vLine(lines, QStringLiteral("KIND:individual"));
                // The company number and the person's place give the text behind the identifier:
                // the first two people at company 12 are "Kontakt:12:0" and "Kontakt:12:1". It
                // follows the order of the named people, so a change in that order changes who has
                // which identifier.
                vLine(lines, QStringLiteral("UID:") +
                                 uidFor(QStringLiteral("Kontakt:%1:%2").arg(nr).arg(position++)));
                vLine(lines, QStringLiteral("FN:") + vEscape(name));
                vLine(lines, QStringLiteral("N:") +
                                 vList({n.surname, n.given, QString(), QString(), QString()}));
                // The department is a second part of ORG, so it needs vList and a raw semicolon.
                // Without a department there is just the company, with no separator left hanging.
                vLine(lines, QStringLiteral("ORG:") +
                                 (dept.isEmpty() ? vEscape(company) : vList({company, dept})));
                vProp(lines, QStringLiteral("TITLE"), title);
                // Callers give the types in capitals as for version 3.0, and version 4.0 gets them
                // in small letters. vProp drops the numbers that are empty.
                for (const auto& [type, number] : phones)
                    vProp(lines, tel + (v4 ? type.toLower() : type), number);
                vProp(lines,
                      v4 ? QStringLiteral("EMAIL;TYPE=work")
                         : QStringLiteral("EMAIL;TYPE=INTERNET"),
                      mail);
                // Ties the person to the company card through its identifier. The company card is
                // written first, so it already stands above in the same file.
                if (v4)
                    vLine(lines, QStringLiteral("RELATED:") + companyUid);
                vLine(lines, QStringLiteral("END:VCARD"));
                ++out.records;
            };
            // The contact person in the company record gets a card without numbers or mail, since
            // those values are on the company's own card.
            person(text(c.kontakt), QString(), QString(), {}, QString());
            walkContacts(*ahead, *k, [&] {
                person(text(k->kontakt), text(k->stilling), text(k->avdeling),
                       {{QStringLiteral("WORK,VOICE"), text(k->telefon)},
                        {QStringLiteral("WORK,FAX"), text(k->telefax)},
                        {QStringLiteral("CELL"), text(k->mobil)},
                        {QStringLiteral("HOME,VOICE"), text(k->privat)}},
                       text(k->email));
            });
            return true;
        });
        return std::move(lines.bytes());
    }
    case AddressFormat::CsvExcel: {
        const QChar sep(u';');
        Lines lines(CodePage::Utf8, "\r\n");
        // The byte order mark must be the first thing in the file, as it lets a spreadsheet see
        // that the text is UTF-8. It is assigned before the heading, because an assignment later
        // would wipe the lines already there.
        lines.bytes() = QByteArray("\xEF\xBB\xBF");
        Progress p(caption);
        ControlsOff off(lever, true);
        // Runs parallel to the field array inside the walk: 14 headings for 14 fields in the same
        // order. A new column has to go into both at the same place.
        const char* headings[] = {"Navn",    "Kontaktperson", "Gateadresse", "Postadresse",
                                  "Postnr",  "Poststed",      "Telefon",     "Telefaks",
                                  "Mobil",   "Privattelefon", "E-post",      "Hjemmeside",
                                  "Bransje", "Org.nr."};
        QString head;
        for (size_t i = 0; i < std::size(headings); ++i)
            head += (i ? QString(sep) : QString()) + QString::fromUtf8(headings[i]);
        lines.line(head);
        out.ok = walkCompanies(lever, out, [&] {
            const st::Field* fields[] = {&c.navn,     &c.kontakt, &c.gate,    &c.post,  &c.postnr,
                                         &c.poststed, &c.telefon, &c.telefax, &c.mobil, &c.privat,
                                         &c.email,    &c.http,    &c.bransje, &c.orgnr};
            QString l;
            for (size_t i = 0; i < std::size(fields); ++i)
                l += (i ? QString(sep) : QString()) +
                     rfcField(spreadsheetSafe(text(*fields[i])), sep);
            lines.line(l);
            ++out.records;
            return true;
        });
        return std::move(lines.bytes());
    }
    // These two change an existing set of keys and go through ExportIntoIni. Here they give no
    // bytes and touch no record.
    case AddressFormat::SmsSender:
    case AddressFormat::TelesFax:
        break;
    }
    return {};
}

void tellUser(const QString& text) {
    fnd::ui().messageBox(QStringLiteral("FEIL"), text);
}

} // namespace

// Built on the first call and kept for the rest of the run, so references and pointers into it
// stay valid. The two flags that end each entry are editsIniFile and usesContacts: the first
// chooses the path in RunAddressExport, the second makes formatBytes set up the contact objects.
const std::vector<AddressFormatInfo>& AddressFormats() {
    using F = AddressFormat;
    const QString ldif = QStringLiteral("Eksporterer til LDIF-format");
    const QString outlook = QStringLiteral("Eksporterer til Outlook Express CSV-format");
    const QString ex = QStringLiteral("export");
    static const std::vector<AddressFormatInfo> formats = {
        {F::LdifContacts, QStringLiteral("ldif-kontakter"), ldif, ex,
         QStringLiteral("adresser.ldif"), false, true},
        {F::LdifCompanies, QStringLiteral("ldif-firmaer"), ldif, ex,
         QStringLiteral("adresser.ldif"), false, false},
        {F::VCard, QStringLiteral("vcard"), QStringLiteral("Eksporterer til V-Card"), ex,
         QStringLiteral("firmaer.vcf"), false, false},
        {F::SmsSender, QStringLiteral("sms"), QStringLiteral("Eksporterer til Microsoft SMSSender"),
         QString(), QStringLiteral("SMSSender/phonebook.pbs"), true, true},
        {F::FaxWorks, QStringLiteral("faxworks"), QString(), QString(), QString(), false, false},
        {F::SmartCenter, QStringLiteral("smartcenter"),
         QStringLiteral("Oppdaterer Lotus SmartCenter, Adressebok"), ex,
         QStringLiteral("ADRESSE.TXT"), false, true},
        {F::TelesFax, QStringLiteral("telesfax"), QStringLiteral("Oppdaterer TeleS FAX"), ex,
         QStringLiteral("faxlite.ini"), true, false},
        {F::Fax2Send, QStringLiteral("fax2send"),
         QStringLiteral("Eksporterer til Fax2Send CSV-fil"), QStringLiteral("export\\csv"),
         QStringLiteral("Fax2SendPhones.txt"), false, false},
        {F::OutlookCsv, QStringLiteral("outlook-csv"), outlook, ex, QStringLiteral("ADRESSE.CSV"),
         false, false},
        {F::Csv, QStringLiteral("csv"), outlook, ex, QStringLiteral("ADRESSE.CSV"), false, false},
        {F::GnomeCard, QStringLiteral("gnomecard"), QStringLiteral("Oppdaterer Gnome Adressebok"),
         ex, QStringLiteral("Vindral.gcrd"), false, false},
        {F::Squirrelmail, QStringLiteral("squirrelmail"),
         QStringLiteral("Exporterer adressebok til Squirrelmail"), ex, QString(), false, false},
        {F::Tab, QStringLiteral("tab"), QStringLiteral("Eksporterer til TAB-separert fil"), ex,
         QStringLiteral("ADRESSE.TXT"), false, false},
        {F::TmXml, QStringLiteral("tmxml"), QStringLiteral("Eksporterer til TMMaster axv"), ex,
         QStringLiteral("firmaer.axv"), false, false},
        {F::VCard30, QStringLiteral("vcard30"), QStringLiteral("Eksporterer til vCard 3.0"), ex,
         QStringLiteral("firmaer-3.0.vcf"), false, true},
        {F::VCard40, QStringLiteral("vcard40"), QStringLiteral("Eksporterer til vCard 4.0"), ex,
         QStringLiteral("firmaer-4.0.vcf"), false, true},
        {F::CsvExcel, QStringLiteral("csv-excel"),
         QStringLiteral("Eksporterer til CSV for Excel (norsk)"), ex, QStringLiteral("firmaer.csv"),
         false, false},
    };
    return formats;
}

// The reference points into the static list, so callers may hold on to it. A format without an
// entry gets the first one in the list, not an error.
const AddressFormatInfo& FormatInfo(AddressFormat f) {
    for (const auto& i : AddressFormats())
        if (i.format == f)
            return i;
    return AddressFormats().front();
}

// The match is exact, with capitals and small letters kept apart. An unknown name gives no value,
// unlike FormatInfo with its fallback.
std::optional<AddressFormat> FormatByCliName(const QString& name) {
    for (const auto& i : AddressFormats())
        if (i.cliName == name)
            return i.format;
    return std::nullopt;
}

QString DefaultExportFile(AddressFormat f) {
    const AddressFormatInfo& info = FormatInfo(f);
    switch (f) {
    case AddressFormat::SmsSender:
        // Folder and file name are joined with nothing between them, here and below, so the folder
        // text has to bring its own separator at the end.
        return orvika::core::environment::AppDataFolder() + info.fileName;
    case AddressFormat::FaxWorks:
        // The only format whose path comes from the settings. The text is passed on as stored.
        return FaxWorksFileSetting();
    case AddressFormat::Squirrelmail:
        // The file is named after the current user, which is why the entry in AddressFormats has
        // no file name.
        return orvika::core::environment::brattolipath(info.folder) +
               orvika::core::environment::CurrentUserName() + QStringLiteral(".abook");
    default:
        return orvika::core::environment::brattolipath(info.folder) + info.fileName;
    }
}

// Cuts at the last space, so "Kari Anne Berg" gives "Kari Anne" and "Berg". The text is made one
// line and cut to 50 characters before the space is looked for, and each part is then cut to the
// limit of the split. In a longer name the surname is therefore whatever follows the last space
// within the first 50.
NameParts SplitName(const QString& name, NameSplit split) {
    const int limit = split == NameSplit::C ? 40 : 30;
    const QString n = oneLine(name).left(50);
    if (n.isEmpty())
        return {};
    const qsizetype space = n.lastIndexOf(QLatin1Char(' '));
    if (space < 0) {
        // With no space the split decides: "Berg" is a given name under A and a surname under B
        // and C.
        if (split == NameSplit::A)
            return {n.left(limit), QString()};
        return {QString(), n.left(limit)};
    }
    return {n.left(space).left(limit), n.mid(space + 1).left(limit)};
}

// One letter of the given name and two of the surname: "Kari Berg" gives "KBE". A name of one word
// arrives here as a surname, so "Berg" gives "BE". Nothing makes the result unique.
QString SquirrelNickname(const NameParts& parts) {
    return (parts.given.left(1) + parts.surname.left(2)).toUpper();
}

int ProgressStep(int done, int total) {
    // An empty table, or a count that is not positive, gives 0 and avoids a division by zero.
    if (total <= 0)
        return 0;
    // Widened before the multiplication, since 100 times a large record count would not fit in an
    // int.
    const qint64 num = qint64(done) * 100;
    qint64 q = num / total;
    // Twice the remainder is set against the total to find the half without fractions. An exact
    // half goes to the even number: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives
    // 38.
    const qint64 r2 = 2 * (num % total);
    if (r2 > total || (r2 == total && (q % 2) == 1))
        ++q;
    return int(q);
}

// The outcome may be null when the caller wants just the bytes. One that is passed in is cleared
// first, so counts from an earlier run do not add up.
QByteArray ExportBytes(AddressFormat f, st::Table& companies, st::Table& contacts,
                       ExportOutcome* outcome) {
    ExportOutcome local;
    ExportOutcome& out = outcome ? *outcome : local;
    out = ExportOutcome{};
    return formatBytes(f, companies, contacts, out);
}

// Changes the keys in memory only; loading and saving are up to the caller. Formats that do not
// edit an INI file get an untouched outcome back.
ExportOutcome ExportIntoIni(AddressFormat f, st::Table& lever, st::Table& kontakt,
                            settings::IniFile& ini) {
    ExportOutcome out;
    const AddressFormatInfo& info = FormatInfo(f);
    CompanyFields c(lever);
    if (f == AddressFormat::SmsSender) {
        const QString general = QStringLiteral("General");
        ini.setValue(general, QStringLiteral("NumOfContacts"), QStringLiteral("0"));
        ContactFields k(kontakt.definition());
        ContactsAhead ahead(lever, kontakt);
        Progress p(info.caption);
        int n = 0;
        // Writes one numbered section and skips those without a mobile number. The number goes up
        // only for entries written, so the sections run 1, 2, 3 with no gaps, companies and
        // contacts mixed in the order of the walk.
        auto entry = [&](const QString& name, const QString& cell) {
            if (cell.isEmpty())
                return;
            const QString section = QString::number(++n);
            ini.setValue(section, QStringLiteral("DisplayedName"), oneLine(name));
            ini.setValue(section, QStringLiteral("CellNumber"), oneLine(cell));
            ++out.records;
        };
        out.ok = walkCompanies(lever, out, [&] {
            entry(text(c.navn), text(c.mobil));
            walkContacts(ahead, k, [&] { entry(text(k.kontakt), text(k.mobil)); });
            return true;
        });
        // Replaces the zero set at the start with the number of sections written.
        ini.setValue(general, QStringLiteral("NumOfContacts"), QString::number(n));
        return out;
    }
    if (f == AddressFormat::TelesFax) {
        const QString section = QStringLiteral("ETB-Lite");
        Progress p(info.caption);
        ControlsOff off(lever, true);
        int e = 1;
        out.ok = walkCompanies(lever, out, [&] {
            const QString fax = text(c.telefax);
            if (fax.isEmpty())
                return true;
            // `e` is the number the next entry would get, so the test fails once the list is full.
            // Later companies with a fax number are only counted, and RunAddressExport tells the
            // user how many there were.
            if (e > kTelesFaxMaxEntries) {
                ++out.leftOut;
                return true;
            }
            const NameParts n = SplitName(text(c.kontakt), NameSplit::A);
            const QString names = QStringLiteral(",|");
            // The value reads "Berg,Kari|Firma AS|number". The comma divides only the two names,
            // so it is cleared from them but may stay in the company name. The bar divides all
            // three parts and is cleared everywhere.
            ini.setValue(section, QString::number(e),
                         bare(n.surname, names) + QLatin1Char(',') + bare(n.given, names) +
                             QLatin1Char('|') + bare(text(c.navn), QStringLiteral("|")) +
                             QLatin1Char('|') + bare(fax, QStringLiteral("|")));
            ++e;
            ++out.records;
            return true;
        });
        // Since `e` has already moved past the last entry, three entries give 4 here.
        ini.setValue(section, QStringLiteral("LastID"), QString::number(e));
        return out;
    }
    return out;
}

ExportOutcome RunAddressExport(AddressFormat f, st::Table& companies, st::Table& contacts,
                               const QString& fileName) {
    ExportOutcome out;
    QString error;
    if (FormatInfo(f).editsIniFile) {
        // This format only adds to a file that is already there, so a missing one is reported
        // before anything is loaded.
        if (f == AddressFormat::TelesFax && !QFileInfo(fileName).isFile()) {
            out.error = QStringLiteral("Filen finnes ikke: ") + fileName;
            tellUser(out.error);
            return out;
        }
        settings::IniFile ini;
        // Set before the load, so that it is in force when the file is read.
        ini.setKeepLineEnds(true);
        if (!ini.load(fileName)) {
            out.error = QStringLiteral("Kan ikke lese ") + fileName;
            tellUser(out.error);
            return out;
        }
        // The edits live in `ini` until save() runs. When the walk could not start, the function
        // returns without saving and the file stays as it was.
        out = ExportIntoIni(f, companies, contacts, ini);
        if (!out.ok)
            return out;
        if (!ini.save(&error)) {
            out.ok = false;
            // Both values go in with one arg() call, so a "%2" that happens to be in the file name
            // is not taken for a place to fill.
            out.error =
                QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(fileName, error);
            tellUser(out.error);
            return out;
        }
        // Not an error: the file is saved and ok stays set. The message only tells that some
        // companies did not fit.
        if (out.leftOut > 0)
            fnd::ui().messageBox(
                QStringLiteral("Teles.FAX"),
                QStringLiteral(
                    "Teles.FAX har plass til %1 oppføringer. %2 firmaer med telefaks ble "
                    "ikke tatt med.")
                    .arg(kTelesFaxMaxEntries)
                    .arg(out.leftOut));
        return out;
    }
    // The content is complete before the file is touched, so a failure during the walk leaves an
    // earlier export whole.
    const QByteArray bytes = ExportBytes(f, companies, contacts, &out);
    if (!out.ok)
        return out;
    if (!fnd::WriteFileAtomically(fileName, bytes, &error)) {
        out.ok = false;
        out.error =
            QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(fileName, error);
        // FaxWorks ends without a word when its file cannot be made.
        if (f != AddressFormat::FaxWorks)
            tellUser(out.error);
    }
    return out;
}

ExportOutcome StartAddressExport(AddressFormat f, st::Table& companies, st::Table& contacts) {
    const QString start = DefaultExportFile(f);
    QString chosen;
    // This format edits a file that must exist, so the user picks one to open. The others may name
    // a new file.
    if (f == AddressFormat::TelesFax)
        chosen = fnd::ui().chooseOpenFile(QString(), start, QString());
    else
        chosen = fnd::ui().chooseSaveFile(QString(), start, QString());
    // A cancelled dialog gives an empty outcome without an error text, and no message is shown.
    if (chosen.isEmpty())
        return {};
    // The SMS sender reads its phone book from one place only; the dialog just confirms.
    const QString target = f == AddressFormat::SmsSender ? start : chosen;
    return RunAddressExport(f, companies, contacts, target);
}

QString FaxWorksFileSetting() {
    // Held in a named object so that the section lasts through the read below. The setter does the
    // same and must use the same section name.
    const settings::SettingsSection section(QStringLiteral("STANDARD"));
    return settings::ReadString(kFaxWorksKey);
}

void SetFaxWorksFileSetting(const QString& fileName) {
    const settings::SettingsSection section(QStringLiteral("STANDARD"));
    settings::WriteString(kFaxWorksKey, fileName);
}

} // namespace orvika::core::exchange
