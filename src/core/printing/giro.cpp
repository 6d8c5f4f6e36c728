/*
 * Builds giro payment slips, prints them one at a time or as a run over the company table, and
 * books them in the ledger. The Skriv methods run CheckInput first; LesVar then joins the input
 * with the current company record into a GiroData, GiroRows turns that into text rows, and
 * PrintGiro places them on the page. Everything follows the company table's own cursor, so a call
 * that moves it changes whom the next slip or posting is for. PrintAlle therefore returns
 * bookmarks, and postPrinted goes back to each one before Poster writes its record.
 */
#include "giro.h"

#include "database/tableops/tableops.h"
#include "foundation/log.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "prnproc.h"
#include "settings/settings.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace orvika::core::printing {

namespace st = orvika::core::settings;
namespace db = orvika::core::database;
using foundation::PadLeft;
using foundation::PadRight;
using foundation::RealToText;
using storage::Table;

namespace {

QString Str(Table& t, const char* field) {
    return t.field(QString::fromLatin1(field)).asString();
}

void Tell(const QString& text) {
    foundation::ui().messageBox(QString::fromLatin1(kGiroCaption), text);
}

// Bold Courier New 10, the slip's font.
void SlipFont(Canvas& c) {
    // Only face, size and style change; colour and escapement stay as they were. GiroRows lines up
    // its fields by counting characters, so a proportional font here would shift the columns.
    CanvasFont f = c.font();
    f.name = QStringLiteral("Courier New");
    f.size = 10;
    f.bold = true;
    f.italic = f.underline = f.strikeOut = false;
    c.setFont(f);
}

// Line spacing is the text height plus a twelfth, in whole pixels: a height of 92 gives 92 + 7 =
// 99. The requested font stays set on the canvas, so the caller has to restore the earlier one.
int PitchOf(Canvas& c, const QString& name, int size) {
    CanvasFont f = c.font();
    f.name = name;
    f.size = size;
    c.setFont(f);
    const int h = c.textHeight(QStringLiteral("ABCJabcj"));
    return h + h / 12;
}

// The slip is measured from the foot of the page. With an adjustment of 0 it starts 111 print
// units above the foot, with 5 it starts 106 above, so a larger setting moves it down.
int GiroTop(Prnproc& e, Canvas& c) {
    const int adjust = st::ReadInteger(QStringLiteral("Girojustering"));
    return int(std::lround(c.pageHeight() - double(111 - adjust) * e.PrintUnit()));
}

// An empty memo gives no lines at all, where a plain split would give one empty line and use up
// room in the letter. Blank lines inside the memo are kept.
QStringList MemoLines(const QString& memo) {
    QString m = memo;
    m.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (m.isEmpty())
        return {};
    return m.split(QLatin1Char('\n'));
}

} // namespace

GiroInput DefaultGiroInput() {
    GiroInput in;
    auto s = [](const char* key) { return st::ReadString(QString::fromLatin1(key)); };
    in.payeeName = s("Firma_Navn");
    in.payeeAddress = s("Firma_PostAdresse");
    in.payeePostcode = s("Firma_PostNr");
    in.payeePlace = s("Firma_PostSted");
    in.account = s("Firma_KontoNr");
    in.kroner = s("MedlemsKontingent");
    if (in.kroner.isEmpty())
        in.kroner = QStringLiteral("100");
    in.ore = QStringLiteral("00");
    const QDate due = QDate::currentDate().addDays(30);
    // Day and month get no leading zero, as in 5.3.2025; the longest form, 31.12.2025, just fits
    // the 10 characters LesVar keeps.
    in.dueDate = QStringLiteral("%1.%2.%3").arg(due.day()).arg(due.month()).arg(due.year());
    return in;
}

// Reads the company under the cursor at the moment of the call, so the cursor must already stand
// on the payer. With a closed table, or past the last record, the payer's texts are blank and the
// number is 0.
GiroData LesVar(const GiroInput& in, Table& companies) {
    GiroData g;
    auto cut = [](const QString& s, int n) { return s.left(n); };
    g.payee = {cut(in.payeeName, 40), cut(in.payeeAddress, 40),
               cut(in.payeePostcode + QStringLiteral(" ") + in.payeePlace, 40), QString()};
    const bool current = companies.active() && !companies.eof();
    const QString navn = current ? Str(companies, "Navn") : QString();
    const QString postal = current ? Str(companies, "Postadresse") : QString();
    const QString code = current ? Str(companies, "Postnr") : QString();
    const QString place = current ? Str(companies, "Poststed") : QString();
    const qint64 nr = current ? companies.field(QStringLiteral("Nr")).asInteger() : 0;
    g.payer = {cut(navn, 40), cut(postal, 40), cut(code + QStringLiteral(" ") + place, 40),
               QString()};
    // The two empty entries at the end still count: GiroRows prints all five as rows, which keeps
    // the rows below them in place.
    g.message = {cut(QStringLiteral("Kundenummer: ") + QString::number(nr), 40),
                 cut(in.message1, 40), cut(in.message2, 40), QString(), QString()};
    // 13 characters hold an 11-digit account with two separators, as in 1234.56.78903.
    g.account = cut(in.account, 13);
    g.amount = foundation::TextToNumber(in.kroner + QStringLiteral(".") + in.ore);
    g.dueDate = cut(in.dueDate, 10);
    if (in.kid)
        g.kid = KidNumber(nr);
    return g;
}

