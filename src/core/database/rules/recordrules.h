#pragma once
// The record rules of the data module: numbering, defaults, last values, recomputation and
// delete guards of the register, sales, ledger and hours tables, run by the tables
// themselves whichever window or import inserts, saves or deletes. TDataFiler creates its
// tables and then calls InstallRecordRules.

#include "database/datamodule/datamodule.h"
#include "hoursplit.h"
#include "lastvalues.h"
#include "storage/numberreservation.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvika::core::database {

using storage::Table;

class RecordRules {
public:
    explicit RecordRules(DataModule& dm);
    ~RecordRules();
    RecordRules(const RecordRules&) = delete;
    RecordRules& operator=(const RecordRules&) = delete;

    // Attaches the rules to every table of the data module they concern. Hooks already set
    // on a table run first.
    void install();

    LastValues& lastValues() { return m_last; }
    const LastValues& lastValues() const { return m_last; }

    // Company numbering. The imports switch the kind question off before each record; the
    // record then gets the kind chosen last in this run (supplier when none was).
    bool askCompanyKind() const { return m_askKind; }
    void setAskCompanyKind(bool on) { m_askKind = on; }
    bool companyIsCustomer() const { return m_customer; }
    bool insertCancelled() const { return m_insertCancelled; }
    qint64 nextCompanyNumber() const { return m_nextCompany; }
    qint64 nextComplaintNumber() const { return m_nextComplaint; }
    qint64 nextPostingNumber() const { return m_nextPosting; }
    qint64 nextSalesNumber() const { return m_nextSales; }
    qint64 nextTravelNumber() const { return m_nextTravel; }
    int shopTransaction() const { return m_shopTransaction; }

    // The number the company scan gives: the first free number after the highest one among
    // the companies the list shows (customers only, for a customer), from 12001 for
    // customers and 20001 for suppliers. Answered by one indexed query.
    static qint64 CompanyNumber(Table& companies, bool customer);

    // Opening the documents of a company: new documents carry it.
    void SetDocumentCompany(double number, const QString& name);

    // Hours operations.
    bool SetTidUtfort();
    void SetNesteJObb();
    void SetTimeListeProsjekt();
    double TotalTimeSum();
    bool hoursProjectView() const { return m_hoursProjectView; }
    // The hours grid's columns hidden and shown by the project view.
    static const QStringList& ProjectViewHiddenFields();
    static const QStringList& ProjectViewShownFields();

    // Due date of payment terms on day `today`; empty terms mean the setting FakturaDager,
    // unknown terms give `now` itself.
    static QDateTime DueDate(const QString& terms,
                             const QDateTime& now = QDateTime::currentDateTime());

    // The sort key of a cable row, as it is stored before a save.
    static void CableSortKey(Table& cable);

    storage::NumberReservation& reservations() { return m_holds; }

private:
    Table* table(const char* component) const;
    Table* company() const;
    // Adds `rule` after whatever the event already runs, until these rules go.
    void on(Table::Hooks& event, Table::Hook rule);

    // Holds on numbers of records being inserted, per table.
    struct Hold {
        QString series;
        qint64 number = 0;
    };
    qint64 reserveFor(Table& t, const QString& series, const std::function<qint64()>& candidate);
    void releaseHold(Table& t);
    void attachHolds(Table& t);
    void saveAtOnceIfAsked(Table& t, bool always = false);

    void installRegister();
    void installSales();
    void installHours();

    void companyBeforeInsert(Table& t);
    void companyNewRecord(Table& t);
    void companyBeforeDelete(Table& t);
    void complaintBeforeInsert(Table& t);
    void pictureNewRecord(Table& t);

    void postingAfterOpen(Table& t);
    void postingNewRecord(Table& t);
    void postingBeforePost(Table& t);
    void postingAfterPost(Table& t);
    void filterParts(Table& project);
    void filterJobs(Table& equipment);
    void salesBeforeInsert(Table& t);
    void salesNewRecord(Table& t);
    void calculationNewRecord(Table& t);
    void travelBeforeInsert(Table& t);
    void travelBeforePost(Table& t);

    void hoursBeforePost(Table& t);
    void hoursNewRecord(Table& t);

    DataModule& m_dm;
    std::vector<storage::HookToken> m_hooks; // dropped first: no hook runs into a half-gone object
    LastValues m_last;
    storage::NumberReservation m_holds;
    QHash<Table*, Hold> m_pending;

    bool m_askKind = true;
    bool m_customer = false;
    bool m_insertCancelled = false;
    qint64 m_nextCompany = 0;
    qint64 m_nextComplaint = 0;
    qint64 m_nextPosting = 1;
    qint64 m_nextSales = 0;
    qint64 m_nextTravel = 0;
    int m_shopTransaction = 0;
    bool m_cancellingInsert = false;
    bool m_hoursProjectView = false;
};

// The data module's one set of rules: created and attached here, dropped by RemoveRecordRules
// (or by the next InstallRecordRules).
void InstallRecordRules(DataModule& dm);
RecordRules* CurrentRecordRules();
void RemoveRecordRules();

} // namespace orvika::core::database
