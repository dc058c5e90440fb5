// SPDX-License-Identifier: MIT
// Private to the picture stage: what a file must hold before stb_image may
// read it, where stb would otherwise do work or give pixels that the file
// does not hold. Each walk reads the file as stb reads it, so that nothing
// it reads escapes the check. doc/images.md states each rule.
#ifndef MIVO_IMAGE_CHECKS_H
#define MIVO_IMAGE_CHECKS_H

#include <cstddef>
#include <cstdint>

namespace mivo::image::checks {

// How many scans of a progressive JPEG may carry one coefficient of one
// component: its first scan and a refinement for each of the 13 bits below
// the first one's lowest. A sequential JPEG carries each once.
inline constexpr int kProgressiveScansPerCoefficient = 14;

// Whether the image data of a PNG, every IDAT chunk up to IEND, inflates to
// exactly the bytes that its header's rows take (a filter byte and the
// samples of each row, of each pass when interlaced). It inflates into a
// buffer of that size and one byte more, so it never does more than the
// rows need, and its memory is theirs. `file` is a PNG whose chunks fit in
// it and whose header declares a picture within the stage's limits.
bool png_inflates_to_its_rows(const std::uint8_t* file, std::size_t size);

// Whether no coefficient of a JPEG's component is carried by more scans
// than a JPEG can have (1, or kProgressiveScansPerCoefficient when
// progressive): stb decodes every scan over the whole picture, so a scan
// of a few bytes repeated would cost a whole picture's work each time. The
// walk stops where stb would stop reading, and true then leaves the file
// to stb.
bool jpeg_scans_fit(const std::uint8_t* file, std::size_t size);

// Whether a GIF holds every block up to its trailer, and the first frame,
// the one stb draws, as many pixels as its descriptor declares: stb takes
// the end of a cut file for the end of the data and leaves the pixels the
// file does not hold black.
bool gif_is_complete(const std::uint8_t* file, std::size_t size);

}  // namespace mivo::image::checks

#endif
