/*
 * Turns address files of other programs into import entries whose values carry the register's
 * field names. The device versions go through fromDevice, which reads within a size bound and
 * passes the bytes to the matching Bytes function; that splits them into checked lines and builds
 * records from them. Outlook and Lotus records are read straight from those lines, while vCard and
 * LDIF lines are unfolded first. Text with neither a byte order mark nor a named charset is taken
 * as UTF-8 if it decodes cleanly, else as Windows-1252. A broken file gives an error with its line
 * and no entries.
 */
#include "importparsers.h"

#include "foundation/codec.h"
#include "foundation/textutil.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <optional>

namespace orvika::core::exchange {

namespace fnd = orvika::core::foundation;

// ---- values ------------------------------------------------------------------------------

QString ImportValues::value(const QString& field) const {
    // Fields are found by exact name, case included, so E_Mail and E-mail are two different
    // fields. A field that was never set reads as empty.
    for (const auto& [f, v] : m_items)
        if (f == field)
            return v;
    return {};
}

// Empty text is ignored, so a missing value in a file cannot wipe one set earlier, and set()
// cannot be used to clear a field. Other text replaces the old value in place.
void ImportValues::set(const QString& field, const QString& text) {
    if (text.isEmpty())
        return;
    for (auto& [f, v] : m_items)
        if (f == field) {
            v = text;
            return;
        }
    m_items.append({field, text});
}

// Lets the first value found win, where set() lets the last one win.
void ImportValues::setIfEmpty(const QString& field, const QString& text) {
    if (value(field).isEmpty())
        set(field, text);
}

// Blank text counts as empty here although set() stores it, so an entry holding nothing but spaces
// is still empty.
bool ImportValues::isEmpty() const {
    for (const auto& [f, v] : m_items)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

// Blank parts leave no double spaces behind: "A", " " and "B " give "A B".
QString JoinName(std::initializer_list<QString> parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

namespace {

bool isUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error too. Plain ASCII passes,
    // which does no harm since both encodings read it alike; a lone byte F8, the Windows-1252 ø,
    // fails.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = d.decode(bytes);
    return !d.hasError();
}

QString decodeAs(const QByteArray& bytes, bool utf8) {
    return utf8 ? QString::fromUtf8(bytes) : fnd::decode(bytes, fnd::CodePage::Windows1252);
}

// A file split into lines, each checked: no line beyond the bound, no NUL byte.
struct FileLines {
    std::vector<QByteArray> lines;
    // Not empty when the split was broken off; the lines must not be used then.
    QString error;
    // Counted from 1; 0 when the error concerns the file as a whole.
    int errorLine = 0;
};

// Starts from a fresh result, so entries read before the broken line are dropped and a refused
// file is never half imported.
ParseResult failed(const QString& error, int line) {
    ParseResult r;
    r.error = error;
    r.errorLine = line;
    return r;
}

FileLines splitLines(const QByteArray& bytes) {
    FileLines out;
    // Checked here as well as in readBounded, because the Bytes functions can be called without a
    // device.
    if (bytes.size() > kMaxImportBytes) {
        out.error = QStringLiteral("Filen er for stor til å importeres (mer enn %1 MB).")
                        .arg(kMaxImportBytes / (1024 * 1024));
        return out;
    }
    qsizetype start = 0;
    // The byte order mark is skipped so that it does not become part of the first header name or
    // key.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    int number = 0;
    // A line ends at LF, and one CR before it is dropped. A final LF adds no empty line, so "a\n"
    // is one line and "a\n\n" is two; a last line without LF still counts.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        // Removed before the length check, so a line of exactly the greatest length passes with
        // either kind of line end.
        if (line.endsWith('\r'))
            line.chop(1);
        ++number;
        // The length is measured in bytes, before any decoding.
        if (line.size() > kMaxLineLength) {
            out.error = QStringLiteral("Linje %1 er for lang (mer enn %2 tegn).")
                            .arg(number)
                            .arg(kMaxLineLength);
            out.errorLine = number;
            return out;
        }
        if (line.contains('\0')) {
            out.error =
                QStringLiteral("Linje %1 inneholder binære data; filen er ikke en tekstfil med "
                               "adresser.")
                    .arg(number);
            out.errorLine = number;
            return out;
        }
        out.lines.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

// Reads the whole device, bounded.
std::optional<QByteArray> readBounded(QIODevice& in, QString& error) {
    // Read in pieces so that the bound is checked on the way: an oversized source is stopped at
    // most one buffer past the limit instead of being read to its end.
    QByteArray all;
    char buf[65536];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            error = QStringLiteral("Lesefeil i fil: ") + in.errorString();
            return std::nullopt;
        }
        if (n == 0) {
            // On a sequential device a read of 0 bytes may only mean that nothing has arrived yet,
            // so it gets up to 30 seconds to deliver more. On a file 0 is the end.
            if (in.isSequential() && in.waitForReadyRead(30000))
                continue;
            break;
        }
        all.append(buf, n);
        if (all.size() > kMaxImportBytes) {
            error = QStringLiteral("Filen er for stor til å importeres (mer enn %1 MB).")
                        .arg(kMaxImportBytes / (1024 * 1024));
            return std::nullopt;
        }
    }
    return all;
}

template <class Parse> ParseResult fromDevice(QIODevice& in, Parse parse) {
    QString error;
    const auto bytes = readBounded(in, error);
    if (!bytes)
        return failed(error, 0);
    return parse(*bytes);
}

// ---- Outlook CSV -------------------------------------------------------------------------

struct OutlookColumn {
    // Written in upper case because the header cell is upper-cased before the comparison. Some
    // names occur twice, for the private and then the work address, so the order of the rows
    // decides which one a header cell gets. ParseOutlookCsvBytes also reads rows 0 and 1 by their
    // index.
    const char* name;
    const char* field; // nullptr: read and dropped
};

// The columns of the Outlook Express address-book export, in its order.
const OutlookColumn kOutlookColumns[26] = {
    {"FORNAVN", nullptr},
    {"ETTERNAVN", nullptr},
    {"MELLOMNAVN", nullptr},
    {"NAVN", "Kontakt"},
    {"KALLENAVN", nullptr},
    {"E-POSTADRESSE", "E_Mail"},
    {"ADRESSE, PRIVAT", nullptr},
    {"BY", nullptr},
    {"POSTNUMMER", nullptr},
    {"POSTSTED", nullptr},
    {"LAND", nullptr},
    {"TELEFON, PRIVAT", "Privattelefon"},
    {"ADRESSE, ARBEID", "Gateadresse"},
    {"BY", nullptr},
    {"POSTNUMMER", "Postnr"},
    {"POSTSTED", "Poststed"},
    {"LAND", nullptr},
    {"FIRMAETS WEB-SIDE", "Http"},
    {"TELEFON, ARBEID", "Telefon"},
    {"TELEFAKS, ARBEID", "Telefax"},
    {"PERSONSØKER", nullptr},
    {"FIRMA", "Navn"},
    {"TITTEL", nullptr},
    {"AVDELING", nullptr},
    {"KONTOR", nullptr},
    {"MERKNADER", "Notat"},
};

// The fields of one CSV record starting at line `i`; a quoted field may go on over
// several lines. False when the file ends inside quotes.
bool csvRecord(const std::vector<QString>& lines, size_t& i, QStringList& fields) {
    // On return `i` stands on the last line the record used, not on the line after it, so the
    // caller's own ++i leads to the next record.
    fields.clear();
    QString cur;
    bool inQuotes = false;
    bool quoted = false;
    for (;;) {
        const QString& line = lines[i];
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar c = line[k];
            if (inQuotes) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field is one quote character: "say ""hi"""
                    // gives say "hi". A single one closes the field.
                    if (k + 1 < line.size() && line[k + 1] == QLatin1Char('"')) {
                        cur += c;
                        ++k;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    cur += c;
                }
            } else if (c == QLatin1Char(';')) {
                fields << cur;
                cur.clear();
                quoted = false;
            } else if (c == QLatin1Char('"') && cur.isEmpty() && !quoted) {
                inQuotes = quoted = true;
            } else {
                cur += c;
            }
        }
        if (!inQuotes)
            break;
        // The quotes are still open at the end of the line. The text goes on with the next line,
        // joined by a newline, because splitLines took the line ends away; with no next line the
        // record is broken.
        if (i + 1 >= lines.size())
            return false;
        ++i;
        cur += QLatin1Char('\n');
    }
    // The last field has no separator after it and is added here, so "a;" gives two fields, the
    // second one empty.
    fields << cur;
    return true;
}

} // namespace

