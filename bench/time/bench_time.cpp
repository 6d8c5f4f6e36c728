// bench_time [rows]: the hours reports and tasks on a table of `rows` hours (1,000,000 by
// default, a tenth of them for one company), each against the same answer through the raw
// sqlite3 C API on the same file. Prints "name ours_ms raw_ms ratio".
//  - scantabell: the year's overview of one company against one GROUP BY;
//  - task_view_first_rows: switching the task view and reading the first 50 rows against
//    "... ORDER BY DATO LIMIT 50";
//  - due_task_check: the reminder's check against "SELECT 1 ... LIMIT 1";
//  - due_task_note_row: when a task is due, the check and the table filtered to the user's
//    open tasks on the earliest (the row the note shows) against "... ORDER BY DATO LIMIT 1".

#include "database/catalogue/catalogue.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"
#include "time/hoursreports.h"
#include "time/hoursviews.h"
#include "time/tasks.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace orvika::core;

namespace {

const int kYear = QDate::currentDate().year();
const double kCompany = 12001;
const QString kUser = QStringLiteral("OLAN");

void fill(storage::Database& db, const QString& alias, int rows) {
    auto& be = storage::raw::backend(db);
    auto st = be.prepare(
        QStringLiteral("INSERT INTO %1 (\"DATO\", \"INITIALER\", \"REG_NR\", \"TIMER\", "
                       "\"OVERTID_50\", \"OVERTID_10\", \"TIMETYPE2\", \"EKSTERN\", \"UTFORT\", "
                       "\"AVLEST\", \"TEKST\", \"_version\") "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 'arbeid', 1)")
            .arg(be.tableRef(alias, QStringLiteral("TIMER"))));
    const QDate start(kYear - 2, 1, 1);
    const char* people[] = {"OLAN", "KARI", "PER", "LISE", "ANNE", "JON", "EVA", "TOM"};
    db.beginWork();
    for (int i = 0; i < rows; ++i) {
        st->bindValue(1, QDateTime(start.addDays(i % 1100), QTime(0, 0)),
                      storage::FieldType::DateTime);
        st->bindText(2, QString::fromLatin1(people[i % 8]));
        st->bindDouble(3, i % 10 == 0 ? kCompany : 12002 + i % 97);
        st->bindDouble(4, 7.5);
        st->bindDouble(5, i % 3 == 0 ? 1.0 : 0.0);
        st->bindDouble(6, i % 7 == 0 ? 0.5 : 0.0);
        st->bindInt(7, i % 23 == 0 ? 16 : i % 8);
        st->bindBool(8, i % 5 == 0);
        // Most are done; the user's open tasks lie in the future but for a few.
        st->bindBool(9, !(i % 400 == 0));
        st->execute();
        st->reset();
    }
    db.commitWork();
}

double best(int reps, const std::function<void()>& fn, const std::function<void()>& before = {}) {
    double best = 1e300;
    for (int i = 0; i < reps; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void line(const char* name, double ours, double raw) {
    std::printf("%s %.3f %.3f %.2f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
}

// Steps a raw statement to its end and counts the rows.
int run(sqlite3_stmt* st) {
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    sqlite3_reset(st);
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString alias = QStringLiteral("Benk");
    auto db = storage::Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    db->addAlias(alias, dir.filePath(QStringLiteral("data")));
    const storage::TableDef& def = *database::CatalogueTable(QStringLiteral("TidTable"));
    db->createTable(alias, def);
    fill(*db, alias, rows);
    const QString file = db->databaseFile(alias);

    storage::Table tid(*db, def);
    tid.setDatabaseName(alias);
    tid.open();
    // The index the program's hours table opens with; no other.
    tid.setIndex(QStringLiteral("DATO"));

    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 2;
    }
    // The same collation, so the raw statements read the same indexes.
    storage::registerNorwegianCollation(raw);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(raw));
        return st;
    };
    const QByteArray from = QStringLiteral("%1-01-01").arg(kYear).toLatin1();
    const QByteArray to = QStringLiteral("%1-01-01").arg(kYear + 1).toLatin1();

    // The overview of one company's year.
    time::ApplyFilter(tid, QStringLiteral("REG_NR=12001"));
    double check = 0;
    const double ours1 = best(5, [&] { check += time::Scantabell(tid, kYear).total(12); });
    sqlite3_stmt* group =
        prepare("SELECT substr(\"DATO\", 6, 2), \"TIMETYPE2\", \"EKSTERN\", SUM(\"TIMER\"), "
                "SUM(\"OVERTID_50\"), SUM(\"OVERTID_10\") FROM \"TIMER\" WHERE \"REG_NR\" = ?1 AND "
                "\"DATO\" >= ?2 AND \"DATO\" < ?3 GROUP BY 1, 2, 3");
    const double raw1 = best(5, [&] {
        sqlite3_bind_double(group, 1, kCompany);
        sqlite3_bind_text(group, 2, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(group, 3, to.constData(), -1, SQLITE_STATIC);
        run(group);
    });
    line("scantabell", ours1, raw1);

    // Switching the task view and showing the first rows.
    const QDate today = QDate::currentDate();
    int shown = 0;
    bool flip = false;
    const double ours2 = best(5, [&] {
        flip = !flip;
        time::ApplyFilter(tid, time::TaskFilter(flip ? time::TaskView::Done : time::TaskView::All,
                                                false, kUser, today));
        shown += int(tid.readRows(0, 50).size());
    });
    sqlite3_stmt* first = prepare("SELECT * FROM \"TIMER\" WHERE \"INITIALER\" = ?1 AND "
                                  "\"UTFORT\" = 1 ORDER BY \"DATO\" LIMIT 50");
    const double raw2 = best(5, [&] {
        sqlite3_bind_text(first, 1, "OLAN", -1, SQLITE_STATIC);
        shown += run(first);
    });
    line("task_view_first_rows", ours2, raw2);

    // The due-task check.
    bool due = false;
    // Each check from another filter, as after the task list or a report had the table.
    const double ours3 = best(
        20, [&] { due = time::HasDueTasks(tid, kUser, today); },
        [&] { time::ApplyFilter(tid, QStringLiteral("REG_NR=12001")); });
    const QByteArray tomorrow = today.addDays(1).toString(Qt::ISODate).toLatin1();
    sqlite3_stmt* one = prepare("SELECT 1 FROM \"TIMER\" WHERE \"INITIALER\" = ?1 AND "
                                "\"UTFORT\" = 0 AND \"DATO\" < ?2 LIMIT 1");
    int found = 0;
    const double raw3 = best(20, [&] {
        sqlite3_bind_text(one, 1, "OLAN", -1, SQLITE_STATIC);
        sqlite3_bind_text(one, 2, tomorrow.constData(), -1, SQLITE_STATIC);
        found = run(one);
    });
    line("due_task_check", ours3, raw3);

    // A task is due: the note's row as well.
    bool noted = false;
    const double ours4 = best(
        20,
        [&] {
            noted = time::HasDueTasks(tid, kUser, today) && time::CheckDueTasks(tid, kUser, today);
        },
        [&] { time::ApplyFilter(tid, QStringLiteral("REG_NR=12001")); });
    sqlite3_stmt* earliest = prepare("SELECT * FROM \"TIMER\" WHERE \"INITIALER\" = ?1 AND "
                                     "\"UTFORT\" = 0 ORDER BY \"DATO\" LIMIT 1");
    const double raw4 = best(20, [&] {
        sqlite3_bind_text(earliest, 1, "OLAN", -1, SQLITE_STATIC);
        run(earliest);
    });
    line("due_task_note_row", ours4, raw4);

    sqlite3_finalize(group);
    sqlite3_finalize(first);
    sqlite3_finalize(one);
    sqlite3_finalize(earliest);
    sqlite3_close(raw);
    tid.close();
    return check > 0 && shown > 0 && due == (found > 0) && noted == due ? 0 : 1;
}
