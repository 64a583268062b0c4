#pragma once

// Qt's offscreen platform finds the fonts through fontconfig on Linux; on Windows it reads the
// font files of one folder, by default its own lib/fonts, which holds none. There it is pointed at
// the system's font folder, as a window shown on the screen would use, unless a folder is given.

namespace miyoutong::testing_support {

// Before the application is made.
void UseTheSystemFontsOffscreen();

}  // namespace miyoutong::testing_support
