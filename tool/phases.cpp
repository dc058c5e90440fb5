// SPDX-License-Identifier: MIT
#include "phases.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "font.h"
#include "header.h"
#include "image.h"
#include "inplace.h"
#include "listing.h"
#include "platform.h"
#include "report.h"

namespace {

constexpr char kReplaced[] = "replaced by another program during this run";

std::string base_name(const std::string& name) {
  const std::size_t folder = name.find_last_of(platform::folder_separators());
  return folder == std::string::npos ? name : name.substr(folder + 1);
}

// How a phase ended: its failure, if any, and its numbers.
struct Outcome {
  Failure failure;
  PhaseCounts sizes;
};

// An output under its final name.
struct Made {
  std::string name;
  platform::FileId id;
};

// What the compression hands on to the later phases: its numbers, the
// stream's file, which they read again, and the outputs made from it.
struct Packed {
  PhaseCounts sizes;
  platform::FileId stream;
  std::vector<Made> made;
  // A stream in pieces: their offsets, the stream's size last.
  std::vector<std::uint32_t> offsets;
};

// What the conversion of a picture hands on: its bytes, its size, and the
// permission bits of its file, which the outputs take.
struct Picture {
  mivo::image::Converted converted;
  unsigned permissions = 0;
};

// Removes every output made from a stream that another program has
// replaced, unless that program has replaced the output too.
Failure replaced(const Names& names, const Packed& packed) {
  std::string ignored;
  for (const Made& made : packed.made) {
    if (platform::id_of(made.name) == made.id) {
      platform::remove_file(made.name, ignored);
    }
  }
  return {text::packed_open_failed, names.packed, kReplaced};
}

// Opens `name` to read, which must be the file `expected` when that is
// known; null with the failure `open_failed` otherwise.
std::FILE* open_source(const std::string& name, const platform::FileId& expected,
                       const char* open_failed, Failure& failure) {
  std::string reason;
  std::FILE* const file = platform::open_to_read(name, reason);
  if (file != nullptr && expected.known && platform::id_of(file) != expected) {
    std::fclose(file);
    failure = {open_failed, name, kReplaced};
    return nullptr;
  }
  if (file == nullptr) {
    failure = {open_failed, name, reason};
  }
  return file;
}

// Runs `call` from the file `from` into `output`, opened under `to` with
// the permission bits of `from`; the common body of both codec phases. It
// prints nothing, and the caller commits or abandons the output.
Outcome run_codec(BufferCall call, const std::string& from, const platform::FileId& expected,
                  const char* open_failed, const char* read_failed, OutputFile& output,
                  const std::string& to, OutputFile::Older older) {
  Outcome outcome;
  std::FILE* const source = open_source(from, expected, open_failed, outcome.failure);
  if (source == nullptr) {
    return outcome;
  }
  std::string reason;
  std::FILE* const sink =
      output.open(to, OutputFile::Mode::binary, older, platform::permissions_of(source), reason);
  if (sink == nullptr) {
    std::fclose(source);
    outcome.failure = {text::output_open_failed, to, reason};
    return outcome;
  }
  const PumpResult r = pump_file(call, source, sink);
  // Asked before the close, which may change it.
  reason = platform::errno_reason();
  std::fclose(source);
  if (r.error == PumpError::read) {
    outcome.failure = {read_failed, from, reason};
  } else if (r.error == PumpError::write) {
    outcome.failure = {text::output_write_failed, to, reason};
  }
  outcome.sizes = r;
  return outcome;
}

// Runs `call` over a picture's converted bytes into `output`, opened under
// `to`; run_codec for bytes in memory.
Outcome run_codec_on(BufferCall call, const Picture& picture, OutputFile& output,
                     const std::string& to) {
  Outcome outcome;
  std::string reason;
  std::FILE* const sink = output.open(to, OutputFile::Mode::binary, OutputFile::Older::replace,
                                      picture.permissions, reason);
  if (sink == nullptr) {
    outcome.failure = {text::output_open_failed, to, reason};
    return outcome;
  }
  const std::vector<std::uint8_t>& bytes = picture.converted.bytes;
  const PumpResult r = pump_memory(call, bytes.data(), bytes.size(), sink);
  if (r.error != PumpError::none) {
    outcome.failure = {text::output_write_failed, to, platform::errno_reason()};
  }
  outcome.sizes = r;
  return outcome;
}

// Packs `bytes` in pieces into `output`, opened under `to` with the
// permission bits `permissions`, and their offsets into `offsets`.
Outcome run_pieces(const PackOptions& options, const std::vector<std::uint8_t>& bytes,
                   unsigned permissions, OutputFile& output, const std::string& to,
                   std::vector<std::uint32_t>& offsets) {
  Outcome outcome;
  if (bytes.size() > MIVO_ENCODE_MAX_INPUT) {
    outcome.failure = {text::input_read_failed, to, "too large to pack in pieces"};
    return outcome;
  }
  const auto n = std::uint32_t(bytes.size());
  std::vector<std::uint8_t> stream(MIVO_ENCODE_BOUND(n));
  offsets.assign(MIVO_PIECES(n, options.piece) + 1, 0);
  const auto call = options.best ? mivo_encode_pieces_best : mivo_encode_pieces;
  stream.resize(call(bytes.data(), n, options.piece, stream.data(), std::uint32_t(stream.size()),
                     offsets.data()));
  std::string reason;
  std::FILE* const sink =
      output.open(to, OutputFile::Mode::binary, OutputFile::Older::replace, permissions, reason);
  if (sink == nullptr) {
    outcome.failure = {text::output_open_failed, to, reason};
    return outcome;
  }
  // An empty stream has no bytes to write, and its vector perhaps no
  // storage: fwrite takes no null pointer even for none.
  if (!stream.empty() && std::fwrite(stream.data(), 1, stream.size(), sink) != stream.size()) {
    outcome.failure = {text::output_write_failed, to, platform::errno_reason()};
  }
  outcome.sizes.consumed = n;
  outcome.sizes.total = stream.size();
  return outcome;
}

// The console line of a stream in pieces: their number and size, and what
// they add to the stream the same rule writes without them.
std::string pieces_line(const PackOptions& options, const std::vector<std::uint8_t>& bytes,
                        const Packed& packed) {
  const auto n = std::uint32_t(bytes.size());
  const std::uint64_t whole = options.best ? mivo_encode_best(bytes.data(), n, nullptr, 0)
                                           : mivo_encode(bytes.data(), n, nullptr, 0);
  const std::uint64_t pieced = packed.sizes.total;
  const std::uint64_t more = pieced >= whole ? pieced - whole : whole - pieced;
  const char* const sign = pieced >= whole ? "+" : "-";
  // Fewer bytes than without pieces, by chance of the default rule, are
  // told as a share of the stream without them too.
  const std::string percent = whole == 0        ? "0.0"
                              : pieced >= whole ? percent_more(pieced, whole)
                                                : "-" + percent_more(whole + more, whole);
  std::string line = text::done_pieces;
  line.replace(line.find("%u"), 2, std::to_string(packed.offsets.size() - 1));
  line.replace(line.find("%u"), 2, std::to_string(options.piece));
  line.replace(line.find("%s"), 2, sign + std::to_string(more));
  line.replace(line.find("%s"), 2, (pieced >= whole ? "+" : "") + percent);
  line.replace(line.find("%%"), 2, "%");
  return line;
}

// Reads the whole file `name` into `bytes`, and its permission bits into
// `permissions`; the failures are `open_failed` and `read_failed`.
Failure read_whole(const std::string& name, const char* open_failed, const char* read_failed,
                   std::vector<std::uint8_t>& bytes, unsigned& permissions) {
  std::string reason;
  std::FILE* const source = platform::open_to_read(name, reason);
  if (source == nullptr) {
    return {open_failed, name, reason};
  }
  permissions = platform::permissions_of(source);
  constexpr std::size_t kBlock = std::size_t(1) << 16;
  std::size_t n = 0;
  do {
    bytes.resize(bytes.size() + kBlock);
    n = std::fread(bytes.data() + bytes.size() - kBlock, 1, kBlock, source);
    bytes.resize(bytes.size() - kBlock + n);
  } while (n == kBlock);
  Failure failure;
  if (std::ferror(source) != 0) {
    failure = {read_failed, name, platform::errno_reason()};
  }
  std::fclose(source);
  return failure;
}

// Prints how a phase ended, its result being `done`, once its outputs are
// committed; abandons them when it failed.
bool finish(const Failure& failure, OutputFile& output, const std::string& done, Lines& lines) {
  if (failure.line != nullptr) {
    output.abandon();
    lines.failed(failure);
    return false;
  }
  lines.done(done);
  return true;
}

// Commits `output` (and `header` unless it is null), made from the stream
// `packed`, and checks that the stream still stands: an output beside
// another program's stream would not belong there, so every output of
// this run goes again then.
void commit_beside(const Names& names, Packed& packed, OutputFile& output, OutputFile* header,
                   Failure& failure) {
  std::string reason;
  const bool committed =
      header != nullptr ? commit_together(output, *header, reason) : output.commit(reason);
  if (!committed) {
    failure = {text::output_write_failed, output.final_name(), reason};
    return;
  }
  packed.made.push_back({output.final_name(), output.id()});
  if (header != nullptr) {
    packed.made.push_back({header->final_name(), header->id()});
  }
  if (platform::id_of(names.packed) != packed.stream) {
    failure = replaced(names, packed);
  }
}

// The in-place margin of the stream `source`, read to its end and then
// rewound, since the header gives it before its entries.
Failure find_inplace_margin(std::FILE* source, const Names& names, std::uint64_t size,
                            HeaderOptions& options) {
  InplaceMargin margin(size, options.decoded_size);
  // In blocks of the listing's size, which the tests that stop a run at a
  // counted read take for this pass too.
  constexpr std::size_t kBlock = 1 << 15;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  std::size_t n = 0;
  while ((n = std::fread(block.get(), 1, kBlock, source)) > 0) {
    margin.feed(block.get(), n);
  }
  if (std::ferror(source) != 0) {
    return {text::packed_read_failed, names.packed, platform::errno_reason()};
  }
  options.inplace_margin = margin.margin();
  std::rewind(source);
  return {};
}

// Writes the listing of `source`, the stream `packed`, to `listing`, and
// the header to `header` unless it is null.
Failure write_listing(std::FILE* source, const Names& names, std::FILE* listing, std::FILE* header,
                      const HeaderOptions& options, const Packed& packed) {
  // Not zeroed first: fread fills what is used.
  constexpr std::size_t kBlock = 1 << 15;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  Failure failure;
  const auto put = [&failure](std::FILE* sink, const std::string& name, const char* data,
                              std::size_t size) {
    if (failure.line == nullptr && sink != nullptr && size != 0 &&
        std::fwrite(data, 1, size, sink) != size) {
      failure = {text::output_write_failed, name, platform::errno_reason()};
    }
  };
  const std::uint64_t size = packed.sizes.total;
  // The listing's first line goes out with its first entries, which the
  // header takes from after that line.
  std::string text = listing_start(size);
  std::size_t header_skips = text.size();
  // Room for the entries of a block, or of a small stream's every byte.
  text.reserve(text.size() + 6 * std::size_t(size < kBlock ? size : kBlock));
  HeaderOptions with_margin = options;
  if (header != nullptr) {
    failure = find_inplace_margin(source, names, size, with_margin);
    if (failure.line != nullptr) {
      return failure;
    }
  }
  const std::string start = header != nullptr ? header_start(with_margin, size) : std::string();
  put(header, names.header, start.data(), start.size());
  std::uint64_t index = 0;
  std::size_t n = 0;
  do {
    // A read that came short has seen the end; another would find it again.
    n = failure.line == nullptr && std::feof(source) == 0
            ? std::fread(block.get(), 1, kBlock, source)
            : 0;
    if (n == 0 && std::ferror(source) != 0) {
      return {text::packed_read_failed, names.packed, platform::errno_reason()};
    }
    append_entries(text, block.get(), n, index);
    index += n;
    put(listing, names.listing, text.data(), text.size());
    put(header, names.header, text.data() + header_skips, text.size() - header_skips);
    text.clear();
    header_skips = 0;
  } while (n > 0);
  if (failure.line == nullptr && index != size) {
    return {text::packed_read_failed, names.packed, kReplaced};
  }
  const std::string end = header != nullptr ? header_end(options, index) : std::string();
  put(header, names.header, end.data(), end.size());
  return failure;
}

const char* image_failure(mivo::image::Error error) {
  switch (error) {
    case mivo::image::Error::not_an_image:
      return text::not_an_image;
    case mivo::image::Error::too_large:
    case mivo::image::Error::file_too_large:
      return text::image_too_large;
    case mivo::image::Error::not_supported:
      return text::image_not_supported;
    default:
      return text::image_damaged;
  }
}

// The picture file `name` read into `bytes`, no more of it than tells
// what it is: its first bytes, which must carry a picture's signature,
// then the rest, which must not be more than a picture file may hold. A
// regular file's size says so before the rest is read; a pipe or a device
// is read no further than one byte past the limit.
Failure read_picture(const std::string& name, std::vector<std::uint8_t>& bytes,
                     unsigned& permissions) {
  std::string reason;
  std::FILE* const source = platform::open_to_read(name, reason);
  if (source == nullptr) {
    return {text::input_open_failed, name, reason};
  }
  permissions = platform::permissions_of(source);
  const auto refused = [&](mivo::image::Error error) {
    return Failure{image_failure(error), name, mivo::image::message(error)};
  };
  constexpr std::uint64_t kMost = mivo::image::kMaxFileSize;
  std::uint64_t size = 0;
  const bool sized = platform::regular_size(source, size);
  bytes.resize(mivo::image::kSignatureSize);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), source));
  const auto read_failed = [&] {
    return Failure{text::input_read_failed, name, platform::errno_reason()};
  };
  Failure failure;
  if (std::ferror(source) != 0) {
    failure = read_failed();
  } else if (!mivo::image::has_signature(bytes.data(), bytes.size())) {
    failure = refused(mivo::image::Error::not_an_image);
  } else if (sized && size > kMost) {
    failure = refused(mivo::image::Error::file_too_large);
  } else if (std::feof(source) == 0) {
    if (sized) {
      bytes.reserve(std::size_t(size) + 1);
    }
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    std::size_t want = 0;
    std::size_t n = 0;
    do {
      want = std::size_t(std::min<std::uint64_t>(kBlock, kMost + 1 - bytes.size()));
      bytes.resize(bytes.size() + want);
      n = std::fread(bytes.data() + bytes.size() - want, 1, want, source);
      bytes.resize(bytes.size() - want + n);
    } while (n == want && bytes.size() <= kMost);
    if (std::ferror(source) != 0) {
      failure = read_failed();
    } else if (bytes.size() > kMost) {
      failure = refused(mivo::image::Error::file_too_large);
    }
  }
  std::fclose(source);
  if (failure.line != nullptr) {
    bytes.clear();
  }
  return failure;
}

