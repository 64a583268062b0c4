#pragma once

// The message that closes the window's photo download: how many photos were saved and how many
// failed, where they went and the reason, with the information icon only when every photo was
// saved.

#include <string>

#include "photos/photo_tally.h"

namespace miyoutong {

struct PhotoReport {
    std::string text;  // GBK
    int icon = 0;      // a kMessageIcon... flag
};

// `rows` is the number of rows in the list, `folder` the photo folder (UTF-8).
PhotoReport MakePhotoReport(const PhotoTally& tally, int rows, const std::string& folder);

}  // namespace miyoutong
