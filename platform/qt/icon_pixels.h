// The program's icon at the sizes it is drawn in, as ready pixels
// (premultiplied ARGB, one word a pixel, rows top down), made at build time.
#pragma once

#include <array>
#include <cstdint>

namespace qtb {
struct IconPixels {
    int size; // width and height
    const std::uint32_t *pixels;
};
extern const std::array<IconPixels, 3> program_icon;
} // namespace qtb