// The conversion phase: NAME read and converted into `picture`.
bool convert(const Names& names, const PackOptions& options, Picture& picture, Lines& lines) {
  lines.begin(text::converting);
  std::vector<std::uint8_t> file;
  const Failure failure = read_picture(names.input, file, picture.permissions);
  if (failure.line != nullptr) {
    lines.failed(failure);
    return false;
  }
  mivo::image::Converted& c = picture.converted;
  c = mivo::image::convert(file.data(), file.size(), options.picture);
  if (c.error != mivo::image::Error::none) {
    std::string reason = mivo::image::message(c.error);
    if (c.error == mivo::image::Error::not_supported) {
      reason += ": " + mivo::image::unsupported_variant(file.data(), file.size());
    }
    lines.failed({image_failure(c.error), names.input, reason});
    return false;
  }
  const std::string refusal =
      options.band_rows != 0
          ? mivo::image::band_refusal(options.picture.layout, c.width, options.band_rows)
          : std::string();
  if (!refusal.empty()) {
    lines.failed({text::band_refused, names.input, refusal});
    return false;
  }
  std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     mivo::image::layout_name(options.picture.layout);
  // A threshold the picture chose is said.
  if (options.picture.auto_threshold) {
    what += " threshold " + std::to_string(c.threshold);
  }
  std::string done = text::done_picture;
  done.replace(done.find("%s"), 2, what);
  lines.done(fill_size(done.c_str(), c.bytes.size()));
  return true;
}

