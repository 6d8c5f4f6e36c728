#include "numberreservation.h"

#include "database.h"
#include "error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

namespace orvika::core::storage {

const QString NumberReservation::kTableName = storage::Database::holdTableName();

namespace {
constexpr int kAttempts = 5;

// Whether a reservation needs a transaction (or savepoint) of its own. Inside a transaction
// of the embedded database (a bulk loop's batch) the write lock is held already and a refused
// statement leaves the rest of the transaction as it was, so none is needed; on a server a
// refused statement would lose the whole transaction, so there it keeps its savepoint.
bool ownWork(const Database& db) {
    return db.workDepth() == 0 || db.dialect() != Dialect::SQLite;
}
} // namespace

NumberReservation::NumberReservation(Database& db)
    : m_db(db), m_owner(QSysInfo::machineHostName() + QLatin1Char(':') +
                        QString::number(QCoreApplication::applicationPid()) + QLatin1Char(':') +
                        QUuid::createUuid().toString(QUuid::Id128).left(12)) {}

NumberReservation::~NumberReservation() {
    try {
        releaseAll();
    } catch (...) {
        // The holds expire on their own.
    }
}

void NumberReservation::ensureTable(const QString& alias) {
    if (m_ready.contains(alias.toLower()))
        return;
    m_db.requireHoldTable(alias);
    m_ready.insert(alias.toLower());
}

const NumberReservation::Sql& NumberReservation::sql(const QString& alias) {
    const QString key = alias.toLower();
    auto it = m_sql.constFind(key);
    if (it != m_sql.constEnd())
        return *it;
    auto& be = m_db.backend();
    const QString ref = be.tableRef(alias, kTableName);
    Sql s;
    s.stale = QStringLiteral("DELETE FROM %1 WHERE serie = %2 AND tid < %3")
                  .arg(ref, be.placeholder(1), be.placeholder(2));
    s.read = QStringLiteral("SELECT nr FROM %1 WHERE serie = %2").arg(ref, be.placeholder(1));
    s.hold =
        QStringLiteral("INSERT INTO %1 (serie, nr, eier, tid) VALUES (%2, %3, %4, %5)")
            .arg(ref, be.placeholder(1), be.placeholder(2), be.placeholder(3), be.placeholder(4));
    s.drop = QStringLiteral("DELETE FROM %1 WHERE serie = %2 AND nr = %3 AND eier = %4")
                 .arg(ref, be.placeholder(1), be.placeholder(2), be.placeholder(3));
    return *m_sql.insert(key, s);
}

qint64 NumberReservation::reserve(const QString& alias, const QString& series,
                                  const std::function<qint64()>& candidate) {
    auto& be = m_db.backend();
    for (int attempt = 1;; ++attempt) {
        bool inWork = false;
        try {
            ensureTable(alias);
            const Sql& text = sql(alias);
            const bool own = ownWork(m_db);
            if (own) {
                m_db.beginWork();
                inWork = true;
            }
            be.lockUntilCommit(QStringLiteral("orvika-nummer:") + alias.toLower() +
                               QLatin1Char(':') + series);
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            Statement& stale = be.cached(text.stale);
            stale.bindText(1, series);
            stale.bindInt(2, now - kStaleSeconds);
            stale.execute();
            stale.reset();
            // The holds are read before the rows: a hold given back after this read belongs
            // to a row already saved, which the candidate then sees.
            QSet<qint64> others;
            Statement& read = be.cached(text.read);
            read.bindText(1, series);
            read.execute();
            while (read.next())
                others.insert(read.columnInt(0));
            read.reset();
            qint64 n = candidate();
            while (others.contains(n))
                ++n;
            Statement& hold = be.cached(text.hold);
            hold.bindText(1, series);
            hold.bindInt(2, n);
            hold.bindText(3, m_owner);
            hold.bindInt(4, now);
            hold.execute();
            hold.reset();
            if (own)
                m_db.commitWork();
            m_held.push_back({alias, series, n});
            return n;
        } catch (const Error&) {
            if (inWork) {
                try {
                    m_db.rollbackWork();
                } catch (const Error&) {
                }
            }
            // Two programs creating the hold table at once, or a hold that slipped in: the
            // next round sees the other's work.
            m_ready.remove(alias.toLower());
            if (attempt >= kAttempts)
                throw;
        }
    }
}

void NumberReservation::release(const QString& alias, const QString& series, qint64 number) {
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->number == number && it->series == series &&
            it->alias.compare(alias, Qt::CaseInsensitive) == 0) {
            m_held.erase(it);
            Statement& del = m_db.backend().cached(sql(alias).drop);
            del.bindText(1, series);
            del.bindInt(2, number);
            del.bindText(3, m_owner);
            const bool own = ownWork(m_db);
            if (own)
                m_db.beginWork();
            try {
                del.execute();
                del.reset();
                if (own)
                    m_db.commitWork();
            } catch (...) {
                del.reset();
                if (own)
                    m_db.rollbackWork();
                throw;
            }
            return;
        }
    }
}

void NumberReservation::releaseAll() {
    while (!m_held.empty()) {
        const Held h = m_held.back();
        release(h.alias, h.series, h.number);
    }
}

QSet<qint64> NumberReservation::held(const QString& alias, const QString& series) {
    ensureTable(alias);
    auto& be = m_db.backend();
    auto read = be.prepare(QStringLiteral("SELECT nr FROM %1 WHERE serie = %2")
                               .arg(be.tableRef(alias, kTableName), be.placeholder(1)));
    read->bindText(1, series);
    read->execute();
    QSet<qint64> out;
    while (read->next())
        out.insert(read->columnInt(0));
    read->reset();
    return out;
}

} // namespace orvika::core::storage
