#pragma once
// The commands of orvika-cli. Each takes its own arguments (after the command name) and
// returns the process exit code.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvika::cli {

struct Command {
    QString name;
    QString usage;
    std::function<int(const QStringList& args)> run;
};

const std::vector<Command>& Commands();

} // namespace orvika::cli
