#pragma once

// Names whose meaning the system gives: its null device, and whether some plain file names
// (CON, NUL, ...) name devices instead.

namespace miyoutong::testing_support {

// The null device ("/dev/null", "NUL"): reading it ends at once.
extern const char kNullDevice[];

// Whether a file named CON, PRN, AUX, NUL, COM1 or LPT1 (with any extension) is a device.
extern const bool kDeviceNamesReserved;

}  // namespace miyoutong::testing_support
