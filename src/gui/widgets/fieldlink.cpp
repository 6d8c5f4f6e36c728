/*
 * Binds a control to one field of a data source and carries changes both ways. The source's
 * signals lead to refresh, which calls the control's onRefresh. The user's changes go through
 * modify, which brings the record into edit state before it writes the field. The two paths share
 * m_writing, which is set for the length of a write, so signals raised by the write do not redraw
 * the control.
 */
#include "fieldlink.h"

#include "database/tableops/tableops.h"
#include "storage/error.h"

namespace orvika::gui::widgets {

using namespace core::storage;

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source) {
    if (m_source == source)
        return;
    // On the first call the handles are still empty, and disconnecting an empty handle does
    // nothing. Without this loop a replaced source would go on refreshing the control.
    for (auto& c : m_c)
        disconnect(c);
    m_source = source;
    connectSource();
    refresh();
}

void FieldLink::connectSource() {
    if (!m_source)
        return;
    m_c[0] = connect(m_source, &DataSource::recordChanged, this, &FieldLink::refresh);
    m_c[1] = connect(m_source, &DataSource::dataChanged, this, &FieldLink::refresh);
    m_c[2] = connect(m_source, &DataSource::stateChanged, this, [this] {
        refresh();
        if (!m_writing)
            emit stateChanged();
    });
}

void FieldLink::setFieldName(const QString& name) {
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    refresh();
}

Table* FieldLink::table() const {
    return m_source ? m_source->table() : nullptr;
}

std::optional<Field> FieldLink::field() const {
    Table* t = table();
    if (!t || !t->active() || m_fieldName.isEmpty() || !t->hasField(m_fieldName))
        return std::nullopt;
    return t->field(m_fieldName);
}

const FieldDef* FieldLink::fieldDef() const {
    Table* t = table();
    return t ? t->definition().field(m_fieldName) : nullptr;
}

void FieldLink::setReadOnly(bool on) {
    m_readOnly = on;
    emit stateChanged();
}

bool FieldLink::canModify() const {
    const auto f = field();
    // f is tested first because field() has a value only when the source and its table exist,
    // which the dereferences after it rely on.
    return f && !m_readOnly && !table()->readOnly() && !f->def().calculated && m_source->enabled();
}

bool FieldLink::edit() {
    if (!canModify())
        return false;
    Table* t = table();
    if (t->state() == Table::State::Edit || t->state() == Table::State::Insert)
        return true;
    return core::database::GuardedCall([t] { t->edit(); });
}

bool FieldLink::modify(const std::function<void(Field&)>& write, bool quiet) {
    // Entering edit state and our own write come back as changes of the record; the control
    // already shows what the user typed.
    m_writing = true;
    if (!edit()) {
        m_writing = false;
        return false;
    }
    bool ok = false;
    auto call = [&] {
        Field f = table()->field(m_fieldName);
        write(f);
    };
    if (quiet) {
        try {
            call();
            ok = true;
        } catch (const Error&) {
        } catch (const Abort&) {
        }
    } else {
        ok = core::database::GuardedCall(call);
    }
    m_writing = false;
    return ok;
}

void FieldLink::refresh() {
    // A refresh asked for during a write is dropped, not postponed, and is not counted.
    if (m_writing)
        return;
    ++m_refreshes;
    if (onRefresh)
        onRefresh();
}

} // namespace orvika::gui::widgets
