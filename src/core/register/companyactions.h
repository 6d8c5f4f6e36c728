#pragma once
// The actions on the selected company that the main window offers: numbers, the town from
// the postal code, the address for the clipboard, the company folder, balances and payments,
// and the mail-to-all address list. Each works on the tables given, so the window and the
// tests drive the same code.

#include <QString>
#include <optional>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::register_ {

using storage::Table;

inline constexpr qint64 kFirstCustomerNumber = 12001;
inline constexpr qint64 kFirstSupplierNumber = 20001;

// "neste ledige nr.": after the question (customers only), the current company gets the
// number after the highest one among the listed customers (suppliers), and the kind. The
// change is left in the edit buffer for the user to save. False when nothing changed.
bool NextCustomerNumber(Table& companies);
bool NextSupplierNumber(Table& companies);
// The numbers those two would give.
qint64 FreeCustomerNumber(Table& companies);
qint64 FreeSupplierNumber(Table& companies);

// What entering the telefax edit fills in: the first 4 characters of a telephone of more
// than 7 when the telefax is empty; nothing otherwise.
std::optional<QString> FaxFromTelephone(const QString& telephone, const QString& telefax);

// The town of the postal codes the program knows; empty for others. `ok` is false when the
// code is not a whole number.
QString TownForPostalCode(const QString& postalCode, bool* ok = nullptr);

// The copy-address text of the current company, one line each.
QString AddressText(Table& companies);

// The folder a company without one gets: its name inside "data\leverandorer" (suppliers) or
// "data\kunder".
QString DefaultCompanyFolder(bool supplier, const QString& navn);
// "Mappe": opens the company's folder, or after "Vil du opprette mappe ?" gives it one,
// saves it and creates it.
void OpenCompanyFolder(Table& companies);
// "...": chooses the folder and saves it.
void ChooseCompanyFolder(Table& companies);

struct Balance {
    double balance = 0;
    double turnover = 0;
};
// Over the postings the posting table shows: odd types add, even types subtract; the
// turnover counts odd types for a customer and even ones for a supplier.
Balance ComputeBalance(Table& postings, bool customer, bool supplier);
// The posting table shows the company's postings ("NR=<Nr>", "NR=0" without a number).
bool SelectPostings(Table& postings, Table& companies);
// "saldo": computes and saves Saldo and Omsetning of the current company.
std::optional<Balance> UpdateBalance(Table& companies, Table& postings);
// "Oppdater saldoliste": every company the list shows, with the progress window.
void UpdateBalanceList(Table& companies, Table& postings);

// "Registrer innbetaling": whether the current posting can be paid (type 0), and the payment.
bool CanRegisterPayment(Table& postings);
bool RegisterPayment(Table& postings);

// "mailto:" and every listed company's e-mail address with ";", at most 4 099 characters:
// an address that would not fit whole is left out (and `complete` is set false).
QString MailToAllText(Table& companies, bool* complete = nullptr);
inline constexpr int kMaxMailToAllLength = 4099;

} // namespace orvika::core::register_
