// Greyscale PNG output through libpng's simplified API (PngFile.h).
#include "PngFile.h"

#include <png.h>

#include <cstring>

namespace phantom {

// Saves a grey image as an 8-bit PNG in one libpng call, passing libpng's own message on when that
// fails.
bool writeGreyPng(const std::string& path, const GreyImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_GRAY;
    // The row stride equals the width because the pixel rows are packed without padding.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width, nullptr)) {
        *error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

}  // namespace phantom