#if MIVO_FONTS
// The pieces decode, each alone, to the bitmap: the header holds no stream
// that disagrees with its tables.
bool pieces_decode(const mivo::font::Pieces& pieces, const std::vector<std::uint8_t>& bitmap) {
  std::vector<std::uint8_t> piece(pieces.piece_size);
  for (std::size_t k = 0; k + 1 < pieces.offsets.size(); ++k) {
    const std::size_t start = k * pieces.piece_size;
    const auto want =
        std::uint32_t(std::min<std::size_t>(pieces.piece_size, bitmap.size() - start));
    const std::uint32_t from = pieces.offsets[k];
    if (mivo_decode(pieces.stream.data() + from, pieces.offsets[k + 1] - from, piece.data(),
                    want) != want ||
        !std::equal(piece.begin(), piece.begin() + want, bitmap.begin() + std::ptrdiff_t(start))) {
      return false;
    }
  }
  return pieces.offsets.size() - 1 == (bitmap.size() + pieces.piece_size - 1) / pieces.piece_size;
}

// "U+0041, U+3042" for the first few, and how many more.
std::string listed_code_points(const std::vector<std::uint32_t>& code_points) {
  constexpr std::size_t kShown = 16;
  std::string text;
  char hex[16];
  for (std::size_t i = 0; i < code_points.size() && i < kShown; ++i) {
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(code_points[i]));
    text += (i == 0 ? "" : ", ") + std::string(hex);
  }
  if (code_points.size() > kShown) {
    text += " and " + std::to_string(code_points.size() - kShown) + " more";
  }
  return text;
}

