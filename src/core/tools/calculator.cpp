/*
 * Keeps a tape of ticked numbers and works out the calculator's figures from it. A typed
 * expression goes through Evaluate to PushValue, which rounds it to the shown text and puts it
 * first; Sum and Figures then count only the ticked entries. Changing ticks or entries updates no
 * stored figures, so Figures has to be called again after each change. Save and Load carry the
 * tape to and from a text file, and EncodeState and DecodeState do the same for the window's
 * choices in a string of fixed positions.
 */
#include "calculator.h"

#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "foundation/textutil.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvika::core::tools {

namespace f = orvika::core::foundation;

QString OperatorText(OtherOperator op) {
    switch (op) {
    case OtherOperator::Divide:
        return QStringLiteral("/");
    case OtherOperator::Multiply:
        return QStringLiteral("*");
    case OtherOperator::Percent:
        break;
    }
    return QStringLiteral("%");
}

// Positions 1 to 4 are flags, 5 the operator digit, 6 to 8 zeros, 9 and 10 flags, and the factor
// takes the rest. With only showVat on, Multiply and factor "25" the result is "010020000025".
// DecodeState depends on these positions.
QString EncodeState(const CalculatorState& s) {
    auto b = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    QString out;
    out += b(s.showAverage);
    out += b(s.showVat);
    out += b(s.showOther);
    out += b(s.vatIncluded);
    out += QString::number(int(s.op));
    // Filler that keeps the next two flags at positions 9 and 10.
    out += QStringLiteral("000");
    out += b(s.microsoftMode);
    out += b(s.alwaysOnTop);
    out += s.factor;
    return out;
}

CalculatorState DecodeState(const QString& text) {
    CalculatorState s;
    // Positions count from one. One past the end reads as off, so a short string is accepted.
    auto at = [&text](int pos) { return pos <= text.size() && text[pos - 1] == QLatin1Char('1'); };
    s.showAverage = at(1);
    s.showVat = at(2);
    s.showOther = at(3);
    s.vatIncluded = at(4);
    if (text.size() >= 5) {
        // A character that is no digit gives -1 and fails the range check, leaving the default
        // operator.
        const int digit = text[4].digitValue();
        if (digit >= 0 && digit < kOperatorCount)
            s.op = OtherOperator(digit);
    }
    s.microsoftMode = at(9);
    s.alwaysOnTop = at(10);
    s.factor = text.mid(10);
    return s;
}

QString TapeText(double value) {
    // The group blanks go in at fixed columns, which relies on the number being right-aligned in
    // 14 columns. The later column is filled first so that the earlier one does not shift:
    // 1234567.89 becomes "1234 567.89" and then "1 234 567.89", after the leading blanks.
    QString s = f::RealToText(value, 14, 2);
    s.insert(8, QLatin1Char(' '));
    s.insert(5, QLatin1Char(' '));
    return s;
}

QString ClipboardFigure(const QString& panelText) {
    QString s = panelText;
    s.remove(QLatin1Char(' '));
    return s;
}

QString SquareText(const QString& entry) {
    const double v = f::TextToNumber(entry);
    const double sq = v * v;
    // A square too large for a double is infinite and gives an empty text.
    return std::isfinite(sq) ? f::NumberText(sq, 0, 0) : QString();
}

QString PiText() {
    return f::NumberText(M_PI, 100, 8);
}

QString RootText(const QString& entry) {
    const double v = f::TextToNumber(entry);
    return v >= 0 ? f::NumberText(std::sqrt(v), 0, 8) : QString();
}

int AdjustedHeight(int emptyHeight, int entries, int screenHeight) {
    // Computed in 64 bits so that many entries cannot overflow. An empty height of 200 with 10
    // entries gives 340, or 300 on a screen of 300; a window already taller than the screen keeps
    // its empty height.
    const qint64 h = qint64(emptyHeight) + qint64(14) * std::max(0, entries);
    return int(std::min<qint64>(h, std::max(emptyHeight, screenHeight)));
}

