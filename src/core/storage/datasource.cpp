/*
 * Passes a table's change signals on to bound controls, or notes them in three pending flags while
 * the source is quiet, that is disabled by count or switched off. Ending either condition calls
 * flush, which sends what was held only once neither remains.
 */
#include "datasource.h"

#include "table.h"

namespace orvika::core::storage {

DataSource::DataSource(Table* table, QObject* parent) : QObject(parent), m_table(table) {
    connect(table, &Table::scrolled, this, &DataSource::onScrolled);
    connect(table, &Table::fieldChanged, this, &DataSource::onField);
    connect(table, &Table::dataChanged, this, &DataSource::onData);
    connect(table, &Table::stateChanged, this, &DataSource::onState);
}

void DataSource::setEnabled(bool on) {
    if (m_enabled == on)
        return;
    m_enabled = on;
    if (on)
        flush();
}

void DataSource::disableControls() {
    ++m_disableCount;
}

// A call without a matching disableControls is ignored, so the count never drops below zero.
void DataSource::enableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        flush();
}

void DataSource::flush() {
    if (quiet())
        return;
    const bool s = m_pendingState, d = m_pendingData, r = m_pendingRecord;
    // Cleared before emitting, so a slot that disables and enables controls again does not resend
    // them.
    m_pendingState = m_pendingData = m_pendingRecord = false;
    if (s)
        emit stateChanged();
    if (d)
        emit dataChanged();
    if (r || d)
        emit recordChanged();
}

void DataSource::onScrolled() {
    if (quiet())
        m_pendingRecord = true;
    else
        emit recordChanged();
}

void DataSource::onField() {
    onScrolled();
}

void DataSource::onData() {
    if (quiet())
        m_pendingData = true;
    else
        emit dataChanged();
}

void DataSource::onState() {
    if (quiet())
        m_pendingState = true;
    else
        emit stateChanged();
}

} // namespace orvika::core::storage
