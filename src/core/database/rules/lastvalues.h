#pragma once
// The one record of last values: context of the last saved record of several tables, copied
// into new records so that a series of entries for the same project, equipment, company or
// person needs no retyping. Lives for the run; never stored.

#include <QDate>
#include <QString>

namespace orvika::core::database {

struct LastValues {
    // Written by a saved hours entry; the next-day flag advances it for each new entry.
    QDate date;
    QString initials;         // INITIALER, at most 6 characters kept
    double project = 0;       // PROSJEKTNR
    double system = 0;        // SYSTEMNR: order or project part
    double equipment = 0;     // UTSTYRNR
    double equipmentPart = 0; // UTSTYRDEL
    double documentCompany =
        0; // NR of the last document, or of the company whose documents were opened
    QString documentCompanyName; // NAVN of it, at most 63 characters
    int department = 0;          // TIMETYPE2
    int type = 0;                // TYPE of hours, POSTTYPE of postings
    bool read = false;           // AVLEST
    bool routine = false;        // RUTINE
    bool priority = false;       // PRIORITERT
    bool calendarOnly = false;   // KunKalender
    bool done = true;            // UTFORT
    bool external = true;        // EKSTERN
    QString from = QStringLiteral("08:00");
    QString to = QStringLiteral("16:00");
    bool nextDay = false;     // each new hours entry one day after the last
    bool companyLink = false; // a new hours entry gets the current company's number

    void setInitials(const QString& s) { initials = s.left(6); }
    void setDocumentCompanyName(const QString& s) { documentCompanyName = s.left(63); }
};

} // namespace orvika::core::database
