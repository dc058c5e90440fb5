// SPDX-License-Identifier: MIT
// Pixels into a layout's bytes: drawn over the background, reduced to the
// layout's values (with error diffusion when asked), inverted when asked,
// packed, and an alpha plane after them when asked.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "image.h"
#include "layout.h"

namespace mivo::image {

namespace {

struct Rgb {
  int r;
  int g;
  int b;
};

Rgb rgb_of(std::uint32_t colour) {
  return {int(colour >> 16 & 255), int(colour >> 8 & 255), int(colour & 255)};
}

std::uint32_t colour_of(Rgb c) {
  return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
}

int luminance(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

unsigned colour_value(Layout layout, Rgb c) {
  if (layout == Layout::rgb332) {
    return unsigned((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6);
  }
  return unsigned((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// The colour each pixel shows before it is reduced: drawn over the
// background, or its own with an alpha plane of bytes. With a mask, a
// pixel the mask leaves out is none: its value is 0.
class Shown {
 public:
  Shown(const Pixels& pixels, const Options& options)
      : pixels_(pixels), options_(options), background_(rgb_of(options.background)) {}

  bool masked(std::uint32_t x, std::uint32_t y) const {
    return options_.alpha == 1 && pixels_.rgba[(std::size_t(y) * pixels_.width + x) * 4 + 3] < 128;
  }

  Rgb at(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = &pixels_.rgba[(std::size_t(y) * pixels_.width + x) * 4];
    const int a = p[3];
    if (options_.alpha == 8) {
      return {p[0], p[1], p[2]};
    }
    const auto over = [&](int c, int g) { return (c * a + g * (255 - a) + 127) / 255; };
    return {over(p[0], background_.r), over(p[1], background_.g), over(p[2], background_.b)};
  }

 private:
  const Pixels& pixels_;
  const Options& options_;
  Rgb background_;
};

// Otsu's method over the luminance histogram: the T in 1..255 that
// maximises the variance between the pixels under T and the others,
// w0 w1 (m0 - m1)^2, computed as (w0 S - n S0)^2 / (w0 w1) in IEEE double
// (w0, S0 the count and the sum of luminance under T, n and S the
// picture's); the smallest such T, and 128 when no T splits the pixels.
int otsu(const std::array<std::uint64_t, 256>& histogram) {
  std::uint64_t n = 0;
  std::uint64_t sum = 0;
  for (std::size_t v = 0; v < 256; ++v) {
    n += histogram[v];
    sum += histogram[v] * v;
  }
  int best = 128;
  double best_between = -1;
  std::uint64_t w0 = 0;
  std::uint64_t s0 = 0;
  for (std::size_t t = 1; t < 256; ++t) {
    w0 += histogram[t - 1];
    s0 += histogram[t - 1] * (t - 1);
    if (w0 == 0 || w0 == n) {
      continue;
    }
    const double d = double(std::int64_t(w0 * sum) - std::int64_t(n * s0));
    const double between = d * d / (double(w0) * double(n - w0));
    if (between > best_between) {
      best_between = between;
      best = int(t);
    }
  }
  return best;
}

// A palette of at most `most` colours for the picture: its own colours in
// the order they first appear when they fit, else median cut (see
// doc/images.md), in the order of its boxes.
std::vector<Rgb> palette_for(const Shown& shown, std::uint32_t w, std::uint32_t h, std::size_t most,
                             bool& own) {
  std::vector<std::uint32_t> first;  // distinct colours, first appearance
  std::vector<std::uint32_t> all;
  all.reserve(std::size_t(w) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      all.push_back(colour_of(shown.at(x, y)));
    }
  }
  std::vector<std::uint32_t> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  struct Entry {
    std::uint32_t colour;
    std::uint64_t count;
  };
  std::vector<Entry> entries;
  for (const std::uint32_t c : sorted) {
    if (entries.empty() || entries.back().colour != c) {
      entries.push_back({c, 0});
    }
    ++entries.back().count;
  }
  std::vector<Rgb> palette;
  if (entries.size() <= most) {
    own = true;
    std::vector<bool> seen(entries.size(), false);
    for (const std::uint32_t c : all) {
      const auto it =
          std::lower_bound(entries.begin(), entries.end(), c,
                           [](const Entry& e, std::uint32_t v) { return e.colour < v; });
      const auto i = std::size_t(it - entries.begin());
      if (!seen[i]) {
        seen[i] = true;
        palette.push_back(rgb_of(c));
      }
    }
    return palette;
  }
  own = false;
  const auto channel = [](std::uint32_t c, int k) { return int(c >> (16 - 8 * k) & 255); };
  // A box's colours, entries[begin, end), with its widest channel's range
  // (R before G before B where they tie), found once when it is made.
  struct Box {
    std::size_t begin;
    std::size_t end;
    int spread;
    int widest;
  };
  const auto box_of = [&](std::size_t begin, std::size_t end) {
    Box b{begin, end, -1, 0};
    for (int k = 0; k < 3; ++k) {
      int lo = 255;
      int hi = 0;
      for (std::size_t i = begin; i < end; ++i) {
        lo = std::min(lo, channel(entries[i].colour, k));
        hi = std::max(hi, channel(entries[i].colour, k));
      }
      if (hi - lo > b.spread) {
        b.spread = hi - lo;
        b.widest = k;
      }
    }
    return b;
  };
  std::vector<Box> boxes = {box_of(0, entries.size())};
  while (boxes.size() < most) {
    std::size_t pick = boxes.size();
    int pick_spread = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].spread > pick_spread) {
        pick = i;
        pick_spread = boxes[i].spread;
      }
    }
    if (pick == boxes.size()) {
      break;  // every box holds one colour
    }
    const Box b = boxes[pick];
    const int k = b.widest;
    std::stable_sort(entries.begin() + std::ptrdiff_t(b.begin),
                     entries.begin() + std::ptrdiff_t(b.end), [&](const Entry& x, const Entry& y) {
                       return channel(x.colour, k) < channel(y.colour, k);
                     });
    std::uint64_t total = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      total += entries[i].count;
    }
    // The median: the value where the count from the low end first
    // reaches half, rounded up; the box splits after that value, or
    // before it when nothing lies above.
    std::uint64_t so_far = 0;
    int median = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      so_far += entries[i].count;
      if (2 * so_far >= total) {
        median = channel(entries[i].colour, k);
        break;
      }
    }
    std::size_t cut = b.begin;
    while (cut < b.end && channel(entries[cut].colour, k) <= median) {
      ++cut;
    }
    if (cut == b.end) {
      cut = b.begin;
      while (channel(entries[cut].colour, k) < median) {
        ++cut;
      }
    }
    boxes[pick] = box_of(b.begin, cut);
    boxes.insert(boxes.begin() + std::ptrdiff_t(pick) + 1, box_of(cut, b.end));
  }
  for (const Box& b : boxes) {
    std::uint64_t n = 0;
    std::uint64_t sums[3] = {0, 0, 0};
    for (std::size_t i = b.begin; i < b.end; ++i) {
      n += entries[i].count;
      for (int k = 0; k < 3; ++k) {
        sums[k] += entries[i].count * std::uint64_t(channel(entries[i].colour, k));
      }
    }
    if (n == 0) {
      continue;  // no box is empty: each split leaves colours either side
    }
    palette.push_back(
        {int((sums[0] + n / 2) / n), int((sums[1] + n / 2) / n), int((sums[2] + n / 2) / n)});
  }
  return palette;
}

// The entry nearest to c, the first of equals. An entry is left as soon
// as part of its distance is no nearer than the best, which changes
// nothing: only a nearer one replaces the best.
unsigned nearest(const std::vector<Rgb>& palette, Rgb c) {
  unsigned best = 0;
  int best_distance = distance(palette[0], c);
  for (unsigned i = 1; i < palette.size() && best_distance > 0; ++i) {
    const Rgb& p = palette[i];
    int d = (p.r - c.r) * (p.r - c.r);
    if (d >= best_distance) {
      continue;
    }
    d += (p.g - c.g) * (p.g - c.g);
    if (d >= best_distance) {
      continue;
    }
    d += (p.b - c.b) * (p.b - c.b);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

int clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// bwr's value: bit 0 the black plane's, bit 1 the red one's, 0 for ink.
unsigned bwr_value(Rgb c, int threshold) {
  const int red = distance(c, {255, 0, 0});
  if (red < distance(c, {0, 0, 0}) && red < distance(c, {255, 255, 255})) {
    return 1;  // no black, red ink
  }
  return luminance(c) >= threshold ? 3 : 2;
}

// Floyd-Steinberg: the error that reaches each pixel of this row and the
// next, with a column either side that takes the shares falling off the
// edges, which are dropped.
class Diffusion {
 public:
  explicit Diffusion(std::size_t width) : here_(width + 2, 0), below_(width + 2, 0) {}

  int at(std::uint32_t x) const { return here_[x + 1]; }

  // Each share truncated toward zero, the rest below to the right, so the
  // whole error travels on.
  void spread(std::uint32_t x, int error) {
    const int right = error * 7 / 16;
    const int below_left = error * 3 / 16;
    const int straight_below = error * 5 / 16;
    here_[x + 2] += right;
    below_[x] += below_left;
    below_[x + 1] += straight_below;
    below_[x + 2] += error - right - below_left - straight_below;
  }

  void next_row() {
    here_.swap(below_);
    std::fill(below_.begin(), below_.end(), 0);
  }

 private:
  std::vector<int> here_;
  std::vector<int> below_;
};

}  // namespace

bool colour_named(std::string_view text, std::uint32_t& colour) {
  if (text == "white" || text == "black") {
    colour = text == "white" ? 0xFFFFFF : 0x000000;
    return true;
  }
  if (text.size() != 7 || text[0] != '#') {
    return false;
  }
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) {
      return false;
    }
    value = value << 4 | std::uint32_t(digit);
  }
  colour = value;
  return true;
}