QString TapeFilePath() {
    return environment::brattolipath(QStringLiteral("data")) + QStringLiteral("liste.kalkulator");
}

std::optional<double> CalculatorTape::Evaluate(const QString& text) const {
    // Split into numbers and the operators between them.
    QStringList numbers{QString()};
    // There is always one number more than there are operators: "2*3/4" splits into 2, 3, 4 and *,
    // /, and gives 1.5.
    QList<QChar> ops;
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('/')) {
            ops << c;
            numbers << QString();
        } else {
            numbers.last() += c;
        }
    }
    // The tape's sum steps in only when an operator follows the empty first number. With a ticked
    // sum of 10, "*2" gives 20.
    double v = (!ops.isEmpty() && numbers.first().trimmed().isEmpty())
                   ? Sum()
                   : f::TextToNumber(numbers.first());
    for (int i = 0; i < ops.size(); ++i) {
        const double n = f::TextToNumber(numbers.at(i + 1));
        v = ops.at(i) == QLatin1Char('*') ? v * n : v / n;
    }
    // Division by zero is not checked in the loop; its infinite or undefined result is refused
    // here.
    if (!std::isfinite(v) || v == 0)
        return std::nullopt;
    return v;
}

bool CalculatorTape::Push(const QString& text, bool microsoftMode) {
    const std::optional<double> v = Evaluate(text);
    if (!v)
        return false;
    PushValue(*v, microsoftMode);
    return true;
}

void CalculatorTape::PushValue(double value, bool microsoftMode) {
    // Must come before the insertion, so that the new entry ends up as the only ticked one.
    if (microsoftMode)
        TickNone();
    // What the tape shows is what it sums: the value as its two decimals read back.
    const QString text = TapeText(value);
    // New entries go to the front, so index 0 is the newest. A value of 1/3 is stored as 0.33, and
    // three of them sum to 0.99, matching the texts shown.
    m_entries.insert(m_entries.begin(), TapeEntry{text, true, f::TextToNumber(text)});
}

double CalculatorTape::Sum() const {
    double sum = 0;
    for (const TapeEntry& e : m_entries)
        if (e.ticked)
            sum += e.value;
    return sum;
}

int CalculatorTape::TickedCount() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const TapeEntry& e) { return e.ticked; }));
}

CalculatorFigures CalculatorTape::Figures(const CalculatorState& state) const {
    CalculatorFigures r;
    auto text = [](double v) { return f::GroupedNumberText(v, 14, 2); };
    r.sum = Sum();
    r.count = TickedCount();
    // With nothing ticked the average is 0 instead of a division by zero.
    r.average = r.count ? r.sum / r.count : 0;
    r.sumText = text(r.sum);
    r.averageText = text(r.average);
    r.countText = QString::number(r.count);
    const double square = r.sum * r.sum;
    if (std::isfinite(square))
        r.squareText = text(square);
    if (r.sum >= 0)
        r.rootText = text(std::sqrt(r.sum));

    const double factor = f::TextToNumber(state.factor);
    // A factor of 0 leaves the other figure at 0, which also keeps Divide from dividing by zero.
    // With sum 200 and factor 25, Percent gives 50, Divide 8 and Multiply 5000.
    if (factor != 0) {
        switch (state.op) {
        case OtherOperator::Percent:
            r.other = factor * r.sum / 100;
            break;
        case OtherOperator::Divide:
            r.other = r.sum / factor;
            break;
        case OtherOperator::Multiply:
            r.other = factor * r.sum;
            break;
        }
    }
    r.otherText = text(r.other);

    // While the other calculation is shown, VAT is worked out on its result instead of on the sum.
    const double base = state.showOther ? r.other : r.sum;
    if (state.vatIncluded) {
        // The rate is 25 percent. A base of 125 with VAT included gives 100 without it and 25 in
        // VAT; in the other branch a base of 100 gives 125 and 25.
        r.second = base / 125 * 100;
        r.vat = base - r.second;
        r.secondLabel = QStringLiteral("eks. mva");
    } else {
        r.second = base * 1.25;
        r.vat = r.second - base;
        r.secondLabel = QStringLiteral("inkl. mva");
    }
    r.vatText = text(r.vat);
    r.secondText = text(r.second);
    return r;
}

