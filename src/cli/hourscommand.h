#pragma once
#include <QStringList>

namespace orvika::cli {
// orvika-cli hours --company NR [--view alle|ikke-avlest|avlest] [--overtid] [--pdf FILE]
int HoursCommand(const QStringList& args);
// orvika-cli timeliste --from D --to D [--pdf FILE]
int TimeListCommand(const QStringList& args);
extern const char* const kHoursUsage;
extern const char* const kTimeListUsage;
} // namespace orvika::cli