bool options_fit(const Options& options) {
  const Layout layout = options.layout;
  if (options.threshold < 0 || options.threshold > 255) {
    return false;
  }
  if (!takes_threshold(layout) &&
      (options.threshold != Options{}.threshold || options.auto_threshold)) {
    return false;
  }
  if (options.invert && (is_indexed(layout) || layout == Layout::bwr)) {
    return false;
  }
  if (!takes_alpha(layout, options.alpha) || options.background > 0xFFFFFF ||
      (options.alpha == 8 && options.background != Options{}.background)) {
    return false;
  }
  return !options.dither || can_dither(layout);
}

const char* message(Error error) {
  switch (error) {
    case Error::none:
      return "";
    case Error::not_an_image:
      return "not a PNG, BMP, GIF or JPEG file";
    case Error::damaged:
      return "the picture is damaged or cut short";
    case Error::too_large:
      return "the picture is larger than 16384 pixels a side or 16777216 pixels in all";
    case Error::bad_options:
      return "the options do not fit the layout";
    case Error::wrong_size:
      return "the bytes do not fit the layout's size for the picture";
    case Error::not_supported:
      return "not supported";
    case Error::file_too_large:
      return "the file is larger than 268435456 bytes, the most a picture file may take";
  }
  return "";
}

Converted convert_pixels(const Pixels& pixels, const Options& options) {
  Converted out;
  if (!options_fit(options)) {
    out.error = Error::bad_options;
    return out;
  }
  const Layout layout = options.layout;
  const std::uint32_t w = pixels.width;
  const std::uint32_t h = pixels.height;
  const Shown shown(pixels, options);
  out.width = w;
  out.height = h;
  out.threshold = options.threshold;
  if (takes_threshold(layout) && options.auto_threshold) {
    std::array<std::uint64_t, 256> histogram{};
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        if (!shown.masked(x, y)) {
          ++histogram[std::size_t(luminance(shown.at(x, y)))];
        }
      }
    }
    out.threshold = otsu(histogram);
  }
  const int threshold = out.threshold;
  std::vector<Rgb> palette;
  bool own_colours = true;
  // Without dithering each distinct colour maps to its entry once.
  std::vector<std::uint32_t> distinct;
  std::vector<std::uint8_t> entry_of;
  if (is_indexed(layout) && w > 0 && h > 0) {
    palette = palette_for(shown, w, h, palette_size(layout), own_colours);
    if (!options.dither || own_colours) {
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          distinct.push_back(colour_of(shown.at(x, y)));
        }
      }
      std::sort(distinct.begin(), distinct.end());
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      for (const std::uint32_t c : distinct) {
        entry_of.push_back(std::uint8_t(nearest(palette, rgb_of(c))));
      }
    }
  }
  std::vector<std::uint8_t>& bytes = out.bytes;
  bytes.assign(converted_size(options, w, h), 0);
  const unsigned all_bits = (1u << value_bits(layout)) - 1;
  const unsigned flip = options.invert ? all_bits : 0;
  // An indexed picture's indices, in the palette's order until they are
  // renumbered below.
  std::vector<std::uint8_t> indices(is_indexed(layout) ? std::size_t(w) * h : 0);
  Diffusion error(options.dither ? w : 0);
  Diffusion errors[3] = {Diffusion(options.dither && is_indexed(layout) ? w : 0),
                         Diffusion(options.dither && is_indexed(layout) ? w : 0),
                         Diffusion(options.dither && is_indexed(layout) ? w : 0)};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // A pixel the mask leaves out stays 0 and takes no error, nor passes
      // any on.
      if (shown.masked(x, y)) {
        continue;
      }
      const Rgb c = shown.at(x, y);
      unsigned value = 0;
      if (layout == Layout::bwr) {
        value = bwr_value(c, threshold);
      } else if (is_indexed(layout)) {
        if (!options.dither || own_colours) {
          const auto it = std::lower_bound(distinct.begin(), distinct.end(), colour_of(c));
          value = entry_of[std::size_t(it - distinct.begin())];
        } else {
          const Rgb v = {c.r + errors[0].at(x), c.g + errors[1].at(x), c.b + errors[2].at(x)};
          value = nearest(palette, {clamp(v.r), clamp(v.g), clamp(v.b)});
          const Rgb p = palette[value];
          errors[0].spread(x, v.r - p.r);
          errors[1].spread(x, v.g - p.g);
          errors[2].spread(x, v.b - p.b);
        }
        indices[std::size_t(y) * w + x] = std::uint8_t(value);
        continue;
      } else if (!can_dither(layout)) {
        value = colour_value(layout, c);
      } else {
        // A mono value of luminance v and the level it shows, or a gray
        // one of v clamped.
        const int v = luminance(c) + (options.dither ? error.at(x) : 0);
        int level = 0;
        if (is_mono(layout)) {
          value = v >= threshold ? 1 : 0;
          level = value != 0 ? 255 : 0;
        } else {
          const unsigned levels = all_bits;
          value = unsigned((int(levels) * clamp(v) + 127) / 255);
          level = int(value * (255 / levels));
        }
        if (options.dither) {
          error.spread(x, v - level);
        }
      }
      put_value(bytes.data(), layout, w, h, x, y, value ^ flip);
    }
    error.next_row();
    for (Diffusion& e : errors) {
      e.next_row();
    }
  }
  if (is_indexed(layout)) {
    // Renumbered in the order the entries first appear in the picture, the
    // unused ones last, so that the palette is the picture's own order.
    std::vector<int> order(palette.size(), -1);
    std::vector<Rgb> renumbered;
    for (const std::uint8_t i : indices) {
      if (order[i] < 0) {
        order[i] = int(renumbered.size());
        renumbered.push_back(palette[i]);
      }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (order[i] < 0) {
        order[i] = int(renumbered.size());
        renumbered.push_back(palette[i]);
      }
    }
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        put_value(bytes.data(), layout, w, h, x, y,
                  unsigned(order[indices[std::size_t(y) * w + x]]));
      }
    }
    for (const Rgb c : renumbered) {
      out.palette.push_back(colour_of(c));
    }
  }
  if (options.alpha != 0) {
    std::uint8_t* plane = bytes.data() + converted_size(layout, w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t a = pixels.rgba[(std::size_t(y) * w + x) * 4 + 3];
        if (options.alpha == 8) {
          plane[std::size_t(y) * w + x] = a;
        } else {
          put_value(plane, Layout::mono_rows, w, h, x, y, a >= 128 ? 1 : 0);
        }
      }
    }
  }
  return out;
}

