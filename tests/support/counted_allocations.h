#pragma once

// Every allocation of the program through operator new, counted (the file that defines them
// replaces the program's operator new and delete): the bytes live now and their peak, so that a
// test or a fuzz target can bound what one piece of work allocates.

#include <cstddef>

namespace miyoutong::testing_support {

// Starts a new peak at the bytes live now, and returns them.
std::size_t StartAllocationPeak();

// The most bytes live at once since StartAllocationPeak(), counted from zero.
std::size_t AllocationPeak();

}  // namespace miyoutong::testing_support
