#pragma once
// Address labels, the envelope, the telephone list and the address list of the company
// table. Each run takes its inputs explicitly (the label window fills them from its
// controls, orvika-cli from the stored keys and its options) and prints through the list
// engine on the printer canvas.

#include "canvas.h"

#include <QString>
#include <array>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::printing {

class Prnproc;

struct LabelSheet {
    static constexpr int kMaxAcross = 5;
    static constexpr int kMaxDown = 15;
    static constexpr int kMaxMargin = 15;
    int across = 3;          // "Etikett_X", 1..5
    int down = 8;            // "Etikett_Y", 1..15
    int pitchX = 67;         // "Etikett_HorX", nominal mm
    int pitchY = 37;         // "Etikett_VertY", nominal mm
    int leftMargin = 0;      // "Etikett_Venstremarg", 0..15
    int topMargin = 0;       // "Etikett_Toppmarg", 0..15
    int bottomPosition = 15; // "Etikett_Bunnmarg": slider position, margin = 15 - position
    int bottomMargin() const { return kMaxMargin - bottomPosition; }
    int perSheet() const { return across * down; }
    // Counts, pitches and margins brought into their ranges.
    LabelSheet clamped() const;
};

// The stored sheet; an empty or non-numeric value gives the form's default.
LabelSheet ReadLabelSheet();
void StoreLabelSheet(const LabelSheet& sheet);
// The label font, "Etikett_Font" as name;size;bold; the printer's standard font when unset.
CanvasFont ReadLabelFont();
void StoreLabelFont(const CanvasFont& font);

// Where the labels of a sheet start, in device pixels.
struct LabelPlaces {
    std::array<int, LabelSheet::kMaxAcross> x{};
    std::array<int, LabelSheet::kMaxDown> y{};
    int width = 0;  // room for text across one label
    int height = 0; // and down
};
LabelPlaces ComputeLabelPlaces(const LabelSheet& sheet, int unit, int letterMWidth);

struct LabelRun {
    LabelSheet sheet;
    CanvasFont font;
    bool wholeTable = false; // "Hele tabellen"
    bool fromStart = true;   // "Fra start"
    std::array<bool, 3> kinds{true, true,
                              true}; // "Ta med:" customers, suppliers, equipment suppliers
    int startAt = 1;                 // first label place used on the first sheet
};

// The company passes the "Ta med:" boxes.
bool PassesKindTest(storage::Table& companies, const std::array<bool, 3>& kinds);

// The label sheet; the number of labels printed (0 when nothing was printed).
int PrintLabels(storage::Table& companies, const LabelRun& run);
// One label of the current company with its top-left corner at (x, y), kept inside w × h.
void PrintOneLabel(Prnproc& engine, Canvas& canvas, storage::Table& companies, int x, int y, int w,
                   int h);
bool PrintEnvelope(storage::Table& companies);
bool PrintPhoneList(storage::Table& companies, const QString& title);
bool PrintAddressList(storage::Table& companies, const QString& subtitle);

// The address column of the address list: street, postal address, postcode and place with
// the leading blanks and commas taken off.
QString AddressListText(const QString& street, const QString& postal, const QString& postcode,
                        const QString& place);
// The titles the company list gives its lists for its selection (`CompanySelection`).
QString PhoneListTitle(int selection, storage::Table& companies);
QString AddressListSubtitle(int selection, storage::Table& companies);

} // namespace orvika::core::printing