Error convert_pixels(const Pixels& pixels, const Options& options,
                     std::vector<std::uint8_t>& bytes) {
  Converted c = convert_pixels(pixels, options);
  bytes = std::move(c.bytes);
  return c.error;
}

Converted convert(const std::uint8_t* file, std::size_t size, const Options& options) {
  Converted out;
  if (!options_fit(options)) {
    out.error = Error::bad_options;
    return out;
  }
  Pixels pixels;
  out.error = decode(file, size, pixels);
  if (out.error != Error::none) {
    return out;
  }
  return convert_pixels(pixels, options);
}

std::string describe(const Options& options, int threshold) {
  std::string text = layout_name(options.layout);
  if (takes_threshold(options.layout)) {
    text += ", threshold " + std::to_string(threshold);
    text += options.auto_threshold ? " (Otsu)" : "";
  }
  text += options.invert ? ", inverted" : "";
  text += options.dither ? ", dithered" : "";
  text += options.alpha == 1 ? ", alpha mask" : options.alpha == 8 ? ", alpha bytes" : "";
  if (options.background != Options{}.background) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
      hex += digits[options.background >> unsigned(shift) & 15];
    }
    text += ", over " + hex;
  }
  return text;
}

std::string describe(const Options& options) { return describe(options, options.threshold); }

