#include "phases.h"

#include <cstdio>
#include <vector>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "pump.h"
#include "report.h"

namespace {

// Flushes and closes a file that was written; false if any of it failed,
// so that a full disk is reported before the phase claims success.
bool close_written(std::FILE* file) {
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  return std::fclose(file) == 0 && flushed;
}

// Ends a phase whose output file is incomplete.
bool fail(const std::string& partial, const char* message) {
  std::remove(partial.c_str());
  say(message);
  return false;
}

// Runs a codec over `from` into `to`, the common body of both codec phases.
bool codec_phase(CodecStep step, CodecState& state, const std::string& from, const std::string& to,
                 const char* open_failed, const char* read_failed, std::uint64_t& total) {
  std::FILE* source = std::fopen(from.c_str(), "rb");
  if (source == nullptr) {
    say(open_failed);
    return false;
  }
  std::FILE* sink = std::fopen(to.c_str(), "wb");
  if (sink == nullptr) {
    std::fclose(source);
    say(text::output_open_failed);
    return false;
  }
  state = CodecState{};
  const PumpResult r = pump_file(step, state, source, sink);
  std::fclose(source);
  const bool closed = close_written(sink);
  if (r.error == PumpError::read) {
    return fail(to, read_failed);
  }
  if (r.error == PumpError::write || !closed) {
    return fail(to, text::output_write_failed);
  }
  total = r.total;
  say(fill_size(text::done_size, total));
  return true;
}

}  // namespace

bool compress_phase(const Names& names, CodecState& state, std::uint64_t& packed_total) {
  say(text::compressing);
  return codec_phase(encode_step, state, names.input, names.packed, text::input_open_failed,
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
  std::FILE* sink = std::fopen(names.listing.c_str(), "w");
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
  const bool closed = close_written(sink);
  if (read_failed) {
    return fail(names.listing, text::packed_read_failed);
  }
  if (!wrote || !closed) {
    return fail(names.listing, text::output_write_failed);
  }
  say(text::done);
  return true;
}

int run_tool(int argc, char** argv) {
  if (argc <= 1) {
    say(text::usage);
    return 1;
  }
  const Names names(argv[1]);
  // One record serves both codec phases; each zeroes it for its stream.
  CodecState state{};
  std::uint64_t packed_total = 0;
  const bool ok = compress_phase(names, state, packed_total) &&
                  listing_phase(names, packed_total) && decompress_phase(names, state);
  return ok ? 0 : 1;
}
