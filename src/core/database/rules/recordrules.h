#pragma once
// The record rules of the data module: numbering, defaults, last values, recomputation and
// delete guards of the register, sales, ledger and hours tables, run by the tables
// themselves whichever window or import inserts, saves or deletes. TDataFiler creates its
// tables and then calls InstallRecordRules.
//
// RecordRules is the one face of three rule sets sharing one RuleContext: CompanyRules
// (companyrules.h), SalesRules (salesrules.h) and HoursRules (hoursrules.h).

#include "companyrules.h"
#include "database/datamodule/datamodule.h"
#include "hoursplit.h"
#include "hoursrules.h"
#include "lastvalues.h"
#include "rulecontext.h"
#include "salesrules.h"
#include "storage/numberreservation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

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

    CompanyRules& companies() { return m_company; }
    SalesRules& sales() { return m_sales; }
    HoursRules& hours() { return m_hours; }

    LastValues& lastValues() { return m_ctx.last(); }
    const LastValues& lastValues() const { return m_ctx.last(); }

    // Company numbering (see CompanyRules).
    bool askCompanyKind() const { return m_company.askCompanyKind(); }
    void setAskCompanyKind(bool on) { m_company.setAskCompanyKind(on); }
    bool companyIsCustomer() const { return m_company.companyIsCustomer(); }
    void setCompanyIsCustomer(bool customer) { m_company.setCompanyIsCustomer(customer); }
    bool insertCancelled() const { return m_company.insertCancelled(); }
    qint64 nextCompanyNumber() const { return m_company.nextCompanyNumber(); }
    // A bulk loop posts each new record right after filling it (see RuleContext).
    bool bulkInsert() const { return m_ctx.bulkInsert(); }
    void setBulkInsert(bool on) { m_ctx.setBulkInsert(on); }
    qint64 nextComplaintNumber() const { return m_company.nextComplaintNumber(); }
    qint64 nextPostingNumber() const { return m_sales.nextPostingNumber(); }
    qint64 nextSalesNumber() const { return m_sales.nextSalesNumber(); }
    qint64 nextTravelNumber() const { return m_sales.nextTravelNumber(); }
    int shopTransaction() const { return m_sales.shopTransaction(); }

    static qint64 CompanyNumber(Table& companies, bool customer) {
        return CompanyRules::CompanyNumber(companies, customer);
    }
    void SetDocumentCompany(double number, const QString& name) {
        m_company.SetDocumentCompany(number, name);
    }

    // Hours operations (see HoursRules).
    bool SetTidUtfort() { return m_hours.SetTidUtfort(); }
    void SetNesteJObb() { m_hours.SetNesteJObb(); }
    void SetTimeListeProsjekt() { m_hours.SetTimeListeProsjekt(); }
    double TotalTimeSum() { return m_hours.TotalTimeSum(); }
    bool hoursProjectView() const { return m_hours.hoursProjectView(); }
    static const QStringList& ProjectViewHiddenFields() {
        return HoursRules::ProjectViewHiddenFields();
    }
    static const QStringList& ProjectViewShownFields() {
        return HoursRules::ProjectViewShownFields();
    }

    static QDateTime DueDate(const QString& terms,
                             const QDateTime& now = QDateTime::currentDateTime()) {
        return SalesRules::DueDate(terms, now);
    }
    static void CableSortKey(Table& cable) { SalesRules::CableSortKey(cable); }

    storage::NumberReservation& reservations() { return m_ctx.reservations(); }

private:
    RuleContext m_ctx; // first made, last gone: the rule sets below refer to it
    CompanyRules m_company{m_ctx};
    SalesRules m_sales{m_ctx};
    HoursRules m_hours{m_ctx};
};

// The data module's one set of rules: created and attached here, dropped by RemoveRecordRules
// (or by the next InstallRecordRules).
void InstallRecordRules(DataModule& dm);
RecordRules* CurrentRecordRules();
void RemoveRecordRules();

} // namespace orvika::core::database
