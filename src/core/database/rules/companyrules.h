#pragma once
// The rules of the company register and the tables around it: company and complaint
// numbering (with the kind question), new-record defaults of contacts, people, mileage,
// documents and pictures, and their delete guards.

#include "rulecontext.h"

#include <QString>

namespace orvika::core::database {

class CompanyRules {
public:
    explicit CompanyRules(RuleContext& ctx) : m_ctx(ctx) {}
    CompanyRules(const CompanyRules&) = delete;
    CompanyRules& operator=(const CompanyRules&) = delete;

    void install();

    // The imports switch the kind question off before each record; the record then gets the
    // kind chosen last in this run (supplier when none was).
    bool askCompanyKind() const { return m_askKind; }
    void setAskCompanyKind(bool on) { m_askKind = on; }
    bool companyIsCustomer() const { return m_customer; }
    // The kind the next company gets without the question (an import told which).
    void setCompanyIsCustomer(bool customer) { m_customer = customer; }
    bool insertCancelled() const { return m_insertCancelled; }
    qint64 nextCompanyNumber() const { return m_nextCompany; }
    qint64 nextComplaintNumber() const { return m_nextComplaint; }

    // The number the company scan gives: the first free number after the highest one among
    // the companies the list shows (customers only, for a customer), from 12001 for
    // customers and 20001 for suppliers. Answered by one indexed query.
    static qint64 CompanyNumber(Table& companies, bool customer);

    // Opening the documents of a company: new documents carry it.
    void SetDocumentCompany(double number, const QString& name);

private:
    void companyBeforeInsert(Table& t);
    void companyNewRecord(Table& t);
    void companyBeforeDelete(Table& t);
    void complaintBeforeInsert(Table& t);
    void pictureNewRecord(Table& t);

    RuleContext& m_ctx;
    bool m_askKind = true;
    bool m_customer = false;
    bool m_insertCancelled = false;
    qint64 m_nextCompany = 0;
    qint64 m_nextComplaint = 0;
};

} // namespace orvika::core::database