// The font phase: NAME read whole and rendered; its bitmap into
// `picture`, the text of its header into `header`.
bool convert_font(const Names& names, const PackOptions& options, Picture& picture,
                  std::string& header, Lines& lines) {
  lines.begin(text::converting);
  std::vector<std::uint8_t> file;
  Failure failure = read_whole(names.input, text::input_open_failed, text::input_read_failed, file,
                               picture.permissions);
  std::vector<std::uint32_t> chars = options.chars.empty() ? mivo::font::ascii() : options.chars;
  if (failure.line == nullptr && !options.text_file.empty()) {
    std::vector<std::uint8_t> text_bytes;
    unsigned ignored = 0;
    failure = read_whole(options.text_file, text::input_open_failed, text::input_read_failed,
                         text_bytes, ignored);
    std::string why;
    if (failure.line == nullptr &&
        !mivo::font::chars_of_text(text_bytes.data(), text_bytes.size(), chars, why)) {
      failure = {text::font_failed, options.text_file, why};
    } else if (failure.line == nullptr && chars.empty()) {
      failure = {text::font_failed, options.text_file, "the file holds no character"};
    }
  }
  if (failure.line != nullptr) {
    lines.failed(failure);
    return false;
  }
  const mivo::font::Font font =
      mivo::font::render(file.data(), file.size(), options.font_size, chars);
  if (font.error != mivo::font::Error::none) {
    lines.failed(
        {font.error == mivo::font::Error::not_a_font ? text::not_a_font : text::font_failed,
         names.input, font.detail});
    return false;
  }
  mivo::font::Pieces pieces;
  if (!options.font_raw) {
    pieces = mivo::font::pack(font.bitmap, options.piece, options.best);
    if (!pieces_decode(pieces, font.bitmap)) {
      lines.failed({text::font_failed, names.input, "its pieces do not decode to its bitmap"});
      return false;
    }
  }
  const std::string about = font.family + " " + mivo::font::size_name(options.font_size);
  header = mivo::font::header_text(font, options.header_options.array,
                                   options.font_raw ? nullptr : &pieces, about);
  picture.converted.bytes = font.bitmap;
  const std::string what = std::to_string(font.code_points.size()) + " glyphs " +
                           mivo::font::size_name(options.font_size);
  std::string done = text::done_picture;
  done.replace(done.find("%s"), 2, what);
  lines.done(fill_size(done.c_str(), font.bitmap.size()));
  if (!font.missing.empty()) {
    lines.warn(names.input,
               "the font lacks " + std::to_string(font.missing.size()) +
                   " of the characters asked for, left out: " + listed_code_points(font.missing));
  }
  return true;
}
#endif

