/*
 * Carries out commands on the current company of a table: giving it a number or a folder, working
 * out its balance from its postings, and building address text; it also registers payments and
 * collects mail addresses. Changes to a company go through EditRecord, field writes inside
 * GuardedCall and PostRecord, in that order, but the numbering commands stop before the post and
 * leave the record in edit. A single balance counts the postings the table shows, so
 * SelectPostings comes first; UpdateBalanceList instead sums the postings of all companies in one
 * query and writes only figures that differ.
 */
#include "companyactions.h"

#include "database/rules/recordrules.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "safeopen.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace orvika::core::register_ {

namespace cf = core::foundation;
namespace ce = core::environment;
namespace cd = core::database;
using storage::Field;

namespace {

QString S(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name)).asString();
}
bool B(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name)).asBoolean();
}

// Pages through the rows the table shows without moving its current record.
template <typename F> void ForEachRow(Table& t, F&& f) {
    constexpr int kPage = 256;
    for (int first = 0;; first += kPage) {
        const auto rows = t.readRows(first, kPage);
        for (const auto& r : rows)
            f(r);
        // A page shorter than 256 ends the walk, so exactly 512 rows take a third, empty read.
        if (int(rows.size()) < kPage)
            break;
    }
}

int FieldIndex(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name)).index();
}

// The highest number among the listed companies with `kindField` true, from `start`.
qint64 FreeNumber(Table& t, const char* kindField, qint64 start) {
    // The result is one past the highest number in use and never below start; gaps are not filled.
    // From 100, with 100 and 104 taken, it is 105. Companies without the kind set, without a
    // number or hidden by the table do not count.
    qint64 candidate = start;
    const int nr = FieldIndex(t, "Nr");
    const int kind = FieldIndex(t, kindField);
    ForEachRow(t, [&](const storage::RowValues& r) {
        const QVariant& n = r.values[size_t(nr)];
        if (r.values[size_t(kind)].toBool() && n.isValid() && n.toLongLong() >= candidate)
            candidate = n.toLongLong() + 1;
    });
    return candidate;
}

// Sets the number and the kind together and leaves the record unposted. The other kind's flag is
// untouched, so a customer given a supplier number stays a customer too.
bool GiveNumber(Table& t, qint64 number, const char* kindField) {
    if (!cd::EditRecord(t))
        return false;
    return cd::GuardedCall(t, QString(), [&] {
        t.field(QStringLiteral("Nr")).setAsInteger(number);
        t.field(QString::fromLatin1(kindField)).setAsBoolean(true);
    });
}

} // namespace

qint64 FreeCustomerNumber(Table& t) {
    // The data module's own numbering answers the same question by one indexed query.
    return cd::RecordRules::CompanyNumber(t, true);
}

qint64 FreeSupplierNumber(Table& t) {
    return FreeNumber(t, "Leverandor", kFirstSupplierNumber);
}

bool NextCustomerNumber(Table& t) {
    if (!t.active() || t.isEmpty())
        return false;
    if (!cd::AskYesNo(QStringLiteral("Er du helt sikker på at du vil endre nummeret ?"), false))
        return false;
    qint64 number = kFirstCustomerNumber;
    if (!cd::GuardedCall(t, QStringLiteral("Kan ikke gå til start av tabell"),
                         [&] { number = FreeCustomerNumber(t); }))
        return false;
    return GiveNumber(t, number, "Kunde");
}

bool NextSupplierNumber(Table& t) {
    if (!t.active() || t.isEmpty())
        return false;
    qint64 number = kFirstSupplierNumber;
    if (!cd::GuardedCall(t, QStringLiteral("Kan ikke gå til start av tabell"),
                         [&] { number = FreeSupplierNumber(t); }))
        return false;
    return GiveNumber(t, number, "Leverandor");
}

// Suggests the first four characters of the telephone number as the start of a fax number:
// "12345678" gives "1234". Nothing is suggested when a fax number is there already or the
// telephone has seven characters or fewer, blanks included.
std::optional<QString> FaxFromTelephone(const QString& telephone, const QString& telefax) {
    if (!telefax.isEmpty() || telephone.size() <= 7)
        return std::nullopt;
    return telephone.left(4);
}

