// SPDX-License-Identifier: MIT
// The font stage on arbitrary bytes, as it meets any file a user names: a
// refused file gives a line and no tables; a font it takes gives records
// whose bitmaps lie end to end inside the bitmap, and every glyph unpacks
// from the pieces as it stands unpacked. At 8 px, the seeds' size, and at
// a size from the input's last byte, so that strikes and scaling are both
// met.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "font.h"
#include "fuzz_harness.h"
#include "glyph.h"

namespace ft = mivo::font;

namespace {

void check(const std::uint8_t* data, std::size_t size, const ft::Size& font_size) {
  std::vector<std::uint32_t> chars = ft::ascii();
  chars.push_back(0x3042);
  const ft::Font font = ft::render(data, size, font_size, chars);
  if (font.error != ft::Error::none) {
    FUZZ_CHECK(!font.detail.empty() && font.glyphs.empty() && font.bitmap.empty());
    return;
  }
  FUZZ_CHECK(!font.code_points.empty());
  FUZZ_CHECK(font.code_points.size() + font.missing.size() == chars.size());
  std::size_t end = 0;
  for (const ft::Glyph& g : font.glyphs) {
    const std::size_t n = (std::size_t(g.width) * g.height + 7) / 8;
    FUZZ_CHECK(n == 0 || g.bitmap_offset == end);
    end += n;
  }
  FUZZ_CHECK(end == font.bitmap.size());
  const ft::Pieces pieces = ft::pack(font.bitmap, 64, false);
  std::vector<mivo_glyph_record> records;
  for (const ft::Glyph& g : font.glyphs) {
    records.push_back({g.bitmap_offset, g.width, g.height, g.x_advance, g.x_offset, g.y_offset});
  }
  std::vector<std::uint16_t> code_points(font.code_points.begin(), font.code_points.end());
  const mivo_font f = {pieces.stream.data(),
                       pieces.offsets.data(),
                       records.data(),
                       font.contiguous ? nullptr : code_points.data(),
                       nullptr,
                       font.contiguous ? chars.front() : 0,
                       std::uint32_t(font.bitmap.size()),
                       std::uint16_t(font.glyphs.size()),
                       64,
                       font.y_advance};
  std::vector<std::uint8_t> buffer(ft::glyph_buffer(font, 64));
  for (std::size_t i = 0; i < font.code_points.size(); ++i) {
    const ft::Glyph& g =
        font.contiguous ? font.glyphs[font.code_points[i] - chars.front()] : font.glyphs[i];
    mivo_glyph_record got{};
    const int result =
        mivo_glyph(&f, font.code_points[i], buffer.data(), std::uint32_t(buffer.size()), &got);
    const std::size_t n = (std::size_t(g.width) * g.height + 7) / 8;
    // A glyph FreeType gives no size, advance or place is all zeros, which
    // a contiguous font's record cannot tell from a missing one.
    FUZZ_CHECK(result == MIVO_GLYPH_OK || (result == MIVO_GLYPH_MISSING && n == 0 &&
                                           g.x_advance == 0 && g.x_offset == 0 && g.y_offset == 0));
    FUZZ_CHECK(result != MIVO_GLYPH_OK ||
               std::equal(buffer.begin(), buffer.begin() + std::ptrdiff_t(n),
                          font.bitmap.begin() + g.bitmap_offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(data, size, {8, false});
  if (size != 0 && 1 + data[size - 1] % 32 != 8) {
    check(data, size, {1 + data[size - 1] % 32, false});
  }
  return 0;
}
