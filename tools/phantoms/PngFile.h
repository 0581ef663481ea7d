// Writes an 8-bit greyscale image as PNG (libpng), for the developer's projection tool.
#pragma once

#include "Projection.h"

#include <string>

namespace phantom {

// false with the reason in *error when the file cannot be written.
bool writeGreyPng(const std::string& path, const GreyImage& image, std::string* error);

}  // namespace phantom
