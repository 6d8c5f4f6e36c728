#pragma once
// The hours table and its neighbours in a real embedded database, rows added by value, and
// plain SQL over the same file for the sums the tests compare with.

#include "core/database/rules/rulesfixture.h"
#include "storage/backend.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace orvika::test {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_place.dir.isValid());
        m_dm = std::make_unique<TestDataModule>(m_place.connect(true), m_place.alias, true);
        // A program set up with its working day; the rules say so when it is not.
        m_dm->m_work.endOfDay = QStringLiteral("16:00");
        m_dm->openAll();
    }
    void TearDown() override {
        m_dm->closeAll();
        m_dm.reset();
    }
    cs::Table& tid() { return (*m_dm)["TidTable"]; }
    // An hours row with these values (DATO as a QDate), saved without the record rules.
    void addHours(const QVariantMap& values) {
        cs::Table& t = tid();
        t.append();
        // What every new record gets from the last values.
        for (const char* f : {"AVLEST", "EKSTERN", "PRIORITERT", "RUTINE", "KunKalender"})
            t.field(QString::fromLatin1(f)).setAsBoolean(false);
        t.field(QStringLiteral("UTFORT")).setAsBoolean(true);
        t.field(QStringLiteral("TIMETYPE2")).setAsInteger(0);
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().typeId() == QMetaType::QDate)
                t.field(it.key()).setAsDateTime(QDateTime(it.value().toDate(), QTime(0, 0)));
            else
                t.field(it.key()).setValue(it.value());
        }
        t.post();
    }
    // One number from plain SQL over the hours table; `where` names the columns quoted.
    double sql(const QString& select, const QString& where) {
        auto& b = cs::raw::backend(m_dm->database());
        auto st = b.prepare(QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") +
                            b.tableRef(m_place.alias, QStringLiteral("TIMER")) +
                            QStringLiteral(" WHERE ") + where);
        st->execute();
        const double v = st->next() && !st->isNull(0) ? st->columnDouble(0) : 0;
        st->reset();
        return v;
    }

    TempProfile m_profile;
    ScriptedUi m_ui;
    TestPlace m_place{false};
    std::unique_ptr<TestDataModule> m_dm;
};

} // namespace orvika::test