// NAME.h of a font, once NAME.dec stands.
Failure write_font_header(const Names& names, const std::string& header, unsigned permissions) {
  OutputFile output;
  std::string reason;
  std::FILE* const sink = output.open(names.header, OutputFile::Mode::text,
                                      OutputFile::Older::replace, permissions, reason);
  if (sink == nullptr) {
    return {text::output_open_failed, names.header, reason};
  }
  Failure failure;
  if (std::fwrite(header.data(), 1, header.size(), sink) != header.size()) {
    failure = {text::output_write_failed, names.header, platform::errno_reason()};
  } else if (!output.commit(reason)) {
    failure = {text::output_write_failed, names.header, reason};
  }
  output.abandon();
  return failure;
}

// The compression of NAME, or of `picture`'s bytes in its place unless it
// is null.
bool compress(const Names& names, const PackOptions& options, const Picture* picture,
              Packed& packed, Lines& lines) {
  lines.begin(text::compressing);
  OutputFile output;
  const BufferCall encoder = options.encoder;
  const bool header = options.header;
  Outcome run;
  // Pieces are cut from the input whole in memory.
  std::vector<std::uint8_t> file;
  std::vector<std::uint32_t> offsets;
  const std::vector<std::uint8_t>& bytes = picture != nullptr ? picture->converted.bytes : file;
  if (options.piece != 0) {
    unsigned permissions = picture != nullptr ? picture->permissions : 0;
    if (picture == nullptr) {
      run.failure = read_whole(names.input, text::input_open_failed, text::input_read_failed, file,
                               permissions);
    }
    if (run.failure.line == nullptr) {
      run = run_pieces(options, bytes, permissions, output, names.packed, offsets);
    }
  } else {
    run = picture != nullptr ? run_codec_on(encoder, *picture, output, names.packed)
                             : run_codec(encoder, names.input, {}, text::input_open_failed,
                                         text::input_read_failed, output, names.packed,
                                         OutputFile::Older::replace);
  }
  // The files made from an older stream go before the new one takes its
  // name, with interruptions held until it has, so that however the run
  // ends, none stands beside a stream it was not made from. Each goes
  // before the file it needs, the header before its listing and the
  // preview before the unpacked bytes it was drawn from: a removal that
  // fails leaves an older set that still belongs together.
  std::vector<const std::string*> stale;
  // A font writes its header whether or not --header was given.
  if (header || options.font) {
    stale.push_back(&names.header);
  }
  stale.push_back(&names.listing);
  if (picture != nullptr && options.preview) {
    stale.push_back(&names.preview);
  }
  stale.push_back(&names.unpacked);
  std::string reason;
  std::string failed;
  if (run.failure.line == nullptr && !output.commit_replacing(stale, failed, reason)) {
    run.failure = failed.empty() ? Failure{text::output_write_failed, names.packed, reason}
                                 : Failure{text::output_open_failed, failed, reason};
  }
  packed = {run.sizes, output.id(), {}, offsets};
  if (!finish(run.failure, output, fill_size(text::done_size, run.sizes.total), lines)) {
    return false;
  }
  // What the stream is compared with: the bytes it was packed from.
  if (run.sizes.total > run.sizes.consumed) {
    lines.warn(names.input, "the stream is " + percent_more(run.sizes.total, run.sizes.consumed) +
                                "% larger than " +
                                (picture != nullptr ? "the converted picture" : "the input"));
  }
  if (options.piece != 0) {
    lines.begin(text::pieces);
    lines.done(pieces_line(options, bytes, packed));
  }
  return true;
}

