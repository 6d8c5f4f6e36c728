#pragma once
// A table's controls stay quiet while a loop walks it, and are back on however the loop
// ends: by its end, a return, an error or a cancel. Nested guards count, as the data
// source does.

#include "storage/table.h"

namespace orvika::core::database {

class ControlsOff {
public:
    // With `on` false the guard does nothing (a walk that keeps the controls informed).
    explicit ControlsOff(storage::Table& t, bool on = true) : m_table(on ? &t : nullptr) {
        if (m_table)
            m_table->disableControls();
    }
    ~ControlsOff() {
        if (m_table)
            m_table->enableControls();
    }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    storage::Table* m_table;
};

} // namespace orvika::core::database