void CalculatorTape::TickAll() {
    for (TapeEntry& e : m_entries)
        e.ticked = true;
}

void CalculatorTape::TickNone() {
    for (TapeEntry& e : m_entries)
        e.ticked = false;
}

void CalculatorTape::InvertTicks() {
    for (TapeEntry& e : m_entries)
        e.ticked = !e.ticked;
}

void CalculatorTape::SetTicked(int index, bool on) {
    // An index outside the tape is ignored.
    if (index >= 0 && index < size())
        m_entries[size_t(index)].ticked = on;
}

void CalculatorTape::UntickMinAndMax() {
    if (m_entries.empty())
        return;
    // Both searches start from the first entry, so a tape of negative values has a largest.
    size_t lo = 0, hi = 0;
    // Strict comparisons keep the first of equal values. With one entry, or all equal, both
    // searches end on the same entry and only that one is unticked. Ticks are not consulted, so a
    // second call picks the same entries again.
    double min = m_entries[0].value, max = min;
    for (size_t i = 1; i < m_entries.size(); ++i) {
        const double v = m_entries[i].value;
        if (v < min) {
            min = v;
            lo = i;
        }
        if (v > max) {
            max = v;
            hi = i;
        }
    }
    m_entries[lo].ticked = false;
    m_entries[hi].ticked = false;
}

int CalculatorTape::DeleteUnticked() {
    const auto before = m_entries.size();
    std::erase_if(m_entries, [](const TapeEntry& e) { return !e.ticked; });
    return int(before - m_entries.size());
}

int CalculatorTape::DeleteAll() {
    const int n = size();
    m_entries.clear();
    return n;
}

// Writes each entry's text with its padding and group blanks; Load removes the blanks again.
bool CalculatorTape::Save(const QString& path, QString* error) const {
    QString text;
    text.reserve(int(m_entries.size()) * 18);
    for (const TapeEntry& e : m_entries) {
        text += e.ticked ? QLatin1Char('1') : QLatin1Char('0');
        text += e.text;
        text += QStringLiteral("\r\n");
    }
    return f::WriteFileAtomically(path, f::encode(text), error);
}

// Entries are collected in a local list, so a file that cannot be opened or is too large leaves
// the present tape untouched.
bool CalculatorTape::Load(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        m_entries.clear();
        return true;
    }
    // A tape is a few thousand short lines; anything far larger is not one.
    constexpr qint64 kLimit = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLimit)
        return false;
    // Takes a comma or a point, with digits required on both sides of it: "12." and ".5" do not
    // match.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    std::vector<TapeEntry> entries;
    for (QString line : f::decode(file.read(kLimit)).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The shortest usable line is a tick and one digit. The length limit drops overlong lines
        // before they are parsed.
        if (line.size() < 2 || line.size() > 64 ||
            (line[0] != QLatin1Char('0') && line[0] != QLatin1Char('1')))
            continue;
        QString value = line.mid(1);
        // Without this the blanks set by TapeText would make the number pattern fail.
        value.remove(QLatin1Char(' '));
        if (!number.match(value).hasMatch())
            continue;
        const double v = f::TextToNumber(value);
        if (!std::isfinite(v))
            continue;
        // Formatted anew, so that a line with other spacing or more decimals gets the usual look
        // and a value equal to its text, as in PushValue. The line "112.50" becomes a ticked
        // 12.50.
        const QString text = TapeText(v);
        entries.push_back({text, line[0] == QLatin1Char('1'), f::TextToNumber(text)});
    }
    m_entries = std::move(entries);
    return true;
}

} // namespace orvika::core::tools
