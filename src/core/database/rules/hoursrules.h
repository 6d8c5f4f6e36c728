#pragma once
// The rules of the hours table "TIMER" (times normalised, hours split by the work-time
// values, last values carried into the next entry, the priority mark) and the hours
// operations of the data module.

#include "rulecontext.h"

#include <QStringList>

namespace orvika::core::database {

class HoursRules {
public:
    explicit HoursRules(RuleContext& ctx) : m_ctx(ctx) {}
    HoursRules(const HoursRules&) = delete;
    HoursRules& operator=(const HoursRules&) = delete;

    void install();

    bool SetTidUtfort();
    void SetNesteJObb();
    void SetTimeListeProsjekt();
    double TotalTimeSum();
    bool hoursProjectView() const { return m_hoursProjectView; }
    // The hours grid's columns hidden and shown by the project view.
    static const QStringList& ProjectViewHiddenFields();
    static const QStringList& ProjectViewShownFields();

private:
    void hoursBeforePost(Table& t);
    void hoursNewRecord(Table& t);

    RuleContext& m_ctx;
    bool m_hoursProjectView = false;
    bool m_toldNoEndOfDay = false;
};

} // namespace orvika::core::database
