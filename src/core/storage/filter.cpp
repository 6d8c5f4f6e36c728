/*
 * Turns filter text into an SQL condition with bound parameters, in two stages. Parser reads the
 * text from left to right into a list of comparisons, keeping numbers and texts as written because
 * it knows nothing of the fields. compileFilter then looks each field up in the table's
 * definition, lets valueFor convert the literal to suit the field's type, and adds SQL and
 * parameters in the same order. Errors in either stage leave through bad(), which throws, so no
 * half-built result reaches a caller.
 */
#include "filter.h"

#include "backend.h"
#include "error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace orvika::core::storage {

namespace {

// Being noreturn lets functions with a result, such as op() and valueFor(), end in a call to it.
[[noreturn]] void bad(const QString& detail) {
    throw Error(code::General, QStringLiteral("Ugyldig filter"), detail);
}

// Letters are Unicode letters, so names with æ, ø and å need no quoting. A digit may follow but
// not begin a name.
bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// True when `s` from `i` is blanks followed by the end or by the word AND.
bool endsComparison(const QString& s, qsizetype i) {
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i == s.size())
        return true;
    // No blank is needed between the quote and AND, but something must separate AND from what
    // follows: in 'Ole' ANDRE' the first quote does not end the text.
    if (s.mid(i, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = i + 3;
    return after < s.size() && (s.at(after).isSpace() || s.at(after) == QLatin1Char('('));
}

QRegularExpressionMatch numberAt(const QString& s, qsizetype i) {
    // \G ties the match to offset i, so a number further on is not picked up. A decimal point
    // needs digits on both sides: ".5" does not match, and "5." matches only as "5".
    static const QRegularExpression number(QStringLiteral("\\G[-+]?\\d+(\\.\\d+)?"));
    return number.match(s, i);
}

// A cursor over the text. m_i stands at the first unread character, and each method moves it past
// what it has taken; blanks are skipped between the pieces by the callers.
class Parser {
public:
    explicit Parser(const QString& s) : m_s(s) {}

    FilterExpression parse() {
        FilterExpression e;
        skip();
        if (atEnd())
            return e;
        // After a comparison comes either the end or AND with another comparison, so a trailing
        // AND is refused and so are two comparisons side by side.
        for (;;) {
            e.terms.push_back(comparison());
            skip();
            if (atEnd())
                break;
            if (!keyword(QStringLiteral("AND")))
                bad(QStringLiteral("ventet AND ved «%1»").arg(m_s.mid(m_i, 20)));
            skip();
            if (atEnd())
                bad(QStringLiteral("mangler sammenligning etter AND"));
        }
        return e;
    }

private:
    bool atEnd() const { return m_i >= m_s.size(); }
    void skip() {
        while (!atEnd() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    // Takes `w` only as a whole word, in any case, and leaves m_i alone when it fails, so the
    // caller can try something else at the same place. "AND" is not found in "ANDRE", while "IN("
    // does count as IN because a bracket cannot be part of a name.
    bool keyword(const QString& w) {
        if (m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_i + w.size();
        if (end < m_s.size() && isIdentPart(m_s.at(end)))
            return false;
        m_i = end;
        return true;
    }

    FilterComparison comparison() {
        FilterComparison c;
        if (atEnd() || !isIdentStart(m_s.at(m_i)))
            bad(QStringLiteral("ventet et feltnavn ved «%1»").arg(m_s.mid(m_i, 20)));
        const qsizetype start = m_i;
        while (!atEnd() && isIdentPart(m_s.at(m_i)))
            ++m_i;
        c.field = m_s.mid(start, m_i - start);
        skip();
        // Tried before the sign operators, since IN brings its own bracketed list instead of a
        // single value.
        if (keyword(QStringLiteral("IN"))) {
            inList(c);
            return c;
        }
        c.op = op();
        skip();
        value(c);
        return c;
    }

    // "(1, 2, 3)" after IN: numbers only, at least one.
    void inList(FilterComparison& c) {
        c.op = FilterComparison::Op::In;
        c.kind = FilterComparison::Kind::Number;
        skip();
        if (atEnd() || m_s.at(m_i) != QLatin1Char('('))
            bad(QStringLiteral("ventet ( etter IN ved «%1»").arg(m_s.mid(m_i, 20)));
        ++m_i;
        for (;;) {
            skip();
            // A number is required after the opening bracket and after each comma, which rules out
            // both "()" and "(1,)".
            const auto m = numberAt(m_s, m_i);
            if (!m.hasMatch() || m.capturedStart() != m_i)
                bad(QStringLiteral("ventet et tall i IN-listen ved «%1»").arg(m_s.mid(m_i, 20)));
            c.list.push_back(m.captured(0));
            m_i = m.capturedEnd();
            skip();
            if (!atEnd() && m_s.at(m_i) == QLatin1Char(',')) {
                ++m_i;
                continue;
            }
            if (!atEnd() && m_s.at(m_i) == QLatin1Char(')')) {
                ++m_i;
                return;
            }
            // This also catches a number with letters attached: "12a" is read as 12, and the "a"
            // is neither a comma nor a bracket.
            bad(QStringLiteral("ventet , eller ) i IN-listen ved «%1»").arg(m_s.mid(m_i, 20)));
        }
    }

    FilterComparison::Op op() {
        using Op = FilterComparison::Op;
        // Advances only on a match, so the signs can be tried one after another from the same
        // position.
        auto take = [&](const char* t, Op o) -> std::optional<Op> {
            const QLatin1String lit(t);
            if (m_s.mid(m_i, lit.size()) == lit) {
                m_i += lit.size();
                return o;
            }
            return std::nullopt;
        };
        // The two-character signs must come first: with "<" ahead of "<=", "nr<=5" would be read
        // as "<" and leave "=5", which is no value.
        for (auto [t, o] : {std::pair{"<=", Op::Le},
                            {">=", Op::Ge},
                            {"<>", Op::Ne},
                            {"=", Op::Eq},
                            {"<", Op::Lt},
                            {">", Op::Gt}})
            if (auto r = take(t, o))
                return *r;
        bad(QStringLiteral("ventet =, <, >, <=, >= eller <> ved «%1»").arg(m_s.mid(m_i, 20)));
    }

    void value(FilterComparison& c) {
        if (atEnd())
            bad(QStringLiteral("mangler verdi etter %1").arg(c.field));
        const QChar ch = m_s.at(m_i);
        if (ch == QLatin1Char('\'')) {
            const qsizetype open = m_i;
            // The first quote that endsComparison accepts closes the text. In navn='O'Hara' AND
            // nr=1 the quote after O is followed by H and is kept, the next is followed by AND,
            // and the literal becomes O'Hara. A text that itself holds a quote followed by the
            // word AND is therefore cut there.
            for (qsizetype j = open + 1; j < m_s.size(); ++j) {
                if (m_s.at(j) == QLatin1Char('\'') && endsComparison(m_s, j + 1)) {
                    c.kind = FilterComparison::Kind::Text;
                    c.literal = m_s.mid(open + 1, j - open - 1);
                    m_i = j + 1;
                    return;
                }
            }
            bad(QStringLiteral("tekst uten avsluttende ' etter %1").arg(c.field));
        }
        if (keyword(QStringLiteral("TRUE"))) {
            c.kind = FilterComparison::Kind::Boolean;
            c.boolean = true;
            return;
        }
        if (keyword(QStringLiteral("FALSE"))) {
            c.kind = FilterComparison::Kind::Boolean;
            c.boolean = false;
            return;
        }
        if (keyword(QStringLiteral("NULL"))) {
            c.kind = FilterComparison::Kind::Null;
            return;
        }
        const auto m = numberAt(m_s, m_i);
        if (m.hasMatch() && m.capturedStart() == m_i) {
            const qsizetype end = m.capturedEnd();
            // The pattern stops at the first character it cannot use, so "1e5" would otherwise
            // pass as 1 with "e5" left over. Exponents are not part of the grammar.
            if (end < m_s.size() && isIdentPart(m_s.at(end)))
                bad(QStringLiteral("ugyldig tall ved «%1»").arg(m_s.mid(m_i, 20)));
            c.kind = FilterComparison::Kind::Number;
            c.literal = m.captured(0);
            m_i = end;
            return;
        }
        bad(QStringLiteral("ugyldig verdi ved «%1»").arg(m_s.mid(m_i, 20)));
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString& m_s;
    qsizetype m_i = 0;
};

QString opSql(FilterComparison::Op op) {
    using Op = FilterComparison::Op;
    switch (op) {
    case Op::Eq:
        return QStringLiteral("=");
    case Op::Ne:
        return QStringLiteral("<>");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Ge:
        return QStringLiteral(">=");
    case Op::In:
        // compileFilter writes IN and the NULL tests itself, so what it asks for here is one of
        // the six signs.
        return QStringLiteral("IN");
    }
    return QStringLiteral("=");
}

bool isIntegral(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Smallint || t == FieldType::Word ||
           t == FieldType::AutoInc;
}

QDate parseFilterDate(const QString& text, const QString& field) {
    // Day and month need two digits and the year four, so "1.2.2024" is refused.
    static const QRegularExpression re(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        bad(QStringLiteral("dato for %1 må skrives dd.mm.åååå: '%2'").arg(field, text));
    // QDate takes year, month, day, hence the reversed captures. The pattern lets 31.02.2024
    // through; isValid() is what stops it.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        bad(QStringLiteral("ugyldig dato for %1: '%2'").arg(field, text));
    return d;
}

// The start of the day as a local moment. Making one looks the time zone up, and a filter
// put together again and again (a check run as the mouse passes a button) names the same day.
QDateTime midnight(const QDate& day) {
    // Remembers one day per thread, which needs no lock. The validity test forces the first
    // computation and keeps an invalid moment from being reused.
    thread_local QDate lastDay;
    thread_local QDateTime last;
    if (day != lastDay || !last.isValid()) {
        last = QDateTime(day, QTime(0, 0));
        lastDay = day;
    }
    return last;
}

// Pairs the kind of literal with the type of field and returns the value to bind, with the type to
// bind it as. A pairing that is not accepted breaks out of the switch to the error at the end.
// NULL comparisons are handled by the caller before this point.
SqlParam valueFor(const FilterComparison& c, const FieldDef& f) {
    using Kind = FilterComparison::Kind;
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo:
        // An unquoted number is accepted for a text field and stays text as written, so kode=007
        // compares with "007" and not with "7".
        if (c.kind == Kind::Text || c.kind == Kind::Number)
            return {c.literal, f.type};
        break;
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        if (c.kind == Kind::Number) {
            bool ok = false;
            const double d = c.literal.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                bad(QStringLiteral("ugyldig tall for %1: %2").arg(f.name, c.literal));
            // A whole number compares exactly; a fraction against an integer field compares
            // as a real so "aktiv<9.5" still means what it says.
            if (isIntegral(f.type) && !c.literal.contains(QLatin1Char('.'))) {
                // Converted from the text again and not from `d`, because a double cannot hold
                // every whole number above 2^53: 9007199254740993 would become 9007199254740992. A
                // value such as 9223372036854775808 passes as a double but does not fit in 64
                // bits, and is refused here.
                const qint64 n = c.literal.toLongLong(&ok);
                if (!ok)
                    bad(QStringLiteral("tallet er for stort for %1: %2").arg(f.name, c.literal));
                return {n, FieldType::Integer};
            }
            return {d, FieldType::Float};
        }
        break;
    case FieldType::Boolean:
        if (c.kind == Kind::Boolean)
            return {c.boolean, FieldType::Boolean};
        break;
    case FieldType::Date:
        if (c.kind == Kind::Text)
            return {parseFilterDate(c.literal, f.name), FieldType::Date};
        break;
    case FieldType::DateTime:
        // The moment is the start of the day, so "=" finds only values at exactly midnight. A
        // whole day takes two terms: tid>='05.03.2024' AND tid<'06.03.2024'.
        if (c.kind == Kind::Text)
            return {midnight(parseFilterDate(c.literal, f.name)), FieldType::DateTime};
        break;
    // No literal fits these types; they can be filtered only with =NULL and <>NULL.
    case FieldType::Time:
    case FieldType::Graphic:
    case FieldType::Blob:
        break;
    }
    bad(QStringLiteral("feltet %1 (%2) kan ikke sammenlignes med %3")
            .arg(f.name, QString::fromLatin1(fieldTypeName(f.type)),
                 c.kind == Kind::Text      ? QStringLiteral("tekst")
                 : c.kind == Kind::Boolean ? QStringLiteral("TRUE/FALSE")
                                           : QStringLiteral("et tall")));
}

} // namespace

// The parser lives only within this expression, so its reference to `text` stays valid.
FilterExpression parseFilter(const QString& text) {
    return Parser(text).parse();
}

// Parameter i of the result belongs to placeholder(firstParam + i), so a value and its mark must
// be added together and in order. With firstParam 1, nr IN (3, 5) AND aktiv=TRUE becomes, apart
// from quoting, nr IN (p1, p2) AND aktiv = p3 with the parameters 3, 5 and true.
CompiledFilter compileFilter(const FilterExpression& expr, const TableDef& def,
                             const std::function<QString(int)>& placeholder, int firstParam) {
    CompiledFilter out;
    QStringList parts;
    int n = firstParam;
    for (const auto& c : expr.terms) {
        const FieldDef* f = def.field(c.field);
        if (!f)
            bad(QStringLiteral("ukjent felt %1 i tabellen %2").arg(c.field, def.tableName));
        if (f->calculated || f->unused)
            bad(QStringLiteral("feltet %1 kan ikke brukes i et filter").arg(f->name));
        // Handled before valueFor, so it works for any field type. It binds nothing, and `n`
        // therefore stays where it is.
        if (c.kind == FilterComparison::Kind::Null) {
            if (c.op != FilterComparison::Op::Eq && c.op != FilterComparison::Op::Ne)
                bad(QStringLiteral("NULL kan bare sammenlignes med = eller <> (%1)").arg(f->name));
            parts << quoteIdent(f->name) + (c.op == FilterComparison::Op::Eq
                                                ? QStringLiteral(" IS NULL")
                                                : QStringLiteral(" IS NOT NULL"));
            continue;
        }
        if (c.op == FilterComparison::Op::In) {
            QStringList marks;
            // Each number goes through valueFor as if it stood alone, so IN follows the same type
            // rules as "=": texts for a String field, an error for a Boolean one.
            FilterComparison one = c;
            one.op = FilterComparison::Op::Eq;
            one.list.clear(); // not copied along for each number
            for (const QString& literal : c.list) {
                one.literal = literal;
                out.params.push_back(valueFor(one, *f));
                marks << placeholder(n++);
            }
            parts << quoteIdent(f->name) + QStringLiteral(" IN (") +
                         marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            continue;
        }
        SqlParam p = valueFor(c, *f);
        // In SQL a row without a value satisfies none of these comparisons, not even "<>": nr<>5
        // leaves out rows where nr is null, and those need a NULL term.
        parts << quoteIdent(f->name) + QLatin1Char(' ') + opSql(c.op) + QLatin1Char(' ') +
                     placeholder(n++);
        out.params.push_back(std::move(p));
    }
    // No terms give an empty string, which the caller must treat as no condition instead of
    // placing it after WHERE.
    out.sql = parts.join(QStringLiteral(" AND "));
    return out;
}

} // namespace orvika::core::storage