// Makes the same choice of encoding for text that comes without a named charset; a byte order mark
// settles it and is cut off.
QString DecodeUnnamedText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return decodeAs(bytes, isUtf8(bytes));
}

ParseResult ParseOutlookCsvBytes(const QByteArray& bytes) {
    FileLines fl = splitLines(bytes);
    if (!fl.error.isEmpty())
        return failed(fl.error, fl.errorLine);
    // Decided once over the whole file, so one byte sequence that is not UTF-8 turns all lines to
    // Windows-1252 and a file never mixes the two.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF") || isUtf8(bytes);
    std::vector<QString> lines;
    lines.reserve(fl.lines.size());
    for (const QByteArray& l : fl.lines)
        lines.push_back(decodeAs(l, utf8));
    ParseResult r;
    // An empty file is no error; it gives no entries.
    if (lines.empty())
        return r;
    size_t i = 0;
    QStringList header;
    // The header may itself run over several lines; `i` then stands on its last one, and the
    // record loop starts after that.
    if (!csvRecord(lines, i, header))
        return failed(QStringLiteral("Linje 1: et felt i anførselstegn slutter aldri."), 1);
    // Each header position takes the first unused column of exactly that name.
    std::vector<int> columnAt;
    // Keeps repeated names apart: the first POSTNUMMER takes row 8, which is dropped, and the
    // second takes row 14, which goes to Postnr. A header cell with an unknown name gets -1 and
    // its values are skipped.
    bool used[26] = {};
    for (const QString& h : header) {
        const QString name = h.trimmed().toUpper();
        int found = -1;
        for (int c = 0; c < 26 && found < 0; ++c)
            if (!used[c] && name == QString::fromUtf8(kOutlookColumns[c].name))
                found = c;
        if (found >= 0)
            used[found] = true;
        columnAt.push_back(found);
    }
    QStringList fields;
    for (++i; i < lines.size(); ++i) {
        // Taken before csvRecord moves `i`, so entries and errors name the line where the record
        // begins, even when a quoted field runs on.
        const int first = int(i) + 1;
        if (lines[i].trimmed().isEmpty())
            continue; // a blank line is no record
        if (!csvRecord(lines, i, fields))
            return failed(
                QStringLiteral("Linje %1: et felt i anførselstegn slutter aldri.").arg(first),
                first);
        ImportEntry e;
        e.line = first;
        QString given, family;
        // Cells beyond the header have no column and are ignored; a record shorter than the header
        // leaves the remaining fields unset.
        for (qsizetype k = 0; k < fields.size() && k < qsizetype(columnAt.size()); ++k) {
            const int c = columnAt[size_t(k)];
            if (c < 0)
                continue;
            // First and last name have no field of their own. They are held back and fill Kontakt
            // after the loop if the NAVN column gave nothing.
            if (c == 0)
                given = fields[k];
            else if (c == 1)
                family = fields[k];
            else if (kOutlookColumns[c].field)
                e.company.set(QString::fromLatin1(kOutlookColumns[c].field), fields[k]);
        }
        e.company.setIfEmpty(QStringLiteral("Kontakt"), JoinName({given, family}));
        // A line of bare separators still becomes an entry, with no values in it.
        r.entries.push_back(std::move(e));
    }
    return r;
}