HeaderOptions with_stream(HeaderOptions options, const PackOptions& pack, const Packed& packed) {
  options.decoded_size = packed.sizes.consumed;
  if (pack.piece != 0) {
    options.pieces.size = pack.piece;
    options.pieces.offsets = packed.offsets;
    options.pieces.band_rows = pack.band_rows;
  }
  return options;
}

bool list(const Names& names, Packed& packed, const PackOptions& options, Lines& lines) {
  lines.begin(text::listing);
  Failure failure;
  std::FILE* const source =
      open_source(names.packed, packed.stream, text::packed_open_failed, failure);
  if (source == nullptr) {
    lines.failed(failure);
    return false;
  }
  const unsigned permissions = platform::permissions_of(source);
  // Text mode: line ends are the platform's own.
  OutputFile listing;
  OutputFile header;
  std::string reason;
  std::FILE* const sink = listing.open(names.listing, OutputFile::Mode::text,
                                       OutputFile::Older::replace, permissions, reason);
  std::FILE* const header_sink = sink == nullptr || !options.header
                                     ? nullptr
                                     : header.open(names.header, OutputFile::Mode::text,
                                                   OutputFile::Older::replace, permissions, reason);
  if (sink == nullptr || (options.header && header_sink == nullptr)) {
    std::fclose(source);
    lines.failed(
        {text::output_open_failed, sink == nullptr ? names.listing : names.header, reason});
    return false;
  }
  failure = write_listing(source, names, sink, header_sink,
                          with_stream(options.header_options, options, packed), packed);
  std::fclose(source);
  // The listing and the header stand together or not at all.
  if (failure.line == nullptr) {
    commit_beside(names, packed, listing, options.header ? &header : nullptr, failure);
  }
  header.abandon();
  return finish(failure, listing, text::done, lines);
}

