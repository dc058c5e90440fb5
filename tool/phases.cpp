// SPDX-License-Identifier: MIT
#include "phases.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "header.h"
#include "image.h"
#include "listing.h"
#include "output_file.h"
#include "pump.h"
#include "report.h"

namespace {

// How a phase ended: the console line of its failure, or null once its
// output is complete (and not yet committed).
struct Outcome {
  const char* failure = nullptr;
  std::uint64_t total = 0;
  // The bytes read.
  std::uint64_t consumed = 0;
};

// What the compression hands on to the listing.
struct Packed {
  std::uint64_t size = 0;
  std::uint64_t input_size = 0;
  // A picture's lines in the header.
  std::vector<std::string> header_lines;
};

// What the decompression needs to draw a picture's preview.
struct Drawing {
  std::uint32_t width;
  std::uint32_t height;
  mivo::image::Layout layout;
};

// Opens a file to read it in blocks of the caller's: without a buffer of
// its own, each block is one read straight into the caller's, and the C
// library need not ask the system how large a buffer would suit it.
std::FILE* open_unbuffered(const std::string& name) {
  std::FILE* const file = std::fopen(name.c_str(), "rb");
  if (file != nullptr) {
    std::setvbuf(file, nullptr, _IONBF, 0);
  }
  return file;
}

// Runs `call` from the file `from` into `output`, opened under `to`; the
// common body of both codec phases. It prints nothing, and the caller
// commits or abandons the output.
Outcome run_codec(BufferCall call, const std::string& from, const char* open_failed,
                  const char* read_failed, OutputFile& output, const std::string& to) {
  std::FILE* const source = open_unbuffered(from);
  if (source == nullptr) {
    return {open_failed};
  }
  std::FILE* const sink = output.open(to, OutputFile::Mode::binary);
  if (sink == nullptr) {
    std::fclose(source);
    return {text::output_open_failed};
  }
  const PumpResult r = pump_file(call, source, sink);
  std::fclose(source);
  if (r.error == PumpError::read) {
    return {read_failed};
  }
  if (r.error == PumpError::write) {
    return {text::output_write_failed};
  }
  return {nullptr, r.total, r.consumed};
}

// Reads the whole file `name` into `bytes`; the console line of a failure
// (`open_failed`, or `read_failed`), or null.
const char* read_whole(const std::string& name, const char* open_failed, const char* read_failed,
                       std::vector<std::uint8_t>& bytes) {
  std::FILE* const source = open_unbuffered(name);
  if (source == nullptr) {
    return open_failed;
  }
  constexpr std::size_t kBlock = std::size_t(1) << 16;
  std::size_t n = 0;
  do {
    bytes.resize(bytes.size() + kBlock);
    n = std::fread(bytes.data() + bytes.size() - kBlock, 1, kBlock, source);
    bytes.resize(bytes.size() - kBlock + n);
  } while (n == kBlock);
  const bool failed = std::ferror(source) != 0;
  std::fclose(source);
  return failed ? read_failed : nullptr;
}

// Runs `call` over bytes in memory into `output`, opened under `to`.
Outcome run_codec_on(BufferCall call, const std::vector<std::uint8_t>& bytes, OutputFile& output,
                     const std::string& to) {
  std::FILE* const sink = output.open(to, OutputFile::Mode::binary);
  if (sink == nullptr) {
    return {text::output_open_failed};
  }
  const PumpResult r = pump_memory(call, bytes.data(), bytes.size(), sink);
  if (r.error != PumpError::none) {
    return {text::output_write_failed};
  }
  return {nullptr, r.total, r.consumed};
}

// Gives a complete output its final name and prints how the phase ended,
// its result being `done`.
bool finish(Outcome outcome, OutputFile& output, const std::string& done, Lines& lines) {
  if (outcome.failure == nullptr && !output.commit()) {
    outcome.failure = text::output_write_failed;
  }
  if (outcome.failure != nullptr) {
    output.abandon();
    lines.failed(outcome.failure);
    return false;
  }
  lines.done(done);
  return true;
}

// Writes the listing of `source`, a stream of `packed.size` bytes, to
// `listing`, and the header with the array `array` to `header` unless it is
// null; the console line of a failure, or null.
const char* write_listing(std::FILE* source, std::FILE* listing, std::FILE* header,
                          const std::string& array, const Packed& packed) {
  // Not zeroed first: fread fills what is used.
  constexpr std::size_t kBlock = 1 << 15;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  const auto put = [](std::FILE* sink, const char* data, std::size_t size) {
    return sink == nullptr || size == 0 || std::fwrite(data, 1, size, sink) == size;
  };
  // The listing's first line goes out with its first entries, which the
  // header takes from after that line.
  std::string text = listing_start(packed.size);
  std::size_t header_skips = text.size();
  // Room for the entries of a block, or of a small stream's every byte.
  text.reserve(text.size() + 6 * std::size_t(packed.size < kBlock ? packed.size : kBlock));
  bool wrote = true;
  if (header != nullptr) {
    const std::string start =
        header_start({array, packed.input_size, packed.header_lines}, packed.size);
    wrote = put(header, start.data(), start.size());
  }
  std::uint64_t index = 0;
  std::size_t n = 0;
  do {
    // A read that came short has seen the end; another would find it again.
    n = wrote && std::feof(source) == 0 ? std::fread(block.get(), 1, kBlock, source) : 0;
    append_entries(text, block.get(), n, index);
    index += n;
    wrote = wrote && put(listing, text.data(), text.size()) &&
            put(header, text.data() + header_skips, text.size() - header_skips);
    text.clear();
    header_skips = 0;
  } while (n > 0);
  if (header != nullptr) {
    const std::string end = header_end(index);
    wrote = wrote && put(header, end.data(), end.size());
  }
  if (std::ferror(source) != 0) {
    return text::packed_read_failed;
  }
  return wrote ? nullptr : text::output_write_failed;
}

const char* image_failure(mivo::image::Error error) {
  switch (error) {
    case mivo::image::Error::not_an_image:
      return text::not_an_image;
    case mivo::image::Error::too_large:
      return text::image_too_large;
    default:
      return text::image_damaged;
  }
}

// The conversion phase: NAME read whole and converted into `converted`.
bool convert(const Names& names, const Picture& picture, mivo::image::Converted& converted,
             Lines& lines) {
  lines.begin(text::converting);
  std::vector<std::uint8_t> file;
  const char* const failure =
      read_whole(names.input, text::input_open_failed, text::input_read_failed, file);
  if (failure != nullptr) {
    lines.failed(failure);
    return false;
  }
  converted = mivo::image::convert(file.data(), file.size(), picture.options);
  if (converted.error != mivo::image::Error::none) {
    lines.failed(image_failure(converted.error));
    return false;
  }
  const std::string what = std::to_string(converted.width) + "x" +
                           std::to_string(converted.height) + " " +
                           mivo::image::layout_name(picture.options.layout);
  std::string done = text::done_picture;
  done.replace(done.find("%s"), 2, what);
  lines.done(fill_size(done.c_str(), converted.bytes.size()));
  return true;
}

// The compression of NAME, or of `converted` in its place unless it is
// null.
bool compress(const Names& names, BufferCall encoder, bool header,
              const std::vector<std::uint8_t>* converted, bool preview, Packed& packed,
              Lines& lines) {
  lines.begin(text::compressing);
  OutputFile output;
  Outcome run = converted != nullptr ? run_codec_on(encoder, *converted, output, names.packed)
                                     : run_codec(encoder, names.input, text::input_open_failed,
                                                 text::input_read_failed, output, names.packed);
  // The files made from an older stream go before the new one takes its
  // name, so that however the run ends, none stands beside a stream it was
  // not made from.
  if (run.failure == nullptr &&
      !(remove_stale(names.listing) && remove_stale(names.unpacked) &&
        (!header || remove_stale(names.header)) && (!preview || remove_stale(names.preview)))) {
    run.failure = text::output_open_failed;
  }
  packed.size = run.total;
  packed.input_size = run.consumed;
  return finish(run, output, fill_size(text::done_size, run.total), lines);
}

bool list(const Names& names, const Packed& packed, const std::string& array, Lines& lines) {
  lines.begin(text::listing);
  std::FILE* const source = open_unbuffered(names.packed);
  if (source == nullptr) {
    lines.failed(text::packed_open_failed);
    return false;
  }
  // Text mode: line ends are the platform's own.
  OutputFile listing;
  OutputFile header;
  std::FILE* const sink = listing.open(names.listing, OutputFile::Mode::text);
  std::FILE* const header_sink =
      array.empty() ? nullptr : header.open(names.header, OutputFile::Mode::text);
  if (sink == nullptr || (!array.empty() && header_sink == nullptr)) {
    std::fclose(source);
    lines.failed(text::output_open_failed);
    return false;
  }
  const char* failure = write_listing(source, sink, header_sink, array, packed);
  std::fclose(source);
  // Both files or neither: a listing whose header failed goes again.
  if (failure == nullptr && header_sink != nullptr && !header.commit()) {
    failure = text::output_write_failed;
  }
  if (!finish({failure}, listing, text::done, lines)) {
    remove_stale(names.header);
    return false;
  }
  return true;
}

// NAME.preview.png drawn from NAME.dec as it stands; the console line of a
// failure, or null.
const char* write_preview(const Names& names, const Drawing& drawing) {
  std::vector<std::uint8_t> unpacked;
  std::vector<std::uint8_t> png;
  if (read_whole(names.unpacked, text::output_write_failed, text::output_write_failed, unpacked) !=
          nullptr ||
      mivo::image::preview_png(unpacked.data(), unpacked.size(), drawing.width, drawing.height,
                               drawing.layout, png) != mivo::image::Error::none) {
    return text::output_write_failed;
  }
  OutputFile output;
  std::FILE* const sink = output.open(names.preview, OutputFile::Mode::binary);
  if (sink == nullptr) {
    return text::output_open_failed;
  }
  if (std::fwrite(png.data(), 1, png.size(), sink) != png.size() || !output.commit()) {
    output.abandon();
    return text::output_write_failed;
  }
  return nullptr;
}

// The decompression, and then the preview of `drawing` unless it is null.
bool decompress(const Names& names, const Drawing* drawing, Lines& lines) {
  lines.begin(text::decompressing);
  OutputFile unpacked;
  Outcome run = run_codec(mivo_decode_buffer, names.packed, text::packed_open_failed,
                          text::packed_read_failed, unpacked, names.unpacked);
  const std::string done = fill_size(text::done_size, run.total);
  if (drawing == nullptr || run.failure != nullptr) {
    return finish(run, unpacked, done, lines);
  }
  run.failure = unpacked.commit() ? write_preview(names, *drawing) : text::output_write_failed;
  if (run.failure != nullptr) {
    lines.failed(run.failure);
    return false;
  }
  lines.done(done);
  return true;
}

}  // namespace

bool pack(const Names& names, BufferCall encoder, const std::string& array, const Picture* picture,
          Lines& lines) {
  Packed packed;
  if (picture == nullptr) {
    return compress(names, encoder, !array.empty(), nullptr, false, packed, lines) &&
           list(names, packed, array, lines) && decompress(names, nullptr, lines);
  }
  mivo::image::Converted converted;
  if (!convert(names, *picture, converted, lines)) {
    return false;
  }
  if (!array.empty()) {
    packed.header_lines =
        mivo::image::header_lines(array, converted.width, converted.height, picture->options);
  }
  const Drawing drawing{converted.width, converted.height, picture->options.layout};
  return compress(names, encoder, !array.empty(), &converted.bytes, picture->preview, packed,
                  lines) &&
         list(names, packed, array, lines) &&
         decompress(names, picture->preview ? &drawing : nullptr, lines);
}
