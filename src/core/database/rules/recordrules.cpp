#include "recordrules.h"

#include <memory>

namespace orvika::core::database {

namespace {
std::unique_ptr<RecordRules> g_rules;
} // namespace

RecordRules::RecordRules(DataModule& dm) : m_ctx(dm) {}

RecordRules::~RecordRules() {
    // Hooks first: none may run into a rule set that is half gone.
    m_ctx.dropHooks();
}

void RecordRules::install() {
    m_company.install();
    m_sales.install();
    m_hours.install();
}

void InstallRecordRules(DataModule& dm) {
    g_rules.reset();
    g_rules = std::make_unique<RecordRules>(dm);
    g_rules->install();
}

RecordRules* CurrentRecordRules() {
    return g_rules.get();
}

void RemoveRecordRules() {
    g_rules.reset();
}

} // namespace orvika::core::database
