#pragma once
// A table's display updates stay off while an export walks it, and come back on however
// the walk ends.

#include "storage/table.h"

namespace orvika::core::exchange {

class ControlsOff {
public:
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

} // namespace orvika::core::exchange