// Øre must be exactly two digits, so "5" is refused rather than taken as either 5 or 50 øre.
// Signs, separators and blanks inside the numbers fail the patterns too.
QString CheckAmount(const QString& kroner, const QString& ore) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    const QString k = kroner.trimmed();
    const QString o = ore.trimmed();
    if (!digits.match(k).hasMatch() || !twoDigits.match(o).hasMatch())
        return QStringLiteral("Beløpet må skrives med sifre: kroner, og øre med to sifre.");
    const double amount = k.toDouble() + o.toInt() / 100.0;
    if (amount <= 0)
        return QStringLiteral("Beløpet må være større enn null.");
    // The limit matches the 12-character amount field in GiroRows: 999999999.99 fills it exactly,
    // with nine digits for kroner.
    if (amount >= 1e9)
        return QStringLiteral("Beløpet må være mindre enn 1 000 000 000 kroner.");
    return QString();
}

bool AccountNumberValid(const QString& account) {
    QString d;
    for (const QChar c : account) {
        // isDigit also accepts digits of other scripts, which would give wrong values when '0' is
        // subtracted below; the ASCII test sends them to the refusal instead.
        if (c.isDigit() && c.unicode() < 128)
            d.append(c);
        else if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    if (d.size() != 11)
        return false;
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    // For 1234.56.78903 the weighted sum of the first ten digits is 195. 195 % 11 is 8 and 11 - 8
    // is 3, which equals the last digit, so the account is valid.
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (d[i].unicode() - '0') * weights[i];
    // A remainder of 0 gives 11, which is written as 0. A remainder of 1 gives 10, which no single
    // digit can express, so such a number is refused whatever its last digit is.
    int check = 11 - sum % 11;
    if (check == 11)
        check = 0;
    return check != 10 && check == d[10].unicode() - '0';
}

// Negative numbers are treated as 0, which gives "00". For 17 the 7 doubles to 14 and counts as 5,
// the 1 counts as it is, the sum is 6 and the check digit 4, so the result is "174".
QString KidNumber(qint64 number) {
    const QString base = QString::number(std::max<qint64>(0, number));
    int sum = 0;
    bool twice = true; // the digit next to the check digit is doubled
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        int v = base[i].unicode() - '0';
        if (twice) {
            v *= 2;
            // Subtracting 9 gives the same value as adding the two digits of the doubled number:
            // 14 becomes 5, 18 becomes 9.
            if (v > 9)
                v -= 9;
        }
        sum += v;
        twice = !twice;
    }
    return base + QString::number((10 - sum % 10) % 10);
}

// PrintGiro takes these rows strictly in order and puts its line feeds after rows 2, 8 and 12. A
// row added or removed here must be matched there, or the rest of the slip moves.
QStringList GiroRows(const GiroData& g) {
    const QString blanks10(10, QLatin1Char(' '));
    QStringList rows;
    rows << PadRight(g.payer[0], 30) + RealToText(g.amount, 15, 2) + blanks10 + g.account;
    rows << g.account;
    rows << QString(75, QLatin1Char(' ')) + g.dueDate;
    for (const QString& m : g.message)
        rows << m;
    for (int i = 0; i < 4; ++i)
        rows << PadRight(g.payer[size_t(i)], 50) + g.payee[size_t(i)];
    // The last row needs kroner and øre in separate fields, so the 12 characters are cut around
    // the decimal separator. 1250.50 comes right-aligned: the first nine characters end in 1250,
    // the tenth is skipped, and the last two are 50.
    const QString amount = RealToText(g.amount, 12, 2);
    // The reference field is the slip's first 30 columns; nothing else moves.
    rows << PadRight(g.kid, 30) + amount.left(9) + QString(4, QLatin1Char(' ')) +
                amount.mid(10, 2) + blanks10 + g.account;
    return rows;
}

