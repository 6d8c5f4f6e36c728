#pragma once
// The user's keyring (Secret Service through QtKeychain), used synchronously.

#include <QString>
#include <optional>

namespace orvika::core::settings::keyring {

// False when no keyring service answers; the first such failure is logged once.
bool available();
std::optional<QString> read(const QString& id);
bool write(const QString& id, const QString& secret);
bool remove(const QString& id);
// For tests: forget what was learnt about availability.
void resetState();

} // namespace orvika::core::settings::keyring