// An empty answer has two meanings, told apart by ok: true for a number outside the list, false
// for text that is not a number. Blanks round the code are dropped, so " 6065 " gives ULSTEINVIK.
QString TownForPostalCode(const QString& postalCode, bool* ok) {
    bool isNumber = false;
    const int code = postalCode.trimmed().toInt(&isNumber);
    if (ok)
        *ok = isNumber;
    if (!isNumber)
        return QString();
    switch (code) {
    case 5024:
        return QStringLiteral("BERGEN");
    case 6060:
    case 6069:
        return QStringLiteral("HAREID");
    case 6065:
    case 6067:
        return QStringLiteral("ULSTEINVIK");
    case 6080:
        return QStringLiteral("GURSKØY");
    case 6085:
        return QStringLiteral("LARSNES");
    case 6090:
    case 6099:
        return QStringLiteral("FOSNAVÅG");
    case 6092:
        return QStringLiteral("EGGESBØNES");
    case 6101:
        return QStringLiteral("VOLDA");
    case 6139:
        return QStringLiteral("FISKÅBYGD");
    case 6750:
    case 6751:
        return QStringLiteral("STADLANDET");
    case 6771:
        return QStringLiteral("NORDFJORDEID");
    default:
        return QString();
    }
}

// The name and the postal line are included even when empty, so the text has at least two lines;
// the others appear only when filled in.
QString AddressText(Table& t) {
    QStringList lines{S(t, "Navn")};
    if (!S(t, "Postadresse").isEmpty())
        lines << S(t, "Postadresse");
    if (!S(t, "Gateadresse").isEmpty())
        lines << S(t, "Gateadresse");
    lines << S(t, "Postnr") + QLatin1Char(' ') + S(t, "Poststed");
    if (!S(t, "Kontakt").isEmpty())
        lines << QStringLiteral("Att: ") + S(t, "Kontakt");
    return lines.join(QLatin1Char('\n'));
}

QString DefaultCompanyFolder(bool supplier, const QString& navn) {
    const QString base = ce::brattolipath(supplier ? QStringLiteral("data\\leverandorer")
                                                   : QStringLiteral("data\\kunder"));
    return base + SafeFolderName(navn);
}

namespace {
// Another company than `nr` has `path` (with or without a final "/") as its folder already.
bool FolderTakenByAnother(Table& t, const QString& path, qint64 nr) {
    using storage::FilterComparison;
    // A stored path may or may not end in "/", and a comparison for equality would take the two
    // spellings for different folders, so both are asked for.
    for (const QString& p : {path, path + QLatin1Char('/')}) {
        const std::vector<FilterComparison> others{
            {QStringLiteral("FirmaBane"), FilterComparison::Op::Eq, FilterComparison::Kind::Text,
             p},
            {QStringLiteral("Nr"), FilterComparison::Op::Ne, FilterComparison::Kind::Number,
             QString::number(nr)},
        };
        // The maximum serves as an existence test: it is null when no other company matches. The
        // company's own number is excluded, so its own path is no clash.
        if (!t.aggregate(storage::Aggregate::Max, QStringLiteral("Nr"), storage::Rows::All, others)
                 .isNull())
            return true;
    }
    return false;
}

// The folder a company without one is given. Names that differ only in what a folder name
// cannot hold ("/" against "_", trailing blanks) make the same folder name: the company's
// number keeps them apart. A path longer than the field is refused, never cut, since two
// cut paths could be the same folder. Empty when refused (the user has been told why).
QString NewCompanyFolder(Table& t) {
    const qint64 nr = t.field(QStringLiteral("Nr")).asInteger();
    QString path = DefaultCompanyFolder(B(t, "Leverandor"), S(t, "Navn"));
    // The number is added only on a clash: company 120, whose name gives the taken folder "Fjord",
    // gets "Fjord 120".
    if (FolderTakenByAnother(t, path, nr))
        path += QLatin1Char(' ') + QString::number(nr);
    // Asked again because the numbered name may be in use as well, for instance by a company whose
    // own name ends in that number.
    if (FolderTakenByAnother(t, path, nr)) {
        cf::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Mappen %1 brukes allerede av et annet firma.").arg(path));
        return QString();
    }
    const int room = t.field(QStringLiteral("FirmaBane")).size();
    // Measured after the number is added, so the suffix counts towards the limit.
    if (path.size() > room) {
        cf::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Kan ikke opprette mappen %1: stien er lengre enn %2 tegn.")
                .arg(path)
                .arg(room));
        return QString();
    }
    return path;
}
} // namespace

