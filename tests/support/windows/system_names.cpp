/*
 * Defines the Windows null device name and marks device names as reserved.
 */
#include "support/system_names.h"

namespace miyoutong::testing_support {

const char kNullDevice[] = "NUL";
const bool kDeviceNamesReserved = true;

}  // namespace miyoutong::testing_support
