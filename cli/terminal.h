#pragma once

namespace miyoutong::cli {

// Whether both descriptors are the same terminal, so that what one writes lands on the line the
// other is writing.
bool SameTerminal(int first, int second);

}  // namespace miyoutong::cli