// An existing folder is opened with nothing written. A stored path whose folder is gone is created
// again as it stands, and an empty path first gets a new one from NewCompanyFolder.
void OpenCompanyFolder(Table& t) {
    if (!t.active() || t.isEmpty())
        return;
    const QString current = S(t, "FirmaBane");
    if (!current.isEmpty() && QFileInfo(current).isDir()) {
        ShellOpenLocal(current);
        return;
    }
    if (!cd::AskYesNo(QStringLiteral("Vil du opprette mappe ?"), true))
        return;
    // Worked out before EditRecord, so a refused path leaves the record as it was.
    QString made;
    if (current.isEmpty() &&
        (!cd::GuardedCall(t, QString(), [&] { made = NewCompanyFolder(t); }) || made.isEmpty()))
        return;
    if (!cd::EditRecord(t))
        return;
    if (current.isEmpty() && !cd::GuardedCall(t, QString(), [&] {
            t.field(QStringLiteral("FirmaBane")).setAsString(made);
        }))
        return;
    // Saved before the folder is made: if the save fails, no folder is left behind without a
    // company pointing at it.
    if (!cd::PostRecord(t))
        return;
    const QString path = S(t, "FirmaBane");
    if (!QFileInfo(path).isDir() && !QDir().mkdir(path)) {
        // The parent must exist; a name the file system refuses stays saved as it is.
        cd::ShowError(QFileInfo(QFileInfo(path).absolutePath()).isDir() ? 5 : 3,
                      QStringLiteral("Kan ikke opprette mappen ") + path, path);
        return;
    }
    cf::WriteLog(QStringLiteral("Oppretter mappen ") + path);
    ShellOpenLocal(path);
}

void ChooseCompanyFolder(Table& t) {
    // EditRecord stands before the dialog, so a record that cannot be edited never opens it.
    if (!t.active() || t.isEmpty() || !cd::EditRecord(t))
        return;
    const QString chosen = ce::BrowseFolder(S(t, "FirmaBane"));
    cd::GuardedCall(t, QString(),
                    [&] { t.field(QStringLiteral("FirmaBane")).setAsString(chosen); });
    cd::PostRecord(t);
}

// Odd posting types add to the balance and even ones subtract. Turnover takes the odd sums for a
// customer, the even ones for a supplier and both for a company that is both. With 1000 of type 1
// and 600 of type 0 the balance is 400, and the turnover is 1000, 600 or 1600.
Balance ComputeBalance(Table& postings, bool customer, bool supplier) {
    Balance b;
    const int type = FieldIndex(postings, "POSTTYPE");
    const int sum = FieldIndex(postings, "POSTSUM");
    ForEachRow(postings, [&](const storage::RowValues& r) {
        // The fraction is cut before the parity is taken, and a null type reads as 0, which is
        // even.
        const qint64 t = qint64(r.values[size_t(type)].toDouble());
        const double s = r.values[size_t(sum)].toDouble();
        const bool odd = (t % 2) != 0;
        b.balance += odd ? s : -s;
        if ((customer && odd) || (supplier && !odd))
            b.turnover += s;
    });
    return b;
}

bool SelectPostings(Table& postings, Table& companies) {
    // Without a company, or with one that has no number, the filter is NR=0 rather than none, so
    // the postings of other companies do not show.
    QString nr = QStringLiteral("0");
    if (companies.active() && !companies.isEmpty()) {
        const Field f = companies.field(QStringLiteral("Nr"));
        if (!f.isNull())
            nr = QString::number(f.asInteger());
    }
    const QString filter = QStringLiteral("NR=") + nr;
    const cd::ControlsOff off(postings);
    bool ok = false;
    if (postings.active() && !postings.filtered() && postings.isEmpty()) {
        // The table operation leaves an empty table unfiltered; the ledger of a company is
        // its own even then, so the first posting typed into it is the company's.
        ok = cd::GuardedCall(postings, QStringLiteral("Ingenting å filtrere"), [&] {
            postings.setFilterText(filter);
            postings.setFiltered(true);
        });
    } else {
        ok = cd::SetFilter(postings, filter);
    }
    return ok;
}

namespace {

// Adds up the rows that postings shows, so its filter must already be on the current company. The
// sum is finished before the company is opened for editing, and the figures are returned only when
// they were saved too.
std::optional<Balance> BalanceOfCurrent(Table& companies, Table& postings) {
    std::optional<Balance> result;
    cd::GuardedCall(postings, QString(), [&] {
        result = ComputeBalance(postings, B(companies, "Kunde"), B(companies, "Leverandor"));
    });
    if (!result || !cd::EditRecord(companies))
        return std::nullopt;
    if (!cd::GuardedCall(
            companies, QString(),
            [&] {
                companies.field(QStringLiteral("Saldo")).setAsFloat(result->balance);
                companies.field(QStringLiteral("Omsetning")).setAsFloat(result->turnover);
            }) ||
        !cd::PostRecord(companies))
        return std::nullopt;
    return result;
}

} // namespace

