#pragma once
// What data-aware controls bind to: the table, and signals telling them to show another
// record, the rows again, or a new state. While controls are disabled (counted, so nested
// loops work) the signals are held back and one of each is sent when they are enabled.

#include <QObject>

namespace orvika::core::storage {

class Table;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Table* table, QObject* parent = nullptr);

    Table* table() const { return m_table; }
    bool enabled() const { return m_enabled; } // the source's own switch
    void setEnabled(bool on);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    void recordChanged(); // another current record, or a value of it changed
    void dataChanged();   // the rows shown changed
    void stateChanged();  // inactive, browse, edit, insert

private:
    bool quiet() const { return m_disableCount > 0 || !m_enabled; }
    void onScrolled();
    void onField();
    void onData();
    void onState();
    void flush();

    Table* m_table;
    int m_disableCount = 0;
    bool m_enabled = true;
    bool m_pendingRecord = false;
    bool m_pendingData = false;
    bool m_pendingState = false;
};

} // namespace orvika::core::storage
