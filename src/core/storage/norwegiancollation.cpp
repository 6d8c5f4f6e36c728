#include "norwegiancollation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace orvika::core::storage::collation {

void* openNorwegian(const char** error) {
    UErrorCode status = U_ZERO_ERROR;
    // Case-insensitive (secondary strength) Norwegian Bokmål: Æ Ø Å after Z. PostgreSQL gets
    // the same ICU collator from "nb-NO-u-ks-level2".
    UCollator* coll = ucol_open("nb_NO@colStrength=secondary", &status);
    if (U_FAILURE(status)) {
        if (error)
            *error = u_errorName(status);
        return nullptr;
    }
    return coll;
}

int compareNorwegian(void* collator, int la, const void* a, int lb, const void* b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a), la,
                         static_cast<const char*>(b), lb, &status);
    if (U_FAILURE(status)) {
        // Fall back to bytes so the order stays total even on broken text.
        const int c = std::memcmp(a, b, static_cast<size_t>(std::min(la, lb)));
        return c != 0 ? c : la - lb;
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void closeNorwegian(void* collator) {
    ucol_close(static_cast<UCollator*>(collator));
}

} // namespace orvika::core::storage::collation
