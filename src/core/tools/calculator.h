#pragma once
// The tape calculator without its window: the tape of ticked entries, the pushing of typed
// expressions, the panels' figures, the window state string and the tape file.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvika::core::tools {

struct TapeEntry {
    QString text; // as shown: 2 decimals in 14 columns, thousands and millions apart
    bool ticked = true;
    double value = 0; // the text's number, kept so that sums need not read the texts again
};

// The operators of the other calculation, in the order of their choice list.
enum class OtherOperator { Percent = 0, Divide = 1, Multiply = 2 };
inline constexpr int kOperatorCount = 3;
QString OperatorText(OtherOperator op); // "%", "/", "*"

// What the window keeps in its state string.
struct CalculatorState {
    bool showAverage = false;
    bool showVat = false;
    bool showOther = false;
    bool vatIncluded = false;
    OtherOperator op = OtherOperator::Percent;
    bool microsoftMode = false;
    bool alwaysOnTop = false;
    QString factor;
};
QString EncodeState(const CalculatorState& state);
// A digit out of the operators' range, or a string shorter than 5, gives the first operator.
CalculatorState DecodeState(const QString& text);

// The figures of the panels, as texts; square and root empty when they cannot be computed.
struct CalculatorFigures {
    double sum = 0, average = 0, other = 0, vat = 0, second = 0;
    int count = 0;
    QString sumText, averageText, countText, squareText, rootText, otherText, vatText, secondText;
    QString secondLabel; // "inkl. mva" or "eks. mva"
};

class CalculatorTape {
public:
    const std::vector<TapeEntry>& entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // The value of a typed expression: numbers joined by "*" and "/", worked out from left
    // to right; an empty first number stands for the sum of the tape ("*2", "/4"). Nothing
    // when the result is 0 or not a finite number.
    std::optional<double> Evaluate(const QString& text) const;
    // Pushes the expression's value on top, ticked (in the Microsoft mode the older ones are
    // unticked). False when there was nothing to push: the caller beeps.
    bool Push(const QString& text, bool microsoftMode);
    void PushValue(double value, bool microsoftMode);

    double Sum() const;
    int TickedCount() const;
    CalculatorFigures Figures(const CalculatorState& state) const;

    void TickAll();
    void TickNone();
    void InvertTicks();
    void SetTicked(int index, bool on);
    // Unticks the smallest and the largest entry (the first of equal values).
    void UntickMinAndMax();
    // Returns how many entries went.
    int DeleteUnticked();
    int DeleteAll();

    // The tape file: one line per entry, newest first, "1" or "0" and the entry text,
    // Windows-1252 with CR LF, written whole or not at all.
    bool Save(const QString& path, QString* error = nullptr) const;
    // Lines that are not a tick and a finite number are skipped. False when the file cannot
    // be read (a missing file leaves the tape empty and is no failure).
    bool Load(const QString& path);

private:
    std::vector<TapeEntry> m_entries;
};

// The tape's entry text of a value.
QString TapeText(double value);
// A figure as the clipboard gets it: the panel text without its blanks.
QString ClipboardFigure(const QString& panelText);
// The entry-line keys: K square, P pi, R square root. Empty for an entry they cannot work on.
QString SquareText(const QString& entry);
QString PiText();
QString RootText(const QString& entry);

// "Juster vindu etter antall": the height for `entries` rows of 14 pixels above the window's
// height with an empty tape, never above the screen.
int AdjustedHeight(int emptyHeight, int entries, int screenHeight);

// The tape file in the working folder "data".
QString TapeFilePath();

} // namespace orvika::core::tools