std::optional<Balance> UpdateBalance(Table& companies, Table& postings) {
    if (!companies.active() || companies.isEmpty())
        return std::nullopt;
    if (!postings.active() && !cd::OpenTable(postings))
        return std::nullopt;
    cf::ui().setBusy(true);
    std::optional<Balance> result;
    {
        const cd::ControlsOff off(postings);
        result = BalanceOfCurrent(companies, postings);
    }
    cf::ui().setBusy(false);
    return result;
}

namespace {

// The postings of every company at once: per company number the sums of the odd and of the
// even posting types. The same figures as selecting each company's postings in turn, by one
// grouped query instead of one filter per company.
struct TypeSums {
    double odd = 0;
    double even = 0;
};

// The key is a double, and UpdateBalanceList converts the company's number to double for the
// lookup; whole numbers of ordinary size match exactly that way.
QHash<double, TypeSums> PostingSumsByCompany(Table& postings) {
    QHash<double, TypeSums> sums;
    const auto groups = postings.groupedSum({QStringLiteral("NR"), QStringLiteral("POSTTYPE")},
                                            QStringLiteral("POSTSUM"), storage::Rows::All);
    for (const auto& g : groups) {
        // A posting without a company number would otherwise read as number 0 and be added to that
        // company.
        if (!g.keys[0].isValid())
            continue;
        // The type as a whole number, as a single company's balance reads it.
        const qint64 t = g.keys[1].isValid() ? qint64(g.keys[1].toDouble()) : 0;
        // There is one group per type, so several can land in the same sum: types 1 and 5 both go
        // to odd.
        TypeSums& s = sums[g.keys[0].toDouble()];
        (t % 2 != 0 ? s.odd : s.even) += g.sum;
    }
    return sums;
}

// A null field never matches, so a company with no stored figures gets 0 written. The comparison
// is exact; a difference in the last digit only costs one more save.
bool SameAmount(const Field& f, double v) {
    return !f.isNull() && f.asFloat() == v;
}

} // namespace

void UpdateBalanceList(Table& companies, Table& postings) {
    cd::ShowProgress(QStringLiteral("Oppdaterer saldoliste ....."));
    if (!postings.active() && !cd::OpenTable(postings)) {
        cd::HideProgress();
        return;
    }
    QHash<double, TypeSums> sums;
    // With no sums every company would be set to 0, so a failed query ends the run before anything
    // is written.
    if (!cd::GuardedCall(postings, QString(), [&] { sums = PostingSumsByCompany(postings); })) {
        cd::HideProgress();
        return;
    }
    {
        const cd::ControlsOff companiesOff(companies);
        const cd::ControlsOff postingsOff(postings);
        if (cd::FirstRecord(companies)) {
            int n = 0;
            cd::GuardedCall(companies, QString(), [&] { n = companies.recordCount(); });
            int i = 0;
            int lastPos = -1;
            // One commit for many companies: each save stays whole on its own.
            storage::Batch batch(companies.database());
            try {
                // Fetched once and read again on each row: the loop relies on a Field giving the
                // value of the table's current record.
                const Field nr = companies.field(QStringLiteral("Nr"));
                const Field kunde = companies.field(QStringLiteral("Kunde"));
                const Field leverandor = companies.field(QStringLiteral("Leverandor"));
                const Field saldo = companies.field(QStringLiteral("Saldo"));
                const Field omsetning = companies.field(QStringLiteral("Omsetning"));
                const Field navn = companies.field(QStringLiteral("Navn"));
                while (!companies.eof() && !companies.isEmpty()) {
                    // A company without postings gets zero sums by default, which clears figures
                    // left from earlier postings.
                    const TypeSums s = sums.value(nr.isNull() ? 0.0 : double(nr.asInteger()));
                    // The same rule as in ComputeBalance; change both together, or the list and a
                    // single update will disagree.
                    const double balance = s.odd - s.even;
                    const double turnover =
                        (kunde.asBoolean() ? s.odd : 0) + (leverandor.asBoolean() ? s.even : 0);
                    // A company whose figures are already right is not written again.
                    if (!SameAmount(saldo, balance) || !SameAmount(omsetning, turnover)) {
                        if (cd::EditRecord(companies)) {
                            cd::GuardedCall(companies, QString(), [&] {
                                companies.field(QStringLiteral("Saldo")).setAsFloat(balance);
                                companies.field(QStringLiteral("Omsetning")).setAsFloat(turnover);
                            });
                            cd::PostRecord(companies);
                        }
                    }
                    cd::ProgressText(navn.asString());
                    ++i;
                    const int pos = n > 0 ? int(std::lround(i * 100.0 / n)) : 100;
                    // Only a new whole per cent reaches the window, so a long list causes about a
                    // hundred updates and not one per company.
                    if (pos != lastPos) {
                        cd::ProgressPosition(pos);
                        lastPos = pos;
                    }
                    companies.next();
                }
            } catch (const storage::Error& e) {
                cd::ShowError(e.code(), e.message(), e.detail());
            } catch (const storage::Abort&) {
            }
            // Reached after an error in the walk as well, so the companies saved before it are
            // still committed.
            try {
                batch.commit();
            } catch (const storage::Error& e) {
                cd::ShowError(e.code(), e.message(), e.detail());
            }
            // The walk has moved the current company, so the postings are filtered again to match
            // it.
            SelectPostings(postings, companies);
        }
    }
    cd::HideProgress();
}

