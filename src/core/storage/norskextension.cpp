// The collation "norsk" as a loadable SQLite extension, so that the sqlite3 shell and other
// tools can check and sort the program's files: `.load /usr/lib/.../orvika/norsk`.

#include "norwegiancollation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace col = orvika::core::storage::collation;

extern "C" __attribute__((visibility("default"))) int
sqlite3_norsk_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const char* icuError = "";
    void* coll = col::openNorwegian(&icuError);
    if (!coll) {
        *errorMessage = sqlite3_mprintf("norsk: %s", icuError);
        return SQLITE_ERROR;
    }
    const int rc = sqlite3_create_collation_v2(db, col::kName, SQLITE_UTF8, coll,
                                               col::compareNorwegian, col::closeNorwegian);
    if (rc != SQLITE_OK)
        col::closeNorwegian(coll);
    return rc;
}