std::vector<std::string> header_lines(const std::string& array, const Converted& converted,
                                      const Options& options) {
  const std::string w = std::to_string(converted.width);
  const std::string h = std::to_string(converted.height);
  std::vector<std::string> lines = {
      "/* A " + w + " x " + h + " picture in " + describe(options, converted.threshold) + ". */",
      "#define " + array + "_WIDTH " + w + "u", "#define " + array + "_HEIGHT " + h + "u"};
  const Layout layout = options.layout;
  if (layout == Layout::bwr) {
    lines.push_back(
        "#define " + array + "_PLANE_SIZE " +
        std::to_string(converted_size(Layout::mono_rows, converted.width, converted.height)) + "u");
  }
  if (options.alpha != 0) {
    lines.push_back("#define " + array + "_ALPHA_OFFSET " +
                    std::to_string(converted_size(layout, converted.width, converted.height)) +
                    "u");
  }
  if (is_indexed(layout)) {
    static const char digits[] = "0123456789ABCDEF";
    const auto hex = [](std::uint32_t v, int nibbles) {
      std::string s = "0x";
      for (int shift = 4 * (nibbles - 1); shift >= 0; shift -= 4) {
        s += digits[v >> unsigned(shift) & 15];
      }
      return s;
    };
    const std::string count = std::to_string(converted.palette.size());
    lines.push_back("#define " + array + "_COLORS " + count + "u");
    std::string rgb565 =
        "static const unsigned short " + array + "_palette_rgb565[" + count + "] = {";
    std::string rgb888 =
        "static const unsigned long " + array + "_palette_rgb888[" + count + "] = {";
    for (std::size_t i = 0; i < converted.palette.size(); ++i) {
      const Rgb c = rgb_of(converted.palette[i]);
      const char* comma = i + 1 < converted.palette.size() ? ", " : "";
      rgb565 += hex(colour_value(Layout::rgb565, c), 4) + comma;
      rgb888 += hex(converted.palette[i], 6) + "ul" + comma;
    }
    lines.push_back(rgb565 + "};");
    lines.push_back(rgb888 + "};");
  }
  return lines;
}

std::vector<std::string> header_lines(const std::string& array, std::uint32_t width,
                                      std::uint32_t height, const Options& options) {
  Converted c;
  c.width = width;
  c.height = height;
  c.threshold = options.threshold;
  return header_lines(array, c, options);
}

}  // namespace mivo::image