// ---- Lotus Notes -------------------------------------------------------------------------

ParseResult ParseLotusBytes(const QByteArray& bytes, bool contacts) {
    FileLines fl = splitLines(bytes);
    if (!fl.error.isEmpty())
        return failed(fl.error, fl.errorLine);
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF") || isUtf8(bytes);
    ParseResult r;
    struct Doc {
        int line = 0;
        // Set by the first known key, so a document without one makes no entry.
        bool any = false;
        QString mail, internet, company, cell, office, web, last, first;
    } doc;
    // Turns the collected document into an entry and starts an empty one. It runs at each
    // $Revisions: line and once after the last line, so a final document without that line is kept
    // too.
    auto finish = [&] {
        if (doc.any) {
            ImportEntry e;
            e.line = doc.line;
            ImportValues v;
            if (contacts) {
                // The internet address goes before the mail address, here and for companies.
                v.set(QStringLiteral("E-mail"), doc.internet.isEmpty() ? doc.mail : doc.internet);
                v.set(QStringLiteral("Mobil"), doc.cell);
                v.set(QStringLiteral("Telefon"), doc.office);
                v.set(QStringLiteral("Kontakt"), JoinName({doc.first, doc.last}));
                e.contacts.push_back(std::move(v));
            } else {
                v.set(QStringLiteral("E_Mail"), doc.internet.isEmpty() ? doc.mail : doc.internet);
                // Without a company name the person's name serves, last name first: last "B" and
                // first "A" give Navn "B A" and Kontakt "A B".
                v.set(QStringLiteral("Navn"),
                      doc.company.isEmpty() ? JoinName({doc.last, doc.first}) : doc.company);
                v.set(QStringLiteral("Mobil"), doc.cell);
                v.set(QStringLiteral("Telefon"), doc.office);
                v.set(QStringLiteral("Http"), doc.web);
                v.set(QStringLiteral("Kontakt"), JoinName({doc.first, doc.last}));
                e.company = std::move(v);
            }
            r.entries.push_back(std::move(e));
        }
        doc = Doc{};
    };
    // Each key points at the Doc member it fills, so a new key needs a row here and a member
    // there. Keys marked false are passed over when contacts are read, and then they do not start
    // a document either.
    const struct {
        const char* key;
        QString Doc::*into;
        bool forContacts;
    } keys[] = {
        {"MailAddress:", &Doc::mail, true},
        {"InternetAddress:", &Doc::internet, true},
        {"CompanyName:", &Doc::company, false},
        {"CellPhoneNumber:", &Doc::cell, true},
        {"OfficePhoneNumber:", &Doc::office, true},
        {"WebSite:", &Doc::web, false},
        {"LastName:", &Doc::last, true},
        {"FirstName:", &Doc::first, true},
    };
    int number = 0;
    for (const QByteArray& raw : fl.lines) {
        ++number;
        const QString line = decodeAs(raw, utf8);
        if (line.startsWith(QLatin1String("$Revisions:"))) {
            finish();
            continue;
        }
        // Keys match at the very start of the line with their case as written; other lines are
        // ignored.
        for (const auto& k : keys) {
            if (contacts && !k.forContacts)
                continue;
            const QLatin1String key(k.key);
            if (!line.startsWith(key))
                continue;
            if (!doc.any)
                doc.line = number;
            doc.any = true;
            // The value is cut to 255 characters before TrimSpaces. A key that occurs again in the
            // same document replaces the earlier value.
            doc.*k.into = fnd::TrimSpaces(line.mid(key.size()).left(255));
            break;
        }
    }
    finish();
    return r;
}

