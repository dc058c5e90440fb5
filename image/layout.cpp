// SPDX-License-Identifier: MIT
#include "layout.h"

#include <cstring>

namespace mivo::image {

namespace {

struct Layouts {
  const char* name;
  Layout layout;
  // The bits of a pixel's value; bwr's two are one in each plane.
  unsigned bits;
};

// This table is the one source of names and bit counts: entry(), layout_named() and value_bits()
// all scan it and take the first match. A new layout needs a row here, or entry() answers for it
// with the first row.
constexpr Layouts kTable[] = {
    {"mono-rows", Layout::mono_rows, 1},
    {"mono-xbm", Layout::mono_xbm, 1},
    {"mono-pages", Layout::mono_pages, 1},
    {"gray4", Layout::gray4, 4},
    {"rgb565", Layout::rgb565, 16},
    {"rgb565be", Layout::rgb565be, 16},
    {"rgb332", Layout::rgb332, 8},
    {"gray2", Layout::gray2, 2},
    {"indexed1", Layout::indexed1, 1},
    {"indexed2", Layout::indexed2, 2},
    {"indexed4", Layout::indexed4, 4},
    {"indexed8", Layout::indexed8, 8},
    {"bwr", Layout::bwr, 2},
};

// A layout without a row gets the mono-rows entry, so the reference returned is valid for any
// argument, but the caller is not told of the miss.
const Layouts& entry(Layout layout) {
  for (const Layouts& e : kTable) {
    if (e.layout == layout) {
      return e;
    }
  }
  return kTable[0];
}

// Where a pixel of fewer than 8 bits sits: its byte and the shift of its
// lowest bit there.
struct Slot {
  std::size_t index;
  unsigned shift;
};

// The caller keeps x below width, as nothing is checked here. bwr and the 16-bit layouts must not
// come here directly: their values are not one field within one byte.
Slot slot(Layout layout, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  switch (layout) {
    case Layout::mono_rows:
      // With width 20, a row takes 3 bytes, so x = 10, y = 2 gives byte 2 * 3 + 1 = 7 and shift 7
      // - 2 = 5. mono_xbm finds the same byte but counts bits from the low end, shift 2.
      return {y * row_bytes + x / 8, 7 - x % 8};
    case Layout::mono_xbm:
      return {y * row_bytes + x / 8, x % 8};
    case Layout::mono_pages:
      // A byte holds 8 pixels stacked in one column, the topmost in bit 0. With width 20, x = 3, y
      // = 13 lies in the second page: byte 20 + 3 = 23, shift 5.
      return {std::size_t(y / 8) * width + x, y % 8};
    default: {
      // Rows of n-bit values, the leftmost pixel in the highest bits.
      const unsigned n = value_bits(layout);
      const std::size_t bit = std::size_t(x) * n;
      // For gray2 with width 6, a row is 12 bits padded to 2 bytes; x = 5 starts at bit 10, hence
      // byte 1 of its row and shift 8 - 2 - 2 = 4.
      return {y * ((std::size_t(width) * n + 7) / 8) + bit / 8, unsigned(8 - n - bit % 8)};
    }
  }
}

}  // namespace

const char* layout_name(Layout layout) { return entry(layout).name; }

// The match is exact, case included. On a miss `layout` keeps the value it had.
bool layout_named(std::string_view name, Layout& layout) {
  for (const Layouts& e : kTable) {
    if (name == e.name) {
      layout = e.layout;
      return true;
    }
  }
  return false;
}

bool is_mono(Layout layout) {
  return layout == Layout::mono_rows || layout == Layout::mono_xbm || layout == Layout::mono_pages;
}

bool takes_threshold(Layout layout) { return is_mono(layout) || layout == Layout::bwr; }

bool is_indexed(Layout layout) {
  return layout == Layout::indexed1 || layout == Layout::indexed2 || layout == Layout::indexed4 ||
         layout == Layout::indexed8;
}

bool can_dither(Layout layout) {
  return is_mono(layout) || is_indexed(layout) || layout == Layout::gray2 ||
         layout == Layout::gray4;
}

// An alpha of 0 suits every layout, 1 the mono and 16-bit ones, and 8 the 16-bit ones alone. Any
// other number is refused.
bool takes_alpha(Layout layout, int alpha) {
  const bool sixteen = layout == Layout::rgb565 || layout == Layout::rgb565be;
  return alpha == 0 || (alpha == 1 && (is_mono(layout) || sixteen)) || (alpha == 8 && sixteen);
}

unsigned palette_size(Layout layout) { return is_indexed(layout) ? 1u << value_bits(layout) : 0; }

unsigned value_bits(Layout layout) { return entry(layout).bits; }

// Both sides are widened to size_t first, so the products are not cut to 32 bits where size_t is
// wider.
std::size_t converted_size(Layout layout, std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width;
  const std::size_t h = height;
  switch (layout) {
    case Layout::mono_rows:
    case Layout::mono_xbm:
      return (w + 7) / 8 * h;
    case Layout::mono_pages:
      // Here the height is padded, not the width: 10 x 12 pixels take two pages of 10 bytes, 20 in
      // all, where mono_rows takes 2 * 12 = 24.
      return w * ((h + 7) / 8);
    case Layout::rgb565:
    case Layout::rgb565be:
      return 2 * w * h;
    case Layout::bwr:
      return 2 * ((w + 7) / 8 * h);
    default:
      // Each row is padded to a whole byte by itself: gray2 at width 5 needs 10 bits, so 2 bytes a
      // row. This must agree with the row stride in slot().
      return (w * value_bits(layout) + 7) / 8 * h;
  }
}

std::size_t alpha_size(int alpha, std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width;
  return alpha == 8 ? w * height : alpha == 1 ? (w + 7) / 8 * height : 0;
}

// The alpha plane follows the colour bytes directly, which is where draw() looks for it.
std::size_t converted_size(const Options& options, std::uint32_t width, std::uint32_t height) {
  return converted_size(options.layout, width, height) + alpha_size(options.alpha, width, height);
}

std::uint64_t band_bytes(Layout layout, std::uint32_t width, std::uint32_t rows) {
  return layout == Layout::mono_pages ? std::uint64_t(width) * (rows / 8)
                                      : std::uint64_t(converted_size(layout, width, 1)) * rows;
}

std::uint32_t band_piece(Layout layout, std::uint32_t width, std::uint32_t rows,
                         std::size_t total) {
  const std::uint64_t band = band_bytes(layout, width, rows);
  // A band that covers the whole picture is cut to the picture's bytes, rounded up to a multiple
  // of 8: a 16-byte band over 14 bytes gives 16, over 12 bytes also 16, and a 64-byte band over 14
  // bytes gives 16.
  return std::uint32_t(band < total ? band : (total + 7) / 8 * 8);
}

// The rows of a band whose bytes are a multiple of 8 are the multiples of
// a unit: a number of rows, or of a page's 8 rows in mono_pages.
std::string band_refusal(Layout layout, std::uint32_t width, std::uint32_t rows) {
  const bool pages = layout == Layout::mono_pages;
  const std::uint64_t row_bytes = pages ? width : converted_size(layout, width, 1);
  std::uint64_t unit = 1;
  // This ends at 8 at the latest, since 8 times any row size is a multiple of 8. Rows of 3 bytes
  // need a unit of 8; pages of 12 bytes need 2, which becomes 16 rows below.
  while ((unit * row_bytes) % 8 != 0) {
    unit *= 2;
  }
  unit *= pages ? 8 : 1;
  if (rows % unit == 0) {
    return "";
  }
  // `below` is 0 when the band is smaller than one unit, and then only the larger count is
  // suggested. With a unit of 8, 12 rows give "8 or 16 rows work", while 5 rows give "8 rows
  // work".
  const std::uint64_t below = rows / unit * unit;
  const std::string bytes =
      pages && rows % 8 != 0
          ? "no whole number of 8-row pages"
          : std::to_string(band_bytes(layout, width, rows)) + " bytes, no multiple of 8";
  return "a band of " + std::to_string(rows) + (rows == 1 ? " row is " : " rows is ") + bytes +
         "; " + (below != 0 ? std::to_string(below) + " or " : std::string()) +
         std::to_string(below + unit) + " rows work";
}

void put_value(std::uint8_t* bytes, Layout layout, std::uint32_t width, std::uint32_t height,
               std::uint32_t x, std::uint32_t y, unsigned value) {
  const std::size_t pixel = std::size_t(y) * width + x;
  switch (layout) {
    case Layout::rgb332:
      bytes[pixel] = std::uint8_t(value);
      return;
    case Layout::rgb565:
      bytes[2 * pixel] = std::uint8_t(value);
      bytes[2 * pixel + 1] = std::uint8_t(value >> 8);
      return;
    case Layout::rgb565be:
      bytes[2 * pixel] = std::uint8_t(value >> 8);
      bytes[2 * pixel + 1] = std::uint8_t(value);
      return;
    case Layout::bwr: {
      // Bit 0 into the black plane, bit 1 into the red one after it, each
      // as mono-rows.
      const Slot s = slot(Layout::mono_rows, width, x, y);
      // In a 10 x 4 picture each plane has 8 bytes, so the pixel at x = 9, y = 1 has its black bit
      // in byte 3 and its red bit in byte 11, both at shift 6.
      const std::size_t red = s.index + converted_size(Layout::mono_rows, width, height);
      bytes[s.index] = std::uint8_t(bytes[s.index] | ((value & 1) << s.shift));
      bytes[red] = std::uint8_t(bytes[red] | ((value >> 1 & 1) << s.shift));
      return;
    }
    default: {
      const Slot s = slot(layout, width, x, y);
      // The value is merged by OR and not masked, so one wider than the layout's bits would spill
      // into neighbouring pixels, and a second store to a pixel would mix with the first.
      bytes[s.index] = std::uint8_t(bytes[s.index] | (value << s.shift));
    }
  }
}

unsigned get_value(const std::uint8_t* bytes, Layout layout, std::uint32_t width,
                   std::uint32_t height, std::uint32_t x, std::uint32_t y) {
  const std::size_t pixel = std::size_t(y) * width + x;
  switch (layout) {
    case Layout::rgb332:
      return bytes[pixel];
    case Layout::rgb565:
      return unsigned(bytes[2 * pixel]) | unsigned(bytes[2 * pixel + 1]) << 8;
    case Layout::rgb565be:
      return unsigned(bytes[2 * pixel]) << 8 | unsigned(bytes[2 * pixel + 1]);
    case Layout::bwr: {
      const Slot s = slot(Layout::mono_rows, width, x, y);
      const std::size_t red = s.index + converted_size(Layout::mono_rows, width, height);
      return (unsigned(bytes[s.index]) >> s.shift & 1) | (unsigned(bytes[red]) >> s.shift & 1) << 1;
    }
    default: {
      const Slot s = slot(layout, width, x, y);
      // The mask drops the neighbours that share the byte: for gray4, 0xA7 gives 10 at even x and
      // 7 at odd x.
      return (unsigned(bytes[s.index]) >> s.shift) & ((1u << value_bits(layout)) - 1);
    }
  }
}

}  // namespace mivo::image