// NAME.preview.png drawn from NAME.dec as it stands, a picture of
// `converted`'s size, palette and `options`' layout and alpha plane.
Failure write_preview(const Names& names, const mivo::image::Converted& converted,
                      const mivo::image::Options& options) {
  std::vector<std::uint8_t> unpacked;
  unsigned permissions = 0;
  Failure failure = read_whole(names.unpacked, text::output_write_failed, text::output_write_failed,
                               unpacked, permissions);
  std::vector<std::uint8_t> png;
  const mivo::image::Error error =
      failure.line != nullptr
          ? mivo::image::Error::none
          : mivo::image::preview_png(unpacked.data(), unpacked.size(), converted.width,
                                     converted.height, options, converted.palette, png);
  if (failure.line != nullptr || error != mivo::image::Error::none) {
    return failure.line != nullptr
               ? failure
               : Failure{text::output_write_failed, names.unpacked, mivo::image::message(error)};
  }
  OutputFile output;
  std::string reason;
  std::FILE* const sink = output.open(names.preview, OutputFile::Mode::binary,
                                      OutputFile::Older::replace, permissions, reason);
  if (sink == nullptr) {
    return {text::output_open_failed, names.preview, reason};
  }
  if (std::fwrite(png.data(), 1, png.size(), sink) != png.size()) {
    failure = {text::output_write_failed, names.preview, platform::errno_reason()};
  } else if (!output.commit(reason)) {
    failure = {text::output_write_failed, names.preview, reason};
  }
  output.abandon();
  return failure;
}

