#pragma once
// The Norwegian case-insensitive order "norsk", free of Qt and of the SQLite library so that
// the program's connection and the loadable extension for outside tools share one comparison.

namespace orvika::core::storage::collation {

// The collation's name on every SQLite connection.
inline constexpr const char* kName = "norsk";

// Opens the collator; nullptr on failure, with ICU's error name in *error.
void* openNorwegian(const char** error);
// sqlite3_create_collation_v2's comparison and destructor for the collator above.
int compareNorwegian(void* collator, int la, const void* a, int lb, const void* b);
void closeNorwegian(void* collator);

} // namespace orvika::core::storage::collation
