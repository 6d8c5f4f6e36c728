/*
 * Turns a numbered company selection into its display text and its filter expression, and puts
 * that filter on the company table. ApplySelection takes one of three ways: item 0 switches
 * filtering off, item 5 builds its expression from the current row and checks it before use, and
 * the others hand a fixed expression to database::SetFilter. The position of a text in the list is
 * its item number, so the texts and the enum must stay in step.
 */
#include "companyfilter.h"

#include "database/tableops/tableops.h"
#include "settings/settings.h"
#include "storage/error.h"
#include "storage/filter.h"
#include "storage/table.h"

namespace orvika::core::register_ {

namespace cs = core::settings;

QStringList SelectionTexts(const QString& def1, const QString& def2, const QString& def3,
                           const QString& def4) {
    // The combined entry sits between def3 and def4 because it is item 4 and the industry is item
    // 5.
    return {QStringLiteral("Alle"),
            def1,
            def2,
            def3,
            def1 + QStringLiteral(" og ") + def2,
            def4,
            QStringLiteral("Kredittbegrensning"),
            QStringLiteral("IKKE Kredittbegrensning"),
            QStringLiteral("Saldo < 0"),
            QStringLiteral("Saldo >= 0")};
}

QStringList SelectionTexts() {
    return SelectionTexts(
        cs::ReadString(QStringLiteral("FirmaDef1")), cs::ReadString(QStringLiteral("FirmaDef2")),
        cs::ReadString(QStringLiteral("FirmaDef3")), cs::ReadString(QStringLiteral("FirmaDef4")));
}

QString SelectionFilter(int item, const QString& bransje) {
    switch (item) {
    case kKunder:
        return QStringLiteral("KUNDE=TRUE");
    case kLeverandorer:
        return QStringLiteral("Leverandor=True");
    case kUtstyr:
        return QStringLiteral("UTSTYR=TRUE");
    case kKunderOgLeverandorer:
        return QStringLiteral("Leverandor=True and Kunde=True");
    case kBransje:
        // The value goes between the quotes as it stands, so "Bygg" gives BRANSJE='Bygg'.
        // ApplySelection therefore checks the result before setting it.
        return QStringLiteral("BRANSJE='") + bransje + QLatin1Char('\'');
    case kKreditt:
        return QStringLiteral("Kreditt=TRUE");
    case kIkkeKreditt:
        return QStringLiteral("Kreditt=FALSE");
    case kSaldoNegativ:
        return QStringLiteral("Saldo < 0");
    case kSaldoIkkeNegativ:
        return QStringLiteral("Saldo >= 0");
    default:
        return QString();
    }
}

namespace {

// The industry filter must compare against exactly the company's value: a value holding
// "' AND ..." would otherwise read as further conditions.
bool IsLiteralIndustryFilter(const QString& filter, const QString& bransje) {
    // Parsing the finished expression back shows how the filter will be read: one text comparison
    // with = whose literal equals the value. An expression that doesn't parse counts as not
    // literal.
    try {
        const storage::FilterExpression e = storage::parseFilter(filter);
        return e.terms.size() == 1 && e.terms[0].kind == storage::FilterComparison::Kind::Text &&
               e.terms[0].op == storage::FilterComparison::Op::Eq && e.terms[0].literal == bransje;
    } catch (const storage::Error&) {
        return false;
    }
}

} // namespace

bool ApplySelection(storage::Table& t, int item) {
    if (item == kAlle) {
        // A closed table is only opened here; the filter switch is touched only on an open one.
        if (!t.active())
            return database::OpenTable(t);
        try {
            t.setFiltered(false);
        } catch (const storage::Error& e) {
            database::ShowError(e.code(), QStringLiteral("Ingenting å filtrere"), t.tableName());
            return false;
        } catch (const storage::Abort&) {
            return false;
        }
        return true;
    }
    QString bransje;
    if (item == kBransje) {
        if (!t.active() && !database::OpenTable(t))
            return false;
        try {
            // With no rows, the expression becomes BRANSJE=''.
            bransje = t.isEmpty() ? QString() : t.field(QStringLiteral("Bransje")).asString();
        } catch (const storage::Error&) {
        }
        const QString filter = SelectionFilter(item, bransje);
        // Checked before SetFilter, so a refusal leaves the filter already on the table as it was.
        if (!IsLiteralIndustryFilter(filter, bransje)) {
            database::ShowError(0, QStringLiteral("Ingenting å filtrere"), t.tableName());
            return false;
        }
        return database::SetFilter(t, filter);
    }
    return database::SetFilter(t, SelectionFilter(item));
}

} // namespace orvika::core::register_
