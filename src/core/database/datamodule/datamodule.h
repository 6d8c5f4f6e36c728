#pragma once
// What the record rules and the windows need of the data module: its tables by component
// name, the connection they live on, and the context values read at connection. The data
// module `TDataFiler` implements it; tests implement it over a few tables of their own.

#include "storage/database.h"
#include "storage/table.h"

#include <QDate>
#include <QString>
#include <array>

namespace orvika::core::database {

// The working-time values read once at connection (the time rules use them).
struct WorkTimeValues {
    std::array<quint16, 4> pauseLength{}; // minutes
    std::array<QString, 4> pauseStart;    // "hh:mm", at most 5 characters
    QString endOfDay;                     // "hh:mm", at most 5 characters
};

class DataModule {
public:
    virtual ~DataModule() = default;
    // nullptr for a component name the data module does not have (any case).
    virtual storage::Table* table(const QString& componentName) = 0;
    virtual storage::Database& database() = 0;
    virtual QDate workingDate() const = 0;
    virtual const WorkTimeValues& workTime() const = 0;
};

} // namespace orvika::core::database