// The decompression, and the preview of `picture` after it when asked.
bool decompress(const Names& names, const PackOptions& options, const Picture* picture,
                Packed& packed, Lines& lines) {
  lines.begin(text::decompressing);
  OutputFile unpacked;
  Outcome run =
      run_codec(mivo_decode_buffer, names.packed, packed.stream, text::packed_open_failed,
                text::packed_read_failed, unpacked, names.unpacked, OutputFile::Older::replace);
  if (run.failure.line == nullptr) {
    commit_beside(names, packed, unpacked, nullptr, run.failure);
  } else if (run.failure.reason == kReplaced) {
    run.failure = replaced(names, packed);
  }
  if (run.failure.line == nullptr && picture != nullptr && options.preview) {
    run.failure = write_preview(names, picture->converted, options.picture);
  }
  if (run.failure.line == nullptr && picture != nullptr && options.font) {
    run.failure = write_font_header(names, options.font_header, picture->permissions);
  }
  return finish(run.failure, unpacked, fill_size(text::done_size, run.sizes.total), lines);
}

}  // namespace

std::string output_base(const std::string& input, const std::string& output_dir) {
  if (output_dir.empty()) {
    return input;
  }
  const char last = output_dir.back();
  const bool separated = std::string(platform::folder_separators()).find(last) != std::string::npos;
  return output_dir + (separated ? "" : "/") + base_name(input);
}

std::string output_folder(const std::string& input, const std::string& output_dir) {
  return output_dir.empty() ? input.substr(0, input.size() - base_name(input).size()) : output_dir;
}

Names::Names(const std::string& input, const std::string& output_dir)
    : input(input),
      packed(output_base(input, output_dir) + ".enc"),
      listing(output_base(input, output_dir) + ".txt"),
      unpacked(output_base(input, output_dir) + ".dec"),
      header(output_base(input, output_dir) + ".h"),
      preview(output_base(input, output_dir) + ".preview.png") {}

bool pack(const Names& names, const PackOptions& options, Lines& lines) {
  Packed packed;
  if (!options.image && !options.font) {
    return compress(names, options, nullptr, packed, lines) &&
           list(names, packed, options, lines) &&
           decompress(names, options, nullptr, packed, lines);
  }
  Picture picture;
  if (options.font) {
#if MIVO_FONTS
    // NAME.enc is the stream of NAME.h: in pieces unless raw.
    PackOptions with_font = options;
    with_font.piece = options.font_raw     ? 0
                      : options.piece != 0 ? options.piece
                                           : mivo::font::kDefaultPiece;
    if (!convert_font(names, with_font, picture, with_font.font_header, lines)) {
      return false;
    }
    return compress(names, with_font, &picture, packed, lines) &&
           list(names, packed, with_font, lines) &&
           decompress(names, with_font, &picture, packed, lines);
#else
    return false;
#endif
  }
  if (!convert(names, options, picture, lines)) {
    return false;
  }
  // The header says the picture's size, known only now.
  PackOptions with_size = options;
  const mivo::image::Converted& c = picture.converted;
  if (options.band_rows != 0) {
    with_size.piece =
        mivo::image::band_piece(options.picture.layout, c.width, options.band_rows, c.bytes.size());
  }
  for (const std::string& line :
       mivo::image::header_lines(options.header_options.array, c, options.picture)) {
    with_size.header_options.extra_lines.push_back(line);
  }
  return compress(names, with_size, &picture, packed, lines) &&
         list(names, packed, with_size, lines) &&
         decompress(names, with_size, &picture, packed, lines);
}

std::string decoded_name(const std::string& stream, const std::string& output_dir) {
  const std::string base = output_base(stream, output_dir);
  const std::size_t n = base_name(base).size();
  constexpr std::size_t kSuffix = 4;
  if (n > kSuffix && base.compare(base.size() - kSuffix, kSuffix, ".enc") == 0) {
    return base.substr(0, base.size() - kSuffix);
  }
  return base + ".dec";
}

bool unpack(const std::string& stream, const std::string& output, OutputFile::Older older,
            Lines& lines) {
  lines.begin(text::decompressing);
  OutputFile unpacked;
  Outcome run = run_codec(mivo_decode_buffer, stream, {}, text::packed_open_failed,
                          text::packed_read_failed, unpacked, output, older);
  std::string reason;
  if (run.failure.line == nullptr && !unpacked.commit(reason)) {
    run.failure = {text::output_write_failed, output, reason};
  }
  return finish(run.failure, unpacked, fill_size(text::done_size, run.sizes.total), lines);
}
