#pragma once
// What every data-aware control has in common: the data source and field it is bound to,
// a refresh whenever the source says the record, the rows or the state changed (the source
// holds these back while controls are disabled, so a loop over the table costs the control
// nothing and it refreshes once at the end), and the step into edit state the first time
// the user changes the value of a browsed record.

#include "database/tableops/tableops.h" // GuardedCall: the controls' one error boundary
#include "storage/datasource.h"
#include "storage/field.h"
#include "storage/table.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace orvika::gui::widgets {

class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    core::storage::DataSource* dataSource() const { return m_source; }
    void setDataSource(core::storage::DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    core::storage::Table* table() const;
    // The bound field while the table is open and has it.
    std::optional<core::storage::Field> field() const;
    const core::storage::FieldDef* fieldDef() const;

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Whether the user may change the value: bound, open, writable, not read-only.
    bool canModify() const;
    // Puts a browsed record into edit state; false (after reporting why) when it cannot.
    bool edit();
    // Writes through `write` after entering edit state. Errors of the table layer are shown
    // in the common error window (unless `quiet`: a half-typed number is no error yet); a
    // record rule's cancel says nothing. False when nothing was written.
    bool modify(const std::function<void(core::storage::Field&)>& write, bool quiet = false);

    // Called whenever the control must show the record again.
    std::function<void()> onRefresh;
    void refresh();
    int refreshCount() const { return m_refreshes; }

signals:
    void stateChanged(); // the control's enabled/read-only look may change

private:
    void connectSource();

    QPointer<core::storage::DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_writing = false;
    int m_refreshes = 0;
    QMetaObject::Connection m_c[3];
};

} // namespace orvika::gui::widgets
