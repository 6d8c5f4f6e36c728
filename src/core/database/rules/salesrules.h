#pragma once
// The rules of the ledger, project, equipment, cable, goods, shop, sales-document and travel
// tables: posting, sales and travel numbering, new-record defaults, document-line
// recomputation, the filters that follow a project or an equipment, and delete guards.

#include "rulecontext.h"

#include <QDateTime>
#include <QString>

namespace orvika::core::database {

class SalesRules {
public:
    explicit SalesRules(RuleContext& ctx) : m_ctx(ctx) {}
    SalesRules(const SalesRules&) = delete;
    SalesRules& operator=(const SalesRules&) = delete;

    void install();

    qint64 nextPostingNumber() const { return m_nextPosting; }
    qint64 nextSalesNumber() const { return m_nextSales; }
    qint64 nextTravelNumber() const { return m_nextTravel; }
    int shopTransaction() const { return m_shopTransaction; }

    // Due date of payment terms on day `today`; empty terms mean the setting FakturaDager,
    // unknown terms give `now` itself.
    static QDateTime DueDate(const QString& terms,
                             const QDateTime& now = QDateTime::currentDateTime());

    // The sort key of a cable row, as it is stored before a save.
    static void CableSortKey(Table& cable);

private:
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

    RuleContext& m_ctx;
    qint64 m_nextPosting = 1;
    qint64 m_nextSales = 0;
    qint64 m_nextTravel = 0;
    int m_shopTransaction = 0;
    bool m_cancellingInsert = false;
};

} // namespace orvika::core::database
