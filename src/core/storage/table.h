#pragma once
// The navigational table every window and record rule works with: a current record, moves,
// an active index, a filter, find key / find nearest, insert/edit/post/cancel/delete with
// events at the usual moments, master-detail links and bookmarks, over a Database.

#include "field.h"
#include "filter.h"
#include "hooks.h"
#include "rowcache.h"
#include "schema.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvika::core::storage {

class Cursor;
class DataSource;
class DetailAhead;
class RowWriter;
class Database;
class Statement;
class TableLock;

struct Bookmark {
    qint64 rowid = 0;
    bool isValid() const { return rowid != 0; }
    bool operator==(const Bookmark&) const = default;
};

// One row read by position: its id and its values by field index, calculated fields filled.
struct RowValues {
    qint64 rowid = 0;
    std::vector<QVariant> values;
};

// What `Table::aggregate` computes over a field; `Last` is the value of the row stored last.
enum class Aggregate { Max, Min, Sum, Last };
// Which rows: those the table shows (its filter and master link) or every row of it.
enum class Rows { Shown, All };

// One group of `Table::groupedSum`: the values of the group fields and the sum of the
// summed field over the group (nulls count as nothing).
struct GroupSum {
    std::vector<QVariant> keys;
    double sum = 0;
};
// The same with several summed fields, in the order they were asked for.
struct GroupSums {
    std::vector<QVariant> keys;
    std::vector<double> sums;
};

