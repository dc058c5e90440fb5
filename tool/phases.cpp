// SPDX-License-Identifier: MIT
#include "phases.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "header.h"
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
  std::string text = listing_header(packed.size);
  std::size_t header_skips = text.size();
  // Room for the entries of a block, or of a small stream's every byte.
  text.reserve(text.size() + 6 * std::size_t(packed.size < kBlock ? packed.size : kBlock));
  bool wrote = true;
  if (header != nullptr) {
    const std::string start = header_start(array, packed.size, packed.input_size);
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

bool compress(const Names& names, BufferCall encoder, bool header, Packed& packed, Lines& lines) {
  lines.begin(text::compressing);
  OutputFile output;
  Outcome run = run_codec(encoder, names.input, text::input_open_failed, text::input_read_failed,
                          output, names.packed);
  // The files made from an older stream go before the new one takes its
  // name, so that however the run ends, none stands beside a stream it was
  // not made from.
  if (run.failure == nullptr && !(remove_stale(names.listing) && remove_stale(names.unpacked) &&
                                  (!header || remove_stale(names.header)))) {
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

bool decompress(const Names& names, Lines& lines) {
  lines.begin(text::decompressing);
  OutputFile unpacked;
  const Outcome run = run_codec(mivo_decode_buffer, names.packed, text::packed_open_failed,
                                text::packed_read_failed, unpacked, names.unpacked);
  return finish(run, unpacked, fill_size(text::done_size, run.total), lines);
}

}  // namespace

bool pack(const Names& names, BufferCall encoder, const std::string& array, Lines& lines) {
  Packed packed;
  return compress(names, encoder, !array.empty(), packed, lines) &&
         list(names, packed, array, lines) && decompress(names, lines);
}