// ---- vCard -------------------------------------------------------------------------------

namespace {

struct Property {
    QString name;       // upper case, group taken off
    QStringList types;  // upper case
    QStringList values; // structured components, unescaped
    QString text;       // the whole value, unescaped
    QString param(const char*) const;
    // Parameters other than TYPE, ENCODING and PREF, by upper-case name; the values keep their
    // case and lose surrounding quotes.
    QHash<QString, QString> params;
};

QString Property::param(const char* key) const {
    return params.value(QString::fromLatin1(key));
}

// Resolves \n, \N and an escaped backslash, semicolon, comma or colon. A backslash before another
// character, or at the very end, stays as text.
QString unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == QLatin1Char('n') || n == QLatin1Char('N')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\') || n == QLatin1Char(';') || n == QLatin1Char(',') ||
                n == QLatin1Char(':')) {
                out += n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QStringList splitComponents(const QString& s) {
    QStringList parts;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // An escaped pair is copied whole and resolved only after the split, so A\;B;C gives "A;B"
        // and "C". Unescaping first would turn the escaped semicolon into a separator.
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
        } else if (c == QLatin1Char(';')) {
            parts << unescape(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << unescape(cur);
    return parts;
}

// Gives bytes, not text, because one character may be spread over several codes: =C3=B8 becomes
// two bytes that are a single ø in UTF-8.
QByteArray decodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // An equals sign without two hex digits after it is kept as it is.
        if (c == '=' && i + 2 < in.size() + 0 && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out += char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else if (c == '=' && i + 1 == in.size()) {
            // a soft line break left at the very end
        } else {
            out += c;
        }
    }
    return out;
}

QString decodeCharset(const QByteArray& bytes, const QString& charset) {
    // The charset named by the card is tried first. If Qt does not know it, or the bytes do not
    // fit it, the choice falls back to the test used for unnamed text. Named UTF-8 is taken at its
    // word, with replacement characters for bad bytes.
    if (!charset.isEmpty()) {
        const QByteArray cs = charset.toLatin1();
        if (cs.compare("utf-8", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(bytes);
        QStringDecoder d(cs.constData());
        if (d.isValid()) {
            const QString s = d.decode(bytes);
            if (!d.hasError())
                return s;
        }
    }
    return decodeAs(bytes, isUtf8(bytes));
}

std::optional<Property> parseProperty(const QByteArray& line) {
    // The name part ends at the first colon outside a quoted parameter value.
    qsizetype colon = -1;
    // Quotes are tracked so that in X;P="a:b":c the value is c and not b":c.
    bool inQuote = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            inQuote = !inQuote;
        else if (line[i] == ':' && !inQuote) {
            colon = i;
            break;
        }
    }
    // Without a colon, or with nothing before it, the line is no property; the caller skips it and
    // the card goes on.
    if (colon <= 0)
        return std::nullopt;
    const QString head = QString::fromLatin1(line.left(colon));
    QStringList parts = head.split(QLatin1Char(';'));
    Property p;
    QString name = parts.takeFirst().trimmed().toUpper();
    // Takes off a group prefix, so item1.TEL is read as TEL.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name = name.mid(dot + 1);
    p.name = name;
    bool qp = false, binary = false;
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? QString() : part.left(eq)).trimmed().toUpper();
        QString val = (eq < 0 ? part : part.mid(eq + 1)).trimmed();
        // Unquoted before the types are split, so TYPE="work,voice" gives WORK and VOICE just as
        // the unquoted form does.
        if (val.startsWith(QLatin1Char('"')) && val.endsWith(QLatin1Char('"')) && val.size() >= 2)
            val = val.mid(1, val.size() - 2);
        const QString up = val.toUpper();
        // A parameter without a name, as in TEL;WORK;FAX, is read like TYPE=. Encodings can be
        // written bare as well, so they are picked out before the rest become types.
        if (key.isEmpty() || key == QLatin1String("TYPE")) {
            if (up == QLatin1String("QUOTED-PRINTABLE"))
                qp = true;
            else if (up == QLatin1String("BASE64"))
                binary = true;
            else
                for (const QString& t : up.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    p.types << t.trimmed();
        } else if (key == QLatin1String("ENCODING")) {
            qp = qp || up == QLatin1String("QUOTED-PRINTABLE");
            binary = binary || up == QLatin1String("B") || up == QLatin1String("BASE64");
        } else if (key == QLatin1String("PREF")) {
            // The number in PREF=1 is dropped; preferred is a plain yes or no here.
            p.types << QStringLiteral("PREF");
        } else {
            p.params.insert(key, val);
        }
    }
    if (binary)
        return std::nullopt; // pictures and keys: nothing the register keeps
    // The order matters: quoted-printable gives the bytes, the charset turns them into text, and
    // only then are components split and escapes resolved.
    QByteArray value = line.mid(colon + 1);
    if (qp)
        value = decodeQuotedPrintable(value);
    const QString raw = decodeCharset(value, p.param("CHARSET"));
    p.values = splitComponents(raw);
    p.text = unescape(raw);
    return p;
}

struct Card {
    int line = 0;
    std::vector<Property> props;
    // Points into props, so the result is valid only while the card's list is left unchanged.
    const Property* first(const char* name) const {
        for (const auto& p : props)
            if (p.name == QLatin1String(name))
                return &p;
        return nullptr;
    }
    QString text(const char* name) const {
        const Property* p = first(name);
        return p ? p->text.trimmed() : QString();
    }
    // Components count from 0; a missing property or a short value gives an empty string.
    QString component(const char* name, int i) const {
        const Property* p = first(name);
        return p && i < p->values.size() ? p->values[i].trimmed() : QString();
    }
};

QString personName(const Card& c) {
    // N holds family, given and additional names in that order, so components 1, 2 and 0 put the
    // given name first: Family;Given;Middle becomes "Given Middle Family". FN is used when N
    // yields nothing.
    const QString fromN = JoinName({c.component("N", 1), c.component("N", 2), c.component("N", 0)});
    return fromN.isEmpty() ? c.text("FN") : fromN;
}

bool isOrganisation(const Card& c) {
    // An explicit mark, KIND or X-ABSHOWAS, settles it. Otherwise FN must equal the organisation's
    // name and N must not name a person: ORG:Firm with FN:Firm and N:Firm;;;; is an organisation,
    // while N:Firm;Ann is a person.
    const QString kind = c.text("KIND").toLower();
    if (kind == QLatin1String("org") || kind == QLatin1String("organization"))
        return true;
    if (c.text("X-ABSHOWAS").toUpper() == QLatin1String("COMPANY"))
        return true;
    const QString org = c.component("ORG", 0);
    if (org.isEmpty() || c.text("FN") != org)
        return false;
    // The family part alone carries the organisation's name, or there is no N at all.
    const Property* n = c.first("N");
    if (!n)
        return true;
    // Starts at 1 because the family part is judged separately below.
    for (int i = 1; i < n->values.size(); ++i)
        if (!n->values[i].trimmed().isEmpty())
            return false;
    const QString family = c.component("N", 0);
    return family.isEmpty() || family == org;
}

bool hasType(const Property& p, const char* t) {
    return p.types.contains(QLatin1String(t));
}

// Telephones, e-mail, address and the rest onto a company (`contact` false) or a contact.
void mapDetails(const Card& c, ImportValues& v, bool contact) {
    // The company and contact tables name the same things differently, so the field names depend
    // on the target.
    const QString home = contact ? QStringLiteral("Privat") : QStringLiteral("Privattelefon");
    const QString mail = contact ? QStringLiteral("E-mail") : QStringLiteral("E_Mail");
    QString preferredMail;
    for (const Property& p : c.props) {
        const QString value = p.text.trimmed();
        if (value.isEmpty())
            continue;
        if (p.name == QLatin1String("TEL")) {
            // The order of the tests decides where a number with several types goes: WORK with FAX
            // is a fax, and HOME with WORK counts as work. Pagers and text phones are dropped
            // here, since the last branch would otherwise store them as Telefon. The first number
            // of each kind is kept.
            if (hasType(p, "FAX"))
                v.setIfEmpty(QStringLiteral("Telefax"), value);
            else if (hasType(p, "CELL") || hasType(p, "MOBILE"))
                v.setIfEmpty(QStringLiteral("Mobil"), value);
            else if (hasType(p, "PAGER") || hasType(p, "TEXTPHONE"))
                continue;
            else if (hasType(p, "HOME") && !hasType(p, "WORK"))
                v.setIfEmpty(home, value);
            else
                v.setIfEmpty(QStringLiteral("Telefon"), value);
        } else if (p.name == QLatin1String("EMAIL")) {
            // The first address marked PREF is held back and replaces the first listed one after
            // the loop.
            if (hasType(p, "PREF") && preferredMail.isEmpty())
                preferredMail = value;
            v.setIfEmpty(mail, value);
        } else if (!contact && p.name == QLatin1String("URL")) {
            v.setIfEmpty(QStringLiteral("Http"), value);
        } else if (!contact && p.name == QLatin1String("CATEGORIES")) {
            v.setIfEmpty(QStringLiteral("Bransje"), value);
        } else if (!contact && p.name == QLatin1String("NOTE")) {
            v.setIfEmpty(QStringLiteral("Notat"), p.text);
        } else if (contact && p.name == QLatin1String("TITLE")) {
            v.setIfEmpty(QStringLiteral("Stilling"), value);
        }
    }
    if (!preferredMail.isEmpty())
        v.set(mail, preferredMail);
    if (contact)
        return;
    // The work address, else the first one.
    const Property* adr = nullptr;
    // Takes the first address and gives it up only for one typed WORK; once a WORK address is
    // held, later ones do not replace it.
    for (const Property& p : c.props)
        if (p.name == QLatin1String("ADR") &&
            (!adr || (hasType(p, "WORK") && !hasType(*adr, "WORK"))))
            adr = &p;
    if (adr) {
        auto part = [&](int i) {
            return i < adr->values.size() ? adr->values[i].trimmed() : QString();
        };
        v.setIfEmpty(QStringLiteral("Postadresse"), part(0));
        // Component 2 is the street; component 1, the extended address, stands in when the street
        // is empty.
        v.setIfEmpty(QStringLiteral("Gateadresse"), part(2).isEmpty() ? part(1) : part(2));
        v.setIfEmpty(QStringLiteral("Poststed"), part(3));
        v.setIfEmpty(QStringLiteral("Postnr"), part(5));
    }
}

} // namespace