// A payment needs a posting of type 0 and a table with no edit under way. A storage error while
// reading the type counts as no.
bool CanRegisterPayment(Table& p) {
    try {
        return p.active() && !p.isEmpty() && p.state() == Table::State::Browse &&
               qint64(p.field(QStringLiteral("POSTTYPE")).asFloat()) == 0;
    } catch (const storage::Error&) {
        return false;
    }
}

bool RegisterPayment(Table& p) {
    if (!CanRegisterPayment(p))
        return false;
    // The values are held before the append, which makes the new row the current one.
    const QVariant nr = p.field(QStringLiteral("NR")).value();
    const QVariant navn = p.field(QStringLiteral("NAVN")).value();
    const QVariant sum = p.field(QStringLiteral("POSTSUM")).value();
    const QVariant kontoUt = p.field(QStringLiteral("KONTOINN")).value();
    const QVariant faktura = p.field(QStringLiteral("FAKTURANR")).value();
    const double bank = core::settings::ReadFloat(QStringLiteral("PosteringKontoBank"));
    if (!cd::GuardedCall(p, QStringLiteral("Kan ikke sette inn ny post"), [&] { p.append(); }))
        return false;
    if (!cd::GuardedCall(p, QString(), [&] {
            p.field(QStringLiteral("NR")).setValue(nr);
            p.field(QStringLiteral("NAVN")).setValue(navn);
            p.field(QStringLiteral("POSTSUM")).setValue(sum);
            // The original's KONTOINN moves to KONTOUT, and the bank account from the settings
            // fills KONTOINN.
            p.field(QStringLiteral("KONTOINN")).setAsFloat(bank);
            p.field(QStringLiteral("KONTOUT")).setValue(kontoUt);
            p.field(QStringLiteral("FAKTURANR")).setValue(faktura);
            // An odd type, so it adds back what the type 0 posting took off: 250 of each leave the
            // balance at 0.
            p.field(QStringLiteral("POSTTYPE")).setAsFloat(5);
        })) {
        // Drops the half-filled row, so a later post cannot save it.
        cd::CancelEdits(p);
        return false;
    }
    return cd::PostRecord(p);
}

// Each address is followed by a semicolon, the last one too. One that would pass the limit is
// skipped and the walk goes on, so a shorter one may still fit: with 20 characters left, an
// address of 25 is skipped and one of 15 is taken. complete is then false. A table that is not
// open gives "mailto:" alone and complete true.
QString MailToAllText(Table& t, bool* complete) {
    QString text = QStringLiteral("mailto:");
    bool all = true;
    if (t.active()) {
        const int mail = FieldIndex(t, "E_Mail");
        ForEachRow(t, [&](const storage::RowValues& r) {
            const QString address = r.values[size_t(mail)].toString();
            if (address.isEmpty())
                return;
            if (text.size() + address.size() + 1 > kMaxMailToAllLength)
                all = false;
            else
                text += address + QLatin1Char(';');
        });
        // The walk ends on the last company the list shows, and the list stays there.
        if (!t.isEmpty()) {
            const cd::ControlsOff off(t);
            cd::GuardedCall(t, QString(), [&] { t.last(); });
        }
    }
    if (complete)
        *complete = all;
    return text;
}

} // namespace orvika::core::register_
