// SPDX-License-Identifier: MIT
#include "layout.h"

#include <cstring>

namespace mivo::image {

namespace {

struct Layouts {
  const char* name;
  Layout layout;
  unsigned bits;
};

constexpr Layouts kTable[] = {
    {"mono-rows", Layout::mono_rows, 1},   {"mono-xbm", Layout::mono_xbm, 1},
    {"mono-pages", Layout::mono_pages, 1}, {"gray4", Layout::gray4, 4},
    {"rgb565", Layout::rgb565, 16},        {"rgb565be", Layout::rgb565be, 16},
    {"rgb332", Layout::rgb332, 8},
};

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

Slot slot(Layout layout, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  switch (layout) {
    case Layout::mono_rows:
      return {y * row_bytes + x / 8, 7 - x % 8};
    case Layout::mono_xbm:
      return {y * row_bytes + x / 8, x % 8};
    case Layout::mono_pages:
      return {std::size_t(y / 8) * width + x, y % 8};
    default:  // gray4: the high nibble is the left pixel
      return {y * ((std::size_t(width) + 1) / 2) + x / 2, x % 2 == 0 ? 4u : 0u};
  }
}

}  // namespace

const char* layout_name(Layout layout) { return entry(layout).name; }

bool layout_named(std::string_view name, Layout& layout) {
  for (const Layouts& e : kTable) {
    if (name == e.name) {
      layout = e.layout;
      return true;
    }
  }
  return false;
}

bool is_mono(Layout layout) { return entry(layout).bits == 1; }

bool can_dither(Layout layout) { return entry(layout).bits <= 4; }

unsigned value_bits(Layout layout) { return entry(layout).bits; }

std::size_t converted_size(Layout layout, std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width;
  const std::size_t h = height;
  switch (layout) {
    case Layout::mono_rows:
    case Layout::mono_xbm:
      return (w + 7) / 8 * h;
    case Layout::mono_pages:
      return w * ((h + 7) / 8);
    case Layout::gray4:
      return (w + 1) / 2 * h;
    case Layout::rgb565:
    case Layout::rgb565be:
      return 2 * w * h;
    case Layout::rgb332:
      break;
  }
  return w * h;
}

std::uint64_t band_bytes(Layout layout, std::uint32_t width, std::uint32_t rows) {
  return layout == Layout::mono_pages ? std::uint64_t(width) * (rows / 8)
                                      : std::uint64_t(converted_size(layout, width, 1)) * rows;
}

std::uint32_t band_piece(Layout layout, std::uint32_t width, std::uint32_t rows,
                         std::size_t total) {
  const std::uint64_t band = band_bytes(layout, width, rows);
  return std::uint32_t(band < total ? band : (total + 7) / 8 * 8);
}

// The rows of a band whose bytes are a multiple of 8 are the multiples of
// a unit: a number of rows, or of a page's 8 rows in mono_pages.
std::string band_refusal(Layout layout, std::uint32_t width, std::uint32_t rows) {
  const bool pages = layout == Layout::mono_pages;
  const std::uint64_t row_bytes = pages ? width : converted_size(layout, width, 1);
  std::uint64_t unit = 1;
  while ((unit * row_bytes) % 8 != 0) {
    unit *= 2;
  }
  unit *= pages ? 8 : 1;
  if (rows % unit == 0) {
    return "";
  }
  const std::uint64_t below = rows / unit * unit;
  const std::string bytes =
      pages && rows % 8 != 0
          ? "no whole number of 8-row pages"
          : std::to_string(band_bytes(layout, width, rows)) + " bytes, no multiple of 8";
  return "a band of " + std::to_string(rows) + (rows == 1 ? " row is " : " rows is ") + bytes +
         "; " + (below != 0 ? std::to_string(below) + " or " : std::string()) +
         std::to_string(below + unit) + " rows work";
}

void put_value(std::uint8_t* bytes, Layout layout, std::uint32_t width, std::uint32_t x,
               std::uint32_t y, unsigned value) {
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
    default: {
      const Slot s = slot(layout, width, x, y);
      bytes[s.index] = std::uint8_t(bytes[s.index] | (value << s.shift));
    }
  }
}

unsigned get_value(const std::uint8_t* bytes, Layout layout, std::uint32_t width, std::uint32_t x,
                   std::uint32_t y) {
  const std::size_t pixel = std::size_t(y) * width + x;
  switch (layout) {
    case Layout::rgb332:
      return bytes[pixel];
    case Layout::rgb565:
      return unsigned(bytes[2 * pixel]) | unsigned(bytes[2 * pixel + 1]) << 8;
    case Layout::rgb565be:
      return unsigned(bytes[2 * pixel]) << 8 | unsigned(bytes[2 * pixel + 1]);
    default: {
      const Slot s = slot(layout, width, x, y);
      return (unsigned(bytes[s.index]) >> s.shift) & ((1u << value_bits(layout)) - 1);
    }
  }
}

}  // namespace mivo::image
