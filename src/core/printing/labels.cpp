/*
 * Prints the company table as address labels, an envelope, a phone list or an address list. Labels
 * and envelopes open a document on the printer canvas themselves and place each text, while both
 * lists share PrintCompanyList, which runs a list job in the print engine. Each path calls
 * PrinterSetup before it touches the printer and holds a DocumentGuard once the document is open,
 * so leaving early still ends it. The engine's line position and the canvas font are shared state,
 * so fonts are set before anything is measured or placed.
 */
#include "labels.h"

#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "prnproc.h"
#include "register/companyfilter.h"
#include "settings/settings.h"
#include "storage/table.h"

#include <algorithm>

namespace orvika::core::printing {

namespace st = orvika::core::settings;
using database::ControlsOff;
using storage::Table;

namespace {

const QString kLabelCaption = QStringLiteral("Utskrift av adresse-etiketter");

// Empty text and text that is not a number both give the fallback; a stored 0 is a real value and
// is kept.
int StoredNumber(const char* key, int fallback) {
    bool ok = false;
    const QString text = st::ReadString(QString::fromLatin1(key)).trimmed();
    const int v = text.isEmpty() ? fallback : st::ParseIniInteger(text, &ok);
    return (text.isEmpty() || !ok) ? fallback : v;
}

QString Str(Table& t, const char* field) {
    return t.field(QString::fromLatin1(field)).asString();
}

// Tied to a scope so that every return path, early ones included, takes the busy state off again.
struct BusyCursor {
    BusyCursor() { foundation::ui().setBusy(true); }
    ~BusyCursor() { foundation::ui().setBusy(false); }
};

// Ends a document left open by a failing run, so the printer is free again.
struct DocumentGuard {
    Canvas& c;
    ~DocumentGuard() {
        // After a normal endDoc the canvas is no longer busy and nothing happens here, so the
        // document is not ended twice.
        if (c.busy())
            c.endDoc();
    }
};

// The widest start of `text` that fits in `width` pixels.
QString Fit(Canvas& c, const QString& text, int width) {
    // The common case costs one measurement. Otherwise a binary search finds the cut, which relies
    // on a longer start never being narrower than a shorter one.
    if (c.textWidth(text) <= width)
        return text;
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // Rounds up so that the search always advances: with lo 0 and hi 1, rounding down would
        // give 0 again and loop for ever. If 6 of 10 characters fit, it tries 5, 8, 6 and 7 and
        // ends at 6. When not even one character fits, the result is empty.
        const int mid = (lo + hi + 1) / 2;
        if (c.textWidth(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

} // namespace

// Returns a corrected copy and leaves the original alone. At least one label each way keeps
// PrintLabels from dividing by zero, and the upper limits keep its column and row within the
// places ComputeLabelPlaces fills.
LabelSheet LabelSheet::clamped() const {
    LabelSheet s = *this;
    s.across = std::clamp(across, 1, kMaxAcross);
    s.down = std::clamp(down, 1, kMaxDown);
    s.pitchX = std::clamp(pitchX, 1, 300);
    s.pitchY = std::clamp(pitchY, 1, 300);
    s.leftMargin = std::clamp(leftMargin, 0, kMaxMargin);
    s.topMargin = std::clamp(topMargin, 0, kMaxMargin);
    s.bottomPosition = std::clamp(bottomPosition, 0, kMaxMargin);
    return s;
}

// Clamped on reading, so a stored value out of range cannot reach the layout.
LabelSheet ReadLabelSheet() {
    LabelSheet s;
    s.across = StoredNumber("Etikett_X", 3);
    s.down = StoredNumber("Etikett_Y", 8);
    s.pitchX = StoredNumber("Etikett_HorX", 67);
    s.pitchY = StoredNumber("Etikett_VertY", 37);
    s.leftMargin = StoredNumber("Etikett_Venstremarg", 0);
    s.topMargin = StoredNumber("Etikett_Toppmarg", 0);
    s.bottomPosition = StoredNumber("Etikett_Bunnmarg", 15);
    return s.clamped();
}

// Writes the numbers as given; limits are applied when they are read back.
void StoreLabelSheet(const LabelSheet& sheet) {
    auto w = [](const char* key, int v) {
        st::WriteString(QString::fromLatin1(key), QString::number(v));
    };
    w("Etikett_X", sheet.across);
    w("Etikett_Y", sheet.down);
    w("Etikett_HorX", sheet.pitchX);
    w("Etikett_VertY", sheet.pitchY);
    w("Etikett_Venstremarg", sheet.leftMargin);
    w("Etikett_Toppmarg", sheet.topMargin);
    w("Etikett_Bunnmarg", sheet.bottomPosition);
}

// The setting has the form name;size;bold, so "Arial;12;1" is bold Arial in 12 points. With fewer
// than two parts or a blank name the whole default font is used.
CanvasFont ReadLabelFont() {
    CanvasFont f;
    const QStringList parts =
        st::ReadString(QStringLiteral("Etikett_Font")).split(QLatin1Char(';'));
    if (parts.size() >= 2 && !parts[0].trimmed().isEmpty()) {
        f.name = parts[0].trimmed();
        bool ok = false;
        const int size = parts[1].toInt(&ok);
        // A size outside 1 to 72 keeps the default of 10 points, while the stored name still
        // applies.
        if (ok && size > 0 && size <= 72)
            f.size = size;
        f.bold = parts.size() >= 3 && parts[2].trimmed() == QLatin1String("1");
    }
    return f;
}

// Only name, size and bold are stored; any other style or colour is back at its default after the
// next read.
void StoreLabelFont(const CanvasFont& font) {
    st::WriteString(
        QStringLiteral("Etikett_Font"),
        QStringLiteral("%1;%2;%3").arg(font.name).arg(font.size).arg(font.bold ? 1 : 0));
}

// With 24 pixels per unit, no margin, a horizontal pitch of 67 and an M 80 pixels wide, h is 1608.
// The first text starts at 1 + 80 = 81 and the second at 1689, and the width is 1608 - 80 = 1528,
// so a text ends where the next label begins.
LabelPlaces ComputeLabelPlaces(const LabelSheet& sheet, int unit, int letterMWidth) {
    LabelPlaces p;
    const int left = unit * sheet.leftMargin + 1;
    const int top = unit * sheet.topMargin + 1;
    const int h = sheet.pitchX * unit;
    const int v = sheet.pitchY * unit;
    // All places up to the maximum are filled, also those beyond the sheet's own count;
    // PrintLabels uses only the ones within across and down.
    for (int i = 0; i < LabelSheet::kMaxAcross; ++i)
        p.x[size_t(i)] = left + i * h + letterMWidth;
    for (int j = 0; j < LabelSheet::kMaxDown; ++j)
        p.y[size_t(j)] = top + j * v;
    // A wide letter on a narrow label could make this zero or negative, so at least one pixel is
    // kept for the fitting.
    p.width = std::max(1, h - letterMWidth);
    p.height = v;
    return p;
}

// One ticked kind that matches is enough, so a company that is both customer and supplier gets a
// single label. With nothing ticked no company passes, which PrintLabels catches beforehand with a
// message.
bool PassesKindTest(Table& companies, const std::array<bool, 3>& kinds) {
    return (kinds[0] && companies.field(QStringLiteral("Kunde")).asBoolean()) ||
           (kinds[1] && companies.field(QStringLiteral("Leverandor")).asBoolean()) ||
           (kinds[2] && companies.field(QStringLiteral("Utstyr")).asBoolean());
}

void PrintOneLabel(Prnproc& engine, Canvas& canvas, Table& companies, int x, int y, int w, int h) {
    // The foot is exclusive of the next label: with y 889 and h 888 it is 1777, so an 80-pixel
    // line at 1697 is printed and one at 1698 is left out.
    const int bottom = y + h;
    // A line that would run past the label's foot is left out; a long one is cut at its edge.
    auto out = [&](const QString& text) {
        if (engine.linePosition() + canvas.textHeight(text) <= bottom)
            canvas.textOut(x, engine.linePosition(), Fit(canvas, text, w));
    };
    engine.setLinePosition(y);
    engine.SetBold(true);
    out(Str(companies, "Navn"));
    engine.LineFeed(1);
    engine.SetBold(false);
    const QString contact = Str(companies, "Kontakt");
    if (!contact.isEmpty()) {
        out(QStringLiteral("Att: ") + contact);
        engine.LineFeed(1);
    }
    const QString postal = Str(companies, "Postadresse");
    if (!postal.isEmpty()) {
        out(postal);
        engine.LineFeed(1);
        out(Str(companies, "Gateadresse"));
        engine.LineFeed(1);
    }
    engine.SetBold(true);
    out(Str(companies, "Postnr") + QStringLiteral("  ") + Str(companies, "Poststed"));
}

// Returns the number of labels printed, 0 when the run is refused or cancelled. A whole-table run
// prints one label for each company that passes the kind test; otherwise the current company fills
// the rest of one sheet.
int PrintLabels(Table& companies, const LabelRun& run) {
    if (!companies.active() || companies.isEmpty() ||
        (!run.wholeTable && companies.eof() && companies.bof())) {
        foundation::ui().messageBox(kLabelCaption,
                                    QStringLiteral("Det er ikke valgt noe firma å skrive ut."));
        return 0;
    }
    if (run.wholeTable && !(run.kinds[0] || run.kinds[1] || run.kinds[2])) {
        foundation::ui().messageBox(
            kLabelCaption, QStringLiteral("Kryss av for minst én firmatype under \"Ta med:\"."));
        return 0;
    }
    Prnproc& engine = ListEngine();
    if (!engine.PrinterSetup())
        return 0;
    Canvas* c = Printer();
    const LabelSheet sheet = run.sheet.clamped();
    c->setJobTitle(QStringLiteral("FIRMAER: Adresselapper"));
    if (!c->beginDoc()) {
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return 0;
    }
    DocumentGuard guard{*c};
    c->setBrush({colours::kWhite, Qt::SolidPattern});
    c->setPen({});
    c->setFont(run.font);
    // Measured after setFont, because the inset from the label's left edge is one M in the label
    // font.
    const LabelPlaces places =
        ComputeLabelPlaces(sheet, engine.PrintUnit(), c->textWidth(QStringLiteral("M")));

    // Lets a partly used sheet be finished. On a sheet three across, starting at place 5 makes
    // first 4, so column 4 % 3 + 1 = 2 and row 4 / 3 + 1 = 2.
    const int first = std::clamp(run.startAt, 1, sheet.perSheet()) - 1;
    int col = first % sheet.across + 1;
    int row = first / sheet.across + 1;
    bool pageWanted = false; // started only when a label is to go on it
    int printed = 0;
    // Fills each row from the left before moving down. A full sheet only notes that a page is
    // wanted: on a 3 by 8 sheet label 24 ends the page, and newPage comes with label 25 if there
    // is one, so no blank sheet follows. New sheets start at the first place, whatever startAt
    // was.
    auto printHere = [&] {
        if (pageWanted) {
            c->newPage();
            pageWanted = false;
        }
        PrintOneLabel(engine, *c, companies, places.x[size_t(col - 1)], places.y[size_t(row - 1)],
                      places.width, places.height);
        ++printed;
        if (col < sheet.across) {
            ++col;
        } else {
            col = 1;
            if (row < sheet.down) {
                ++row;
            } else {
                row = 1;
                pageWanted = true;
            }
        }
    };
    if (run.wholeTable) {
        ControlsOff off(companies);
        // Without fromStart the run begins at the current record and goes on to the end of the
        // table.
        if (run.fromStart)
            companies.first();
        for (; !companies.eof(); companies.next())
            if (PassesKindTest(companies, run.kinds))
                printHere();
    } else {
        // One sheet of the current company, from the first place used.
        for (int n = first; n < sheet.perSheet(); ++n)
            printHere();
    }
    c->endDoc();
    return printed;
}

bool PrintEnvelope(Table& companies) {
    Prnproc& engine = ListEngine();
    if (!engine.PrinterSetup())
        return false;
    Canvas* c = Printer();
    // Must come before the page width is read, since the width depends on the orientation.
    c->setLandscape(st::ReadInteger(QStringLiteral("Skriver_Konvolutt")) == 1);
    c->setJobTitle(QStringLiteral("FIRMAER: Konvolutt"));
    if (!c->beginDoc()) {
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return false;
    }
    DocumentGuard guard{*c};
    c->setBrush({colours::kWhite, Qt::SolidPattern});
    const int w = c->pageWidth();
    int x;
    // Asks the canvas for the orientation actually in force. Both positions come from the page
    // width and are divided before multiplying: in landscape a width of 6992 gives line position 5
    // * 437 = 2185 and x 3 * 874 = 2622. In portrait both are six fortieths, 744 for a width of
    // 4960.
    if (c->landscape()) {
        engine.setLinePosition(5 * (w / 16));
        x = 3 * (w / 8);
    } else {
        x = 6 * (w / 40);
        engine.setLinePosition(x);
    }
    engine.UseArialFont(12);
    engine.SetBold(true);
    // Contact and postal lines are added only when filled in, so empty ones leave no gap in the
    // address.
    QStringList lines{Str(companies, "Navn")};
    const QString contact = Str(companies, "Kontakt");
    if (!contact.isEmpty())
        lines << QStringLiteral("Att: ") + contact;
    const QString postal = Str(companies, "Postadresse");
    if (!postal.isEmpty())
        lines << postal << Str(companies, "Gateadresse");
    lines << Str(companies, "Postnr") + QStringLiteral("  ") + Str(companies, "Poststed");
    for (int i = 0; i < lines.size(); ++i) {
        c->textOut(x, engine.linePosition(), lines[i]);
        if (i + 1 < lines.size())
            engine.LineFeed(1);
    }
    c->endDoc();
    return true;
}

namespace {

using foundation::PadRight;

// The report pattern over the company table: header, heading line, one line per record with
// every third one striped, a new page with the heading again when one is full.
bool PrintCompanyList(Table& companies, const QString& title, const QString& heading,
                      const std::function<QString(Table&)>& line) {
    Prnproc& engine = ListEngine();
    if (!engine.PrinterSetup())
        return false;
    // Set only after the printer setup, so the program does not look busy while that waits for the
    // user.
    BusyCursor busy;
    if (!engine.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")), title))
        return false;
    DocumentGuard guard{*Printer()};
    engine.PrintPageHeader();
    {
        ControlsOff off(companies);
        database::FirstRecord(companies);
        engine.PrintHeadingLine(heading);
        int count = 0;
        for (; companies.active() && !companies.eof(); companies.next()) {
            ++count;
            // Records 3, 6, 9 and so on are striped. The count runs on across pages, so the
            // pattern does not restart at a new page.
            engine.StripeRow = count % 3 == 0;
            const bool room = engine.PrintLine(line(companies));
            // Cleared before the page change, so the repeated heading is not striped.
            engine.StripeRow = false;
            // The record is not printed again on the new page: the loop takes the line as already
            // out, and a false result as no room for more.
            if (!room) {
                engine.NewListPage();
                engine.PrintHeadingLine(heading);
            }
        }
    }
    engine.EndListJob();
    return true;
}

} // namespace

bool PrintPhoneList(Table& companies, const QString& title) {
    // The widths here and in the row function must stay the same. They add up to 82, so the
    // contact person starts in column 83 in both.
    const QString heading =
        PadRight(QStringLiteral("nr."), 7) + PadRight(QStringLiteral("Navn"), 35) +
        PadRight(QStringLiteral("Telefon"), 10) + PadRight(QStringLiteral("Mobil"), 10) +
        PadRight(QStringLiteral("Telefax"), 10) + PadRight(QStringLiteral("Privat"), 10) +
        QStringLiteral("Kontaktperson");
    return PrintCompanyList(companies, title, heading, [](Table& t) {
        return PadRight(QString::number(t.field(QStringLiteral("Nr")).asInteger()), 7) +
               PadRight(Str(t, "Navn"), 35) + PadRight(Str(t, "Telefon"), 10) +
               PadRight(Str(t, "Mobil"), 10) + PadRight(Str(t, "Telefax"), 10) +
               PadRight(Str(t, "Privattelefon"), 10) + Str(t, "Kontakt");
    });
}

QString AddressListText(const QString& street, const QString& postal, const QString& postcode,
                        const QString& place) {
    QString text = street + QStringLiteral(", ") + postal + QStringLiteral(", ") + postcode +
                   QStringLiteral(" ") + place;
    // Removes the separators left at the front by empty parts: without a street, ", Boks 5, 0101
    // Oslo" becomes "Boks 5, 0101 Oslo". When all parts are empty nothing remains.
    while (!text.isEmpty() &&
           (text.front() == QLatin1Char(' ') || text.front() == QLatin1Char(',')))
        text.remove(0, 1);
    return text;
}

bool PrintAddressList(Table& companies, const QString& subtitle) {
    // As in the phone list, heading and rows share their widths, here 30 and 55, which puts the
    // contact person in column 86.
    const QString heading = PadRight(QStringLiteral("Navn"), 30) +
                            PadRight(QStringLiteral("Adresse"), 55) +
                            QStringLiteral("Kontaktperson");
    return PrintCompanyList(
        companies, QStringLiteral("Adresser ") + subtitle, heading, [](Table& t) {
            return PadRight(Str(t, "Navn"), 30) +
                   PadRight(AddressListText(Str(t, "Gateadresse"), Str(t, "Postadresse"),
                                            Str(t, "Postnr"), Str(t, "Poststed")),
                            55) +
                   Str(t, "Kontakt");
        });
}

namespace {
// The first three titles come from the settings. The Bransje title is read from the current
// record, so the cursor must still stand on a company of the selection; with no current record it
// is empty.
QString SelectionTitle(int selection, Table& companies, const QString& otherwise) {
    namespace cr = orvika::core::register_;
    switch (selection) {
    case cr::kKunder:
        return st::ReadString(QStringLiteral("FirmaDef1"));
    case cr::kLeverandorer:
        return st::ReadString(QStringLiteral("FirmaDef2"));
    case cr::kUtstyr:
        return st::ReadString(QStringLiteral("FirmaDef3"));
    case cr::kBransje:
        return companies.active() && !companies.eof() ? Str(companies, "Bransje") : QString();
    case cr::kKreditt:
        return QStringLiteral("Kredittbegrensning");
    default:
        return otherwise;
    }
}
} // namespace

QString PhoneListTitle(int selection, Table& companies) {
    return SelectionTitle(selection, companies, QStringLiteral("Telefonliste"));
}

// Other selections give an empty text, since PrintAddressList already puts "Adresser " in front.
QString AddressListSubtitle(int selection, Table& companies) {
    return SelectionTitle(selection, companies, QString());
}

} // namespace orvika::core::printing
