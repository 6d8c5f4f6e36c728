#pragma once
// The "RAVNHOLT-SERVER" section of the settings file (and the two texts of a new file's
// initial tree from "STANDARD"), read anew for every opening of the file database.

#include "filedb/openoptions.h"

namespace orvika::core::filedb {

OpenOptions ServerSettings();

} // namespace orvika::core::filedb