// Prints at the engine's present line position, so a list job must be running. Without a printer
// it does nothing. Mode 1 first prints the page header, the payer's address and the letter; the
// other modes go straight to the slip.
void GiroPrinter::PrintGiro(const GiroInput& input) {
    Prnproc& e = ListEngine();
    Canvas* c = Printer();
    if (!c)
        return;
    const GiroData g = LesVar(input, m_companies);
    e.UseBodyFont();
    if (input.mode == 1) {
        e.PrintPageHeader();
        e.UseArialFont(11);
        e.SetBold(true);
        e.PrintLine(g.payer[0]);
        e.PrintLine(g.payer[1]);
        e.PrintLine(g.payer[2]);
        e.SetBold(false);
        e.PrintLine(QString());
        for (const QString& line : MemoLines(input.memo))
            e.PrintLine(line);
        // Jumps to the slip's fixed place however short the letter was. memoFits has to mirror the
        // lines printed above, since a longer letter would run into the slip.
        e.setLinePosition(GiroTop(e, *c));
    }
    SlipFont(*c);
    const QStringList rows = GiroRows(g);
    int row = 0;
    auto next = [&] { e.PrintLine(rows[row++]); };
    next(); // 1
    next(); // 2
    e.LineFeed(1);
    next(); // 3
    for (int i = 0; i < 5; ++i)
        next(); // 4-8
    e.LineFeed(2);
    for (int i = 0; i < 4; ++i)
        next(); // 9-12
    e.LineFeed(4);
    next(); // 13
}

// Adds up the height of the page header, address and letter by measuring in each font without
// printing, and compares it with the top of the slip. In mode 1 a printer must be installed, which
// CheckInput tests first.
bool GiroPrinter::memoFits(const GiroInput& input) {
    if (input.mode != 1)
        return true;
    Prnproc& e = ListEngine();
    Canvas* c = Printer();
    const CanvasFont saved = c->font();
    const int top = MarginSetting(QStringLiteral("Skriver_ToppMarg")) * e.PrintUnit();
    int y;
    if (st::ReadInteger(QStringLiteral("Skriver_Fortrykt")) == 1) {
        PitchOf(*c, QStringLiteral("Arial"), 30);
        y = c->textHeight(QStringLiteral("ABCJabcj")) + top;
    } else {
        PitchOf(*c, QStringLiteral("Times New Roman"), 20);
        y = c->textHeight(QStringLiteral("ABCJabcj")) + top +
            PitchOf(*c, QStringLiteral("Arial"), 6);
    }
    y += 2 * PitchOf(*c, QStringLiteral("Arial"), 12);
    // The 4 stands for the three payer lines and the blank line PrintGiro puts before the memo.
    y += int(4 + MemoLines(input.memo).size()) * PitchOf(*c, QStringLiteral("Arial"), 11);
    const bool fits = y <= GiroTop(e, *c);
    // Measuring has changed the canvas font several times, so the caller's font is put back
    // whatever the answer.
    c->setFont(saved);
    return fits;
}

// A bad amount or too long a letter stops the run, while a wrong account number only gives a
// message and the checks go on. Without a printer the letter's room is not tested.
bool GiroPrinter::CheckInput(const GiroInput& input) {
    const QString bad = CheckAmount(input.kroner, input.ore);
    if (!bad.isEmpty()) {
        Tell(bad);
        return false;
    }
    if (!AccountNumberValid(input.account))
        Tell(QStringLiteral(
                 "Kontonummeret \"%1\" har feil kontrollsiffer. Kontroller det før giroen sendes.")
                 .arg(input.account));
    if (Printer() && !memoFits(input)) {
        Tell(QStringLiteral(
            "Brevteksten er for lang til å få plass over giroen. Gjør teksten kortere."));
        return false;
    }
    return true;
}

