// libFuzzer target: the whole-picture check of the photo download on arbitrary bytes. It reads
// within the bytes (the sanitizers see to that) and calls nothing whole that names no format.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "images/picture_format.h"
#include "images/whole_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miyoutong;
    const Bytes bytes(data, data + size);
    if (IsWholePicture(bytes) && DetectPictureFormat(bytes) == PictureFormat::Unknown) {
        std::fprintf(stderr, "whole_picture_fuzz: whole, but of no known format\n");
        std::abort();
    }
    return 0;
}
