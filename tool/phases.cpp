#include "phases.h"

#include <cstdio>
#include <vector>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "output_file.h"
#include "pump.h"
#include "report.h"

namespace {

// Runs a codec over `from` into `to`, the common body of both codec phases.
bool codec_phase(CodecStep step, CodecState& state, const std::string& from, const std::string& to,
                 const char* open_failed, const char* read_failed, std::uint64_t& total) {
  std::FILE* source = std::fopen(from.c_str(), "rb");
  if (source == nullptr) {
    say(open_failed);
    return false;
  }
  OutputFile output;
  std::FILE* sink = output.open(to, OutputFile::Mode::binary);
  if (sink == nullptr) {
    std::fclose(source);
    say(text::output_open_failed);
    return false;
  }
  state = CodecState{};
  const PumpResult r = pump_file(step, state, source, sink);
  std::fclose(source);
  if (r.error == PumpError::read) {
    output.abandon();
    say(read_failed);
    return false;
  }
  if (r.error == PumpError::write || !output.commit()) {
    output.abandon();
    say(text::output_write_failed);
    return false;
  }
  total = r.total;
  say(fill_size(text::done_size, total));
  return true;
}

}  // namespace

bool compress_phase(const Names& names, CodecStep encoder, CodecState& state,
                    std::uint64_t& packed_total) {
  say(text::compressing);
  return codec_phase(encoder, state, names.input, names.packed, text::input_open_failed,
                     text::input_read_failed, packed_total);
}

bool decompress_phase(const Names& names, CodecState& state) {
  say(text::decompressing);
  std::uint64_t total = 0;
  return codec_phase(decode_step, state, names.packed, names.unpacked, text::packed_open_failed,
                     text::packed_read_failed, total);
}

bool listing_phase(const Names& names, std::uint64_t packed_total) {
  say(text::listing);
  std::FILE* source = std::fopen(names.packed.c_str(), "rb");
  if (source == nullptr) {
    say(text::packed_open_failed);
    return false;
  }
  // Text mode: line ends are the platform's own.
  OutputFile output;
  std::FILE* sink = output.open(names.listing, OutputFile::Mode::text);
  if (sink == nullptr) {
    std::fclose(source);
    say(text::output_open_failed);
    return false;
  }
  std::vector<std::uint8_t> block(1 << 15);
  std::string entries = listing_header(packed_total);
  entries.reserve(6 * block.size());
  std::uint64_t index = 0;
  bool wrote = true;
  std::size_t n = 0;
  while (wrote && (n = std::fread(block.data(), 1, block.size(), source)) > 0) {
    append_entries(entries, block.data(), n, index);
    index += n;
    wrote = std::fwrite(entries.data(), 1, entries.size(), sink) == entries.size();
    entries.clear();
  }
  wrote = wrote && std::fwrite(entries.data(), 1, entries.size(), sink) == entries.size();
  const bool read_failed = std::ferror(source) != 0;
  std::fclose(source);
  if (read_failed) {
    output.abandon();
    say(text::packed_read_failed);
    return false;
  }
  if (!wrote || !output.commit()) {
    output.abandon();
    say(text::output_write_failed);
    return false;
  }
  say(text::done);
  return true;
}

bool pack(const Names& names, CodecStep encoder) {
  // One record serves both codec phases; each zeroes it for its stream.
  CodecState state{};
  std::uint64_t packed_total = 0;
  return compress_phase(names, encoder, state, packed_total) &&
         listing_phase(names, packed_total) && decompress_phase(names, state);
}
