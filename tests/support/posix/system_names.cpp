/*
 * POSIX values: /dev/null as the null device, and no reserved device names.
 */
#include "support/system_names.h"

namespace miyoutong::testing_support {

const char kNullDevice[] = "/dev/null";
const bool kDeviceNamesReserved = false;

}  // namespace miyoutong::testing_support
