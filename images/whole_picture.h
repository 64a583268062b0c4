#pragma once

// Whether bytes hold a whole picture of a format the picture box shows: an error page answered in
// place of a photo, or a photo cut short, is not one. Told from the file's structure alone, without
// decoding the pixels: every length and offset is checked against the bytes.

#include "text/bytes.h"

namespace miyoutong {

// JPEG up to its end-of-image marker, GIF up to its trailer, BMP, ICO and CUR with all the data
// their headers name, PCX with every run its lines need (and its palette when it has one).
bool IsWholePicture(const Bytes& bytes);

}  // namespace miyoutong