QList<PrintedCompany> GiroPrinter::PrintAlle(const GiroInput& input,
                                             const storage::Bookmark& stop) {
    QList<PrintedCompany> printed;
    Prnproc& e = ListEngine();
    if (!e.PrinterSetup())
        return printed;
    if (!e.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")), QString()))
        return printed;
    // The loop starts at the current record, so callers choose the range by placing the cursor
    // beforehand.
    for (bool firstSlip = true; m_companies.active() && !m_companies.eof(); firstSlip = false) {
        // A new page for every slip after the first; the slip prints its own header in
        // mode 1 and none in modes 2 and 3, so every slip sits where a single one does.
        if (!firstSlip)
            e.NewPageWithoutHeader();
        PrintGiro(input);
        // Recorded before the cursor moves on, so bookmark, number and name belong to the slip
        // just printed.
        printed.append({m_companies.bookmark(), m_companies.field(QStringLiteral("Nr")).asInteger(),
                        m_companies.field(QStringLiteral("Navn")).asString()});
        // Tested after printing, so the stop company gets its slip too. An invalid bookmark, the
        // default, lets the run go on to the end of the table.
        if (stop.isValid() && m_companies.bookmark() == stop)
            break;
        m_companies.next();
    }
    e.EndListJob();
    return printed;
}

// Uses the company under the cursor, and returns false when there is no open posting table.
bool GiroPrinter::Poster(const GiroInput& input) {
    if (!m_postings || !m_postings->active())
        return false;
    Table& p = *m_postings;
    if (!db::InsertRecord(p)) {
        db::CancelEdits(p); // a new record's own rules may have failed half-way
        return false;
    }
    const GiroData g = LesVar(input, m_companies);
    auto set = [&p](const char* field, double v) {
        p.field(QString::fromLatin1(field)).setAsFloat(v);
    };
    set("MVAPROSENT", 0);
    set("PROSJEKTNR", 0);
    set("UTSTYRNR", 0);
    // Line ends are made uniform: whatever mix of CR LF and LF the memo held, it is stored with CR
    // LF.
    p.field(QStringLiteral("POSTTEKST"))
        .setAsString(MemoLines(input.memo).join(QStringLiteral("\r\n")));
    set("POSTSUM", g.amount);
    set("KONTOINN", st::ReadFloat(QStringLiteral("PosteringKontoFordring")));
    set("KONTOUT", st::ReadFloat(QStringLiteral("PosteringKontoFaktura")));
    p.field(QStringLiteral("NAVN"))
        .setAsString(m_companies.field(QStringLiteral("Navn")).asString());
    set("NR", double(m_companies.field(QStringLiteral("Nr")).asInteger()));
    set("POSTTYPE", 0);
    if (!db::PostRecord(p)) {
        // A failed save leaves no half-filled posting behind.
        db::CancelEdits(p);
        return false;
    }
    // Counted only after the save succeeded, so postingsMade() leaves out failed attempts.
    ++m_posted;
    return true;
}

void GiroPrinter::postPrinted(const GiroInput& input, const QList<PrintedCompany>& printed) {
    for (const PrintedCompany& pc : printed) {
        // A company that can no longer be found is logged and skipped, and the others are still
        // posted. The name and number come from the printed list because the record itself cannot
        // be read here.
        if (!m_companies.gotoBookmark(pc.bookmark)) {
            foundation::WriteLog(
                QStringLiteral("ADVARSEL: giro til %1 (%2) ikke ført, firmaet vises ikke lenger")
                    .arg(pc.name)
                    .arg(pc.nr));
            continue;
        }
        Poster(input);
    }
}

void GiroPrinter::SkrivUtDenne(const GiroInput& input) {
    if (!CheckInput(input))
        return;
    Prnproc& e = ListEngine();
    if (e.PrinterSetup() &&
        e.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")), QString())) {
        PrintGiro(input);
        e.EndListJob();
    }
    // Asked also when nothing was printed: the slip may have come out another way.
    if (db::AskYesNo(QStringLiteral("Er utskrift godkjent for føring i regnskapet ?"), false))
        Poster(input);
}

void GiroPrinter::SkrivUtAlle(const GiroInput& input) {
    if (!CheckInput(input))
        return;
    db::FirstRecord(m_companies);
    // The run leaves the cursor away from the first company, so the postings go by the returned
    // list and not by the cursor.
    const QList<PrintedCompany> printed = PrintAlle(input);
    if (!printed.isEmpty() &&
        db::AskYesNo(QStringLiteral("Er utskrifter godkjent for føring i regnskapet ?"), false))
        postPrinted(input, printed);
}

void GiroPrinter::SkrivUtFraDenne(const GiroInput& input) {
    if (!CheckInput(input))
        return;
    const QList<PrintedCompany> printed = PrintAlle(input);
    if (!printed.isEmpty() &&
        db::AskYesNo(QStringLiteral("Er utskrifter godkjent for føring i regnskapet ?"), false))
        postPrinted(input, printed);
}

void GiroPrinter::SkrivUtTilDenne(const GiroInput& input) {
    if (!CheckInput(input))
        return;
    // The bookmark must be taken before FirstRecord moves the cursor, as it marks the last company
    // to print.
    const storage::Bookmark current = m_companies.bookmark();
    db::FirstRecord(m_companies);
    PrintAlle(input, current);
}

} // namespace orvika::core::printing
