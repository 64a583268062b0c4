#pragma once

// SQLite's allocations counted with the program's own (counted_allocations.h): SQLite is set,
// before main and before any use of it, to allocate through the counted operator new, so that a
// peak taken there holds what SQLite's tables take too. Link it with counted_allocations.cpp.

namespace miyoutong::testing_support {

// False when SQLite had started before it could be set, so its allocations are not counted.
bool SqliteAllocationsCounted();

}  // namespace miyoutong::testing_support
