#include "support/offscreen_fonts.h"

namespace miyoutong::testing_support {

// fontconfig finds them.
void UseTheSystemFontsOffscreen() {}

}  // namespace miyoutong::testing_support
