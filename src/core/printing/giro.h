#pragma once
// Giro payment slips for the companies of the company table: the own company is the payee,
// the current company the payer. A slip prints alone on giro paper or under a short letter;
// approved slips become postings in the ledger. The runs take their inputs explicitly: the
// giro window fills them from its fields, orvika-cli from its options.

#include "storage/table.h"

#include <QList>
#include <QString>
#include <array>

namespace orvika::core::printing {

// What the giro window holds.
struct GiroInput {
    QString memo;               // the letter above the slip (mode 1)
    QString message1, message2; // the two free message lines
    QString kroner = QStringLiteral("100");
    QString ore = QStringLiteral("00");
    QString dueDate; // "Betalings- frist"
    QString account; // "Til konto"
    QString payeeName, payeeAddress, payeePostcode, payeePlace;
    int mode = 1;     // 1 letter with giro, 2 and 3 giro only
    bool kid = false; // customer number with a check digit in the reference field
};

// The window's start values: payee and account from the settings, the amount from
// "MedlemsKontingent" ("100" when empty) and "00", due today + 30 days.
GiroInput DefaultGiroInput();

// `GiroData`: the slip in memory, refreshed before every slip.
struct GiroData {
    std::array<QString, 4> payee; // up to 40 characters each
    std::array<QString, 4> payer;
    std::array<QString, 5> message;
    QString account; // up to 13
    double amount = 0;
    QString dueDate; // up to 10
    QString kid;     // empty unless asked for
};
GiroData LesVar(const GiroInput& input, storage::Table& companies);

// The text of a refused amount; empty when kroner and øre make a valid amount.
QString CheckAmount(const QString& kroner, const QString& ore);
// An 11-digit account number whose last digit is its MOD11 check digit (points and blanks
// between the groups allowed).
bool AccountNumberValid(const QString& account);
// The number with its MOD10 (Luhn) check digit appended.
QString KidNumber(qint64 number);

// The 13 rows of the slip block (empty strings are the rows' line feeds are not rows).
QStringList GiroRows(const GiroData& g);

// A company printed in a batch, kept while printing so that the postings afterwards are for
// exactly these records.
struct PrintedCompany {
    storage::Bookmark bookmark;
    qint64 nr = 0;
    QString name;
};

class GiroPrinter {
public:
    GiroPrinter(storage::Table& companies, storage::Table* postings)
        : m_companies(companies), m_postings(postings) {}

    // One slip for the current company inside a running job.
    void PrintGiro(const GiroInput& input);
    // A job over the companies from the current one to the last (or through `stop`); the
    // companies printed. Empty when the print dialog was cancelled.
    QList<PrintedCompany> PrintAlle(const GiroInput& input, const storage::Bookmark& stop = {});
    // The postings for the companies a run printed (orvika-cli's --post).
    void PostFor(const GiroInput& input, const QList<PrintedCompany>& printed) {
        postPrinted(input, printed);
    }
    // One posting for the current company; false (and no half-filled row) when it fails.
    bool Poster(const GiroInput& input);

    // The four buttons.
    void SkrivUtDenne(const GiroInput& input);
    void SkrivUtAlle(const GiroInput& input);
    void SkrivUtFraDenne(const GiroInput& input);
    void SkrivUtTilDenne(const GiroInput& input);

    // The checks made before anything prints: the amount (refused with a message), the
    // account's check digit (a warning only) and the letter's room above the slip.
    bool CheckInput(const GiroInput& input);

    int postingsMade() const { return m_posted; }

private:
    void postPrinted(const GiroInput& input, const QList<PrintedCompany>& printed);
    bool memoFits(const GiroInput& input);

    storage::Table& m_companies;
    storage::Table* m_postings;
    int m_posted = 0;
};

inline constexpr const char* kGiroCaption = "Utskrift av giroblanketter";

} // namespace orvika::core::printing
