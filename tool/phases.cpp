#include "phases.h"

#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "output_file.h"
#include "pump.h"
#include "report.h"

namespace {

// How a codec run over a file ended: the console line of its failure, or
// null once its output is complete (and not yet committed).
struct CodecRun {
  const char* failure = nullptr;
  std::uint64_t total = 0;
};

// A codec run's two files, opened before it starts.
struct CodecFiles {
  std::FILE* source = nullptr;
  std::FILE* sink = nullptr;
  // The console line of a failure to open them, or null.
  const char* failure = nullptr;
};

// Opens `from` for reading and `output` under `to`.
CodecFiles open_codec(const std::string& from, const std::string& to, const char* open_failed,
                      OutputFile& output) {
  CodecFiles files;
  files.source = std::fopen(from.c_str(), "rb");
  if (files.source == nullptr) {
    files.failure = open_failed;
    return files;
  }
  files.sink = output.open(to, OutputFile::Mode::binary);
  if (files.sink == nullptr) {
    std::fclose(files.source);
    files.source = nullptr;
    files.failure = text::output_open_failed;
  }
  return files;
}

// Runs a codec over opened files and closes the source; the common body of
// both codec phases. It prints nothing and creates no file, so that it can
// run beside another phase: the interruption handler then never races a
// file coming into being on another thread. The caller commits or abandons
// the output.
CodecRun run_codec(CodecStep step, CodecState& state, const CodecFiles& files,
                   const char* read_failed) {
  if (files.failure != nullptr) {
    return {files.failure};
  }
  state = CodecState{};
  const PumpResult r = pump_file(step, state, files.source, files.sink);
  std::fclose(files.source);
  if (r.error == PumpError::read) {
    return {read_failed};
  }
  if (r.error == PumpError::write) {
    return {text::output_write_failed};
  }
  return {nullptr, r.total};
}

// Gives the output of a codec run its final name and prints how the phase
// ended.
bool finish_codec(const CodecRun& run, OutputFile& output) {
  const char* failure = run.failure;
  if (failure == nullptr && !output.commit()) {
    failure = text::output_write_failed;
  }
  if (failure != nullptr) {
    output.abandon();
    say(failure);
    return false;
  }
  say(fill_size(text::done_size, run.total));
  return true;
}

// Writes the listing of `source` to `sink`; the console line of a failure,
// or null.
const char* write_listing(std::FILE* source, std::FILE* sink, std::uint64_t packed_total) {
  // Not zeroed first: fread fills what is used.
  constexpr std::size_t kBlock = 1 << 15;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  std::string entries = listing_header(packed_total);
  entries.reserve(6 * kBlock);
  std::uint64_t index = 0;
  bool wrote = true;
  std::size_t n = 0;
  while (wrote && (n = std::fread(block.get(), 1, kBlock, source)) > 0) {
    append_entries(entries, block.get(), n, index);
    index += n;
    wrote = std::fwrite(entries.data(), 1, entries.size(), sink) == entries.size();
    entries.clear();
  }
  wrote = wrote && std::fwrite(entries.data(), 1, entries.size(), sink) == entries.size();
  if (std::ferror(source) != 0) {
    return text::packed_read_failed;
  }
  return wrote ? nullptr : text::output_write_failed;
}

}  // namespace

bool compress_phase(const Names& names, CodecStep encoder, CodecState& state,
                    std::uint64_t& packed_total) {
  say(text::compressing);
  OutputFile output;
  const CodecFiles files = open_codec(names.input, names.packed, text::input_open_failed, output);
  const CodecRun run = run_codec(encoder, state, files, text::input_read_failed);
  packed_total = run.total;
  return finish_codec(run, output);
}

bool listing_and_decompress_phases(const Names& names, std::uint64_t packed_total,
                                   CodecState& state) {
  say(text::listing);
  std::FILE* source = std::fopen(names.packed.c_str(), "rb");
  if (source == nullptr) {
    say(text::packed_open_failed);
    return false;
  }
  // Text mode: line ends are the platform's own.
  OutputFile listing;
  std::FILE* sink = listing.open(names.listing, OutputFile::Mode::text);
  if (sink == nullptr) {
    std::fclose(source);
    say(text::output_open_failed);
    return false;
  }
  // The decompression only reads NAME.enc, as the listing does, so it runs
  // beside the listing. It prints nothing and its output keeps its
  // temporary name until the listing is complete; then it is reported and
  // committed, or abandoned with the listing, exactly as if it had run
  // after it. Its files are opened here, before the thread starts.
  OutputFile unpacked;
  const CodecFiles files =
      open_codec(names.packed, names.unpacked, text::packed_open_failed, unpacked);
  CodecRun decoded;
  const auto decompress = [&] {
    decoded = run_codec(decode_step, state, files, text::packed_read_failed);
  };
  // A thread costs more than it saves on a small stream, which the two
  // phases take a fraction of a millisecond to read.
  constexpr std::uint64_t kWorthAThread = 256 << 10;
  std::thread beside;
  if (packed_total >= kWorthAThread) {
    try {
      beside = std::thread(decompress);
    } catch (const std::system_error&) {
      // No thread to be had: the decompression runs after the listing.
    }
  }
  const char* failure = write_listing(source, sink, packed_total);
  std::fclose(source);
  if (failure == nullptr && !listing.commit()) {
    failure = text::output_write_failed;
  }
  if (beside.joinable()) {
    beside.join();
  } else if (failure == nullptr) {
    decompress();
  } else if (files.source != nullptr) {
    std::fclose(files.source);
  }
  if (failure != nullptr) {
    listing.abandon();
    unpacked.abandon();
    say(failure);
    return false;
  }
  say(text::done);
  say(text::decompressing);
  return finish_codec(decoded, unpacked);
}

bool pack(const Names& names, CodecStep encoder) {
  // One record serves both codec phases; each zeroes it for its stream.
  CodecState state{};
  std::uint64_t packed_total = 0;
  return compress_phase(names, encoder, state, packed_total) &&
         listing_and_decompress_phases(names, packed_total, state);
}
