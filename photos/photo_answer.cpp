/*
 * Checks a finished answer in order (status outside 200–299, empty body, unknown leading bytes,
 * incomplete structure) and returns the first fault as English text, or nothing.
 */
#include "photos/photo_answer.h"

#include "images/picture_format.h"
#include "images/whole_picture.h"

namespace miyoutong {

std::optional<std::string> PhotoAnswerFault(long status, const Bytes& body) {
    if (status < 200 || status >= 300) {
        return "HTTP status " + std::to_string(status);
    }
    if (body.empty()) {
        return "the photo is empty";
    }
    if (DetectPictureFormat(body) == PictureFormat::Unknown) {
        return "the answer is no picture";
    }
    if (!IsWholePicture(body)) {
        return "the picture is cut short or damaged";
    }
    return std::nullopt;
}

}  // namespace miyoutong