ParseResult ParseVCardBytes(const QByteArray& bytes) {
    FileLines fl = splitLines(bytes);
    if (!fl.error.isEmpty())
        return failed(fl.error, fl.errorLine);
    // Logical lines: folded lines unfolded, quoted-printable soft breaks joined.
    struct Logical {
        QByteArray text;
        int line;
    };
    std::vector<Logical> logical;
    // A closing equals sign joins lines only if the part before the colon names quoted-printable.
    // Base64 data and plain web addresses may end in one as well and must not swallow the next
    // line.
    auto softBreak = [](const QByteArray& l) {
        if (!l.endsWith('='))
            return false;
        const qsizetype colon = l.indexOf(':');
        return colon > 0 && l.left(colon).toUpper().contains("QUOTED-PRINTABLE");
    };
    for (size_t i = 0; i < fl.lines.size(); ++i) {
        const QByteArray& l = fl.lines[i];
        // A folded line loses exactly one leading blank; further blanks belong to the value.
        if (!logical.empty() && (l.startsWith(' ') || l.startsWith('\t'))) {
            logical.back().text += l.mid(1);
        } else if (!logical.empty() && softBreak(logical.back().text)) {
            logical.back().text.chop(1);
            logical.back().text += l;
        } else {
            logical.push_back({l, int(i) + 1});
        }
        // Each line is within its own bound, but folding could join any number of them, so the
        // joined line has a bound of its own. The error names the line where it began.
        if (logical.back().text.size() > 16 * kMaxLineLength)
            return failed(QStringLiteral("Linje %1 er for lang (mer enn %2 tegn).")
                              .arg(logical.back().line)
                              .arg(16 * kMaxLineLength),
                          logical.back().line);
    }

    std::vector<Card> cards;
    int depth = 0;
    Card current;
    for (const Logical& l : logical) {
        const QByteArray t = l.text.trimmed().toUpper();
        if (t == "BEGIN:VCARD") {
            // Embedded cards are counted so that their END does not close the outer card. Only a
            // BEGIN at depth 1 starts a new `current`.
            if (++depth > kMaxCardNesting)
                return failed(
                    QStringLiteral("Linje %1: kortene ligger for dypt inni hverandre.").arg(l.line),
                    l.line);
            if (depth == 1) {
                current = Card{};
                current.line = l.line;
            }
            continue;
        }
        if (t == "END:VCARD") {
            // An END without a BEGIN is passed over and does not take the depth below zero.
            if (depth == 0)
                continue;
            if (--depth == 0)
                cards.push_back(std::move(current));
            continue;
        }
        if (depth != 1)
            continue; // outside cards, or inside a card embedded in another
        if (auto p = parseProperty(l.text.trimmed()))
            current.props.push_back(std::move(*p));
    }
    // A card left open refuses the whole file, and the line given is that of the outermost BEGIN.
    if (depth > 0)
        return failed(
            QStringLiteral("Linje %1: kortet som begynner her slutter ikke med END:VCARD.")
                .arg(current.line),
            current.line);

    ParseResult r;
    // Holds indexes and not pointers, because r.entries may move its elements as it grows. Persons
    // are attached only to organisation cards that stand before them, and of two with the same
    // name the later one gets the persons that follow.
    QHash<QString, size_t> organisations; // name -> entry
    for (const Card& c : cards) {
        if (isOrganisation(c)) {
            ImportEntry e;
            e.line = c.line;
            const QString org = c.component("ORG", 0);
            e.company.set(QStringLiteral("Navn"), org.isEmpty() ? c.text("FN") : org);
            mapDetails(c, e.company, false);
            organisations.insert(e.company.value(QStringLiteral("Navn")), r.entries.size());
            r.entries.push_back(std::move(e));
            continue;
        }
        const QString name = personName(c);
        const QString org = c.component("ORG", 0);
        if (!org.isEmpty() && organisations.contains(org)) {
            // The reference stays valid because nothing is added to r.entries before this branch
            // ends.
            ImportEntry& company = r.entries[organisations.value(org)];
            ImportValues v;
            mapDetails(c, v, true);
            const QString dept = c.component("ORG", 1);
            // A card with nothing but a name is the company's own contact person.
            if (v.isEmpty() && dept.isEmpty() &&
                company.company.value(QStringLiteral("Kontakt")).isEmpty()) {
                company.company.set(QStringLiteral("Kontakt"), name);
                continue;
            }
            // The name is set only after the test above, which asks whether the card held any
            // details besides it.
            v.set(QStringLiteral("Kontakt"), name);
            v.set(QStringLiteral("Avdeling"), dept);
            company.contacts.push_back(std::move(v));
            continue;
        }
        // A person without a known organisation becomes a company entry. It is not added to
        // `organisations`, so the next person with the same ORG gets an entry too.
        ImportEntry e;
        e.line = c.line;
        e.company.set(QStringLiteral("Kontakt"), name);
        e.company.set(QStringLiteral("Navn"), org.isEmpty() ? name : org);
        mapDetails(c, e.company, false);
        r.entries.push_back(std::move(e));
    }
    return r;
}