class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Hook = std::function<void(Table&)>;
    using FieldHook = std::function<void(Field)>;
    using Hooks = HookList<Table&>;

    Table(Database& db, TableDef def, QObject* parent = nullptr);
    ~Table() override;

    const TableDef& definition() const { return m_def; }
    QString componentName() const { return m_def.componentName; }
    QString tableName() const { return m_def.tableName; }
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& alias); // only while closed
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on); // only while closed
    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool on); // only while closed
    Database& database() const { return m_db; }

    State state() const { return m_state; }
    bool active() const { return m_state != State::Inactive; }

    // Throws Error 4101 when the alias is unknown, 4100 when the table cannot be opened
    // (missing, or held exclusively by someone else).
    void open();
    void close();

    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recordCount();
    int recNo(); // 1-based; 0 on an empty table or a new record
    // The same, but counting no further than `limit` rows: exact below it, empty when there
    // are more (with `limit` 0: only what is known without a query). A list of any length
    // asks these, so its cost does not grow with the table.
    std::optional<int> recordCountUpTo(int limit);
    std::optional<int> recNoUpTo(int limit);
    // Reads the rows again (others' changes), staying on the current record if it remains.
    void refresh();

    // Rows `firstRow` .. `firstRow + count - 1` (0-based) of the rows the table shows, in its
    // order (filter, index, master link), read straight from the database without moving the
    // current record; fewer past the end. `onCalcFields` runs on each. A range next to the
    // one read before continues from it by key, so paging through a list stays cheap.
    std::vector<RowValues> readRows(int firstRow, int count);
    // The same by place relative to the row `origin` (0 is that row, -1 the one before it),
    // read by key from it, so a list can show the rows around a record without knowing its
    // position. Places before the first row hold an empty row (id 0); past the last there
    // are none. Nothing when `origin` is no longer shown.
    std::vector<RowValues> readRowsAround(const Bookmark& origin, int first, int count);

    Bookmark bookmark() const;
    // The record the last post wrote, also when the filter no longer shows it.
    Bookmark lastPosted() const { return {m_lastPosted}; }
    bool gotoBookmark(const Bookmark& b); // false when the record is no longer shown

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove(); // delete the current record

    // The active index is named after its field; selecting one the table lacks creates it
    // (a read-only table is ordered by the field without creating the index). Empty: storage order.
    QString indexName() const { return m_indexField; }
    void setIndex(const QString& fieldName);
    void createIndex(const QString& fieldName);
    // Key values of the active index.
    bool findKey(const QVariant& key);
    void findNearest(const QVariant& key);

    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text); // throws Error for an expression it cannot take
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    // Filtering on with `text`, from whatever was shown before in one step: the rows are
    // looked up once, for the new filter only. Throws as setFilterText, changing nothing.
    void setFilter(const QString& text);

    // A detail shows only the rows whose `detailField` equals the master's current
    // `masterField`, follows every move of the master, and a new row gets the master's value.
    void setMaster(Table* master, const QString& masterField, const QString& detailField);
    Table* master() const { return m_master; }
    // The tables that follow this one as their master.
    const std::vector<Table*>& details() const { return m_details; }
    QString masterField() const { return m_masterField; }
    QString detailField() const { return m_detailField; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    DataSource* dataSource() const { return m_source; }

    // Deletes every record (one transaction).
    void emptyTable();
    // `fn` of a field over `rows`, narrowed further by `extra` (all must hold), by one
    // query; an index on the field answers Max and Min. Null when no row qualifies. Works on
    // a closed table too.
    QVariant aggregate(Aggregate fn, const QString& fieldName, Rows rows = Rows::Shown,
                       const std::vector<FilterComparison>& extra = {});
    // Whether any of `rows`, narrowed by `extra`, exists: one query that stops at the first
    // row found. Works on a closed table too.
    bool exists(Rows rows, const std::vector<FilterComparison>& extra = {});
    // Sums of `sumField` per distinct combination of `groupFields` over `rows`, in one pass.
    std::vector<GroupSum> groupedSum(const QStringList& groupFields, const QString& sumField,
                                     Rows rows = Rows::Shown);
    // Several sums per group in the same one pass, over `rows` narrowed by `extra`.
    std::vector<GroupSums> groupedSums(const QStringList& groupFields, const QStringList& sumFields,
                                       Rows rows = Rows::Shown,
                                       const std::vector<FilterComparison>& extra = {});

    int fieldCount() const { return int(m_def.fields.size()); }
    bool hasField(const QString& name) const;
    Field field(const QString& name); // throws Error for an unknown name
    Field field(int index) { return Field(this, index); }
    Field fieldByName(const QString& name) { return field(name); }
    // Whether the current record changed since it was read or started.
    bool modified() const { return m_modified; }

    // Events; a before-event may throw Abort to cancel the operation. Assign the owner's one
    // hook, or `add` one with a token that takes it off again (see hooks.h).
    Hooks beforeInsert, onNewRecord, afterInsert;
    Hooks beforeEdit, afterEdit;
    Hooks beforePost, afterPost;
    Hooks beforeCancel, afterCancel;
    Hooks beforeDelete, afterDelete;
    Hooks afterOpen, beforeClose, afterClose;
    Hooks afterScroll;
    Hooks onCalcFields; // fills the calculated fields each time a record is read
    void setOnFieldChange(const QString& fieldName, FieldHook hook);
    HookToken addOnFieldChange(const QString& fieldName, FieldHook hook);

    // Field access for Field. A memo or picture of the current record is read from the
    // database the first time it is asked for.
    const QVariant& rawValue(int index) const {
        if (m_wideRow != m_rowid && m_rowid != 0 && RowLayout::isWide(m_def.fields[size_t(index)]))
            loadWide();
        return m_values[size_t(index)];
    }
    void setRawValue(int index, QVariant v);

signals:
    void opened();
    void closed();
    void scrolled(); // another record is current
    void stateChanged();
    void fieldChanged(int index);
    void dataChanged(); // the rows shown changed (filter, index, writes)

private:
    void requireActive() const;
    void requireBrowse();
    void requireWritable() const;
    void rebuildCursor();
    void dropStatements();
    std::vector<SqlParam> whereParams() const;
    void checkBrowseMode();
    void reposition(qint64 stayOn = 0);
    void readCurrent();
    void calcRow(RowValues& row);
    void clearBuffer();
    void scrolledTo();
    void beginWrite(State s);
    void writeRow();
    void checkRequired() const;
    void followMaster();
    bool followAhead(const QVariant& link);
    void readAhead(qint64 link);
    int fieldIndex(const QString& name) const;
    void setState(State s);
    QString tableRef() const;
    void loadWide() const;
    CompiledFilter condition(Rows rows, const std::vector<FilterComparison>& extra) const;
    const FieldDef& storedField(const QString& name) const;

    Database& m_db;
    TableDef m_def;
    RowLayout m_layout;
    QString m_databaseName;
    bool m_readOnly = false;
    bool m_exclusive = false;
    State m_state = State::Inactive;
    QString m_indexField;
    QString m_filterText;
    bool m_filtered = false;
    Table* m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    std::vector<Table*> m_details;
    QString m_whereSql; // condition of the rows shown, without the master link
    std::vector<SqlParam> m_filterParams;

    std::unique_ptr<TableLock> m_lock;
    std::unique_ptr<Cursor> m_cursor;
    std::unique_ptr<RowCache> m_rows;    // while open
    std::unique_ptr<RowWriter> m_writer; // while open
    // The aggregate queries asked so far, by their SQL: a numbering rule asks the same one
    // for every new record.
    std::map<QString, std::unique_ptr<Statement>> m_aggregates;
    // A detail's rows for the master rows ahead, while the master steps forward.
    std::unique_ptr<DetailAhead> m_ahead;
    int m_aheadSteps = 0;             // steps of the master followed one after another
    int m_aheadSize = 0;              // master rows the last block was read for
    bool m_steppingForward = false;   // (as a master) its details follow a step forward
    QHash<QString, int> m_byName;     // lower-case name -> index
    QHash<QString, int> m_bySpelling; // the definition's own spelling -> index

    mutable std::vector<QVariant> m_values; // the current record
    mutable qint64 m_wideRow = 0;           // the row whose memos and pictures m_values holds
    qint64 m_rowid = 0;
    qint64 m_lastPosted = 0;
    qint64 m_version = 0;
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;
    bool m_inCalc = false;
    int m_fieldEventDepth = 0;
    std::map<int, std::unique_ptr<HookList<Field>>> m_fieldHooks;
    HookList<Field>& fieldHooks(const QString& fieldName);
    DataSource* m_source = nullptr;
    std::unique_ptr<Statement> m_exists; // the last existence query, kept for the next
    QString m_existsSql;
};

} // namespace orvika::core::storage