// ---- LDIF --------------------------------------------------------------------------------

ParseResult ParseLdifBytes(const QByteArray& bytes) {
    FileLines fl = splitLines(bytes);
    if (!fl.error.isEmpty())
        return failed(fl.error, fl.errorLine);
    ParseResult r;
    // The first entry of a name keeps its place and receives the contacts, also when a later entry
    // has the same name.
    QHash<QString, size_t> byCompany; // company name -> entry
    struct Entry {
        int line = 0;
        QHash<QString, QString> attrs; // lower-case name -> first value
        bool skip = false;
    } entry;
    auto attr = [&](const char* name) {
        return entry.attrs.value(QString::fromLatin1(name)).trimmed();
    };
    // Turns the collected attributes into a company or a contact and starts afresh. Several blank
    // lines in a row do no harm, since an entry without attributes is just reset.
    auto finish = [&] {
        if (entry.attrs.isEmpty() || entry.skip) {
            entry = Entry{};
            return;
        }
        const QString o = attr("o");
        const QString given = attr("givenname"), sn = attr("sn");
        QString person = attr("displayname");
        if (person.isEmpty())
            person = attr("cn");
        if (person.isEmpty())
            person = JoinName({given, sn});
        // A cn that only repeats the organisation, with no given name or surname beside it, is the
        // company itself and not a person.
        if (person == o && given.isEmpty() && sn.isEmpty())
            person.clear();
        const QString phone = attr("telephonenumber");
        const QString fax = attr("facsimiletelephonenumber");
        const QString mobile = attr("mobile");
        const QString home = attr("homephone");
        const QString mail = attr("mail");
        QString url = attr("workurl");
        if (url.isEmpty())
            url = attr("mozillaworkurl");
        if (url.isEmpty())
            url = attr("labeleduri");
        // The company's own contact person (the company file names it displayName), no
        // person at all, or no company to put one under: the entry is a company.
        const bool company =
            person.isEmpty() || o.isEmpty() || entry.attrs.contains(QStringLiteral("displayname"));
        if (company) {
            ImportEntry e;
            e.line = entry.line;
            ImportValues& v = e.company;
            v.set(QStringLiteral("Navn"), o.isEmpty() ? person : o);
            v.set(QStringLiteral("Kontakt"), person);
            v.set(QStringLiteral("E_Mail"), mail);
            v.set(QStringLiteral("Telefon"), phone);
            v.set(QStringLiteral("Telefax"), fax);
            v.set(QStringLiteral("Mobil"), mobile);
            v.set(QStringLiteral("Privattelefon"), home);
            v.set(QStringLiteral("Gateadresse"), attr("street"));
            v.set(QStringLiteral("Poststed"), attr("l"));
            v.set(QStringLiteral("Postnr"), attr("postalcode"));
            v.set(QStringLiteral("Http"), url);
            v.set(QStringLiteral("Notat"), entry.attrs.value(QStringLiteral("description")));
            const QString navn = v.value(QStringLiteral("Navn"));
            if (!byCompany.contains(navn))
                byCompany.insert(navn, r.entries.size());
            r.entries.push_back(std::move(e));
        } else {
            // A contact with o and cn but no displayName goes under its company. If that company
            // has not been seen yet, an entry is made from what the contact knows of it: name,
            // place, postal code and web address. The telephone numbers and the mail address stay
            // with the contact.
            size_t at;
            if (byCompany.contains(o)) {
                at = byCompany.value(o);
            } else {
                ImportEntry e;
                e.line = entry.line;
                e.holdsContacts = true;
                e.company.set(QStringLiteral("Navn"), o);
                e.company.set(QStringLiteral("Poststed"), attr("l"));
                e.company.set(QStringLiteral("Postnr"), attr("postalcode"));
                e.company.set(QStringLiteral("Http"), url);
                // Read before the push, so it is the index the new entry is about to get.
                at = r.entries.size();
                byCompany.insert(o, at);
                r.entries.push_back(std::move(e));
            }
            ImportValues v;
            v.set(QStringLiteral("Kontakt"), person);
            v.set(QStringLiteral("E-mail"), mail);
            v.set(QStringLiteral("Telefon"), phone);
            v.set(QStringLiteral("Telefax"), fax);
            v.set(QStringLiteral("Mobil"), mobile);
            v.set(QStringLiteral("Privat"), home);
            v.set(QStringLiteral("Stilling"), attr("title"));
            QString dept = attr("ou");
            if (dept.isEmpty())
                dept = attr("department");
            v.set(QStringLiteral("Avdeling"), dept);
            r.entries[at].contacts.push_back(std::move(v));
        }
        entry = Entry{};
    };

    // Logical lines: a line beginning with one space goes on from the one before.
    struct Logical {
        QByteArray text;
        int line;
    };
    std::vector<Logical> logical;
    // Comments can be folded as well. Without this flag, the continuation of a comment would be
    // added to the attribute before it.
    bool inComment = false;
    for (size_t i = 0; i < fl.lines.size(); ++i) {
        const QByteArray& l = fl.lines[i];
        const int number = int(i) + 1;
        if (l.startsWith(' ')) {
            if (inComment)
                continue;
            // A blank line ends an entry, so a continuation right after one, or at the top of the
            // file, has nothing to continue and the file is refused.
            if (logical.empty() || logical.back().text.isEmpty())
                return failed(
                    QStringLiteral("Linje %1: en fortsettelseslinje uten linje foran.").arg(number),
                    number);
            // The one leading space marks the fold and is removed: "o: Fi" followed by " rm" gives
            // "o: Firm".
            logical.back().text += l.mid(1);
            if (logical.back().text.size() > 16 * kMaxLineLength)
                return failed(QStringLiteral("Linje %1 er for lang (mer enn %2 tegn).")
                                  .arg(logical.back().line)
                                  .arg(16 * kMaxLineLength),
                              logical.back().line);
            continue;
        }
        inComment = l.startsWith('#');
        if (!inComment)
            logical.push_back({l, number});
    }
    bool first = true;
    for (const Logical& l : logical) {
        if (l.text.trimmed().isEmpty()) {
            finish();
            continue;
        }
        const qsizetype colon = l.text.indexOf(':');
        if (colon <= 0)
            return failed(
                QStringLiteral("Linje %1: linjen har ikke formen «navn: verdi».").arg(l.line),
                l.line);
        QString name = QString::fromLatin1(l.text.left(colon)).trimmed().toLower();
        if (const qsizetype semi = name.indexOf(QLatin1Char(';')); semi >= 0)
            name = name.left(semi); // options such as ;lang-no
        QByteArray rest = l.text.mid(colon + 1);
        QString value;
        // Two colons announce base64. Invalid base64 refuses the file instead of storing a damaged
        // value, and the encoding is judged for this value alone.
        if (rest.startsWith(':')) {
            const auto decoded = QByteArray::fromBase64Encoding(
                rest.mid(1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return failed(
                    QStringLiteral("Linje %1: verdien er ikke gyldig base64.").arg(l.line), l.line);
            value = decodeAs(*decoded, isUtf8(*decoded));
        } else if (rest.startsWith('<')) {
            continue; // a value by reference is never fetched
        } else {
            value = decodeAs(rest.trimmed(), isUtf8(rest));
        }
        // A version line is skipped only as the first line of content in the file; later it is an
        // attribute like others.
        if (first && name == QLatin1String("version") && entry.attrs.isEmpty()) {
            first = false;
            continue;
        }
        first = false;
        if (entry.attrs.isEmpty() && entry.line == 0)
            entry.line = l.line;
        if (name == QLatin1String("changetype")) {
            // Records that modify or delete something describe no full address, so finish() drops
            // them; records with changetype add are kept.
            entry.skip = value.trimmed().toLower() != QLatin1String("add");
            continue;
        }
        // Of several values for one attribute, such as two mail lines, the first is kept.
        if (!entry.attrs.contains(name))
            entry.attrs.insert(name, value);
    }
    // The last entry need not be followed by a blank line.
    finish();
    return r;
}

ParseResult ParseOutlookCsv(QIODevice& in) {
    return fromDevice(in, ParseOutlookCsvBytes);
}
ParseResult ParseVCards(QIODevice& in) {
    return fromDevice(in, ParseVCardBytes);
}
ParseResult ParseLdif(QIODevice& in) {
    return fromDevice(in, ParseLdifBytes);
}
ParseResult ParseLotus(QIODevice& in, bool contacts) {
    // fromDevice calls the parser with the bytes alone, so the lambda carries the choice between
    // contacts and companies.
    return fromDevice(in, [contacts](const QByteArray& b) { return ParseLotusBytes(b, contacts); });
}

} // namespace orvika::core::exchange
