// SPDX-License-Identifier: MIT
#include "phases.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "console.h"
#include "decoder.h"
#include "encoder.h"
#include "lookahead.h"
#include "output_file.h"
#include "pump.h"
#include "report.h"
#include "stream_tee.h"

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

// Opens `from` for reading and `output` under `to`.
CodecFiles open_codec(const std::string& from, const std::string& to, const char* open_failed,
                      OutputFile& output) {
  CodecFiles files;
  files.source = open_unbuffered(from);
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
// both codec phases. It prints nothing and creates no file. Each block of
// its output is also put to `tee`, when one is given. The caller commits or
// abandons the output.
CodecRun run_codec(CodecStep step, CodecState& state, const CodecFiles& files,
                   const char* read_failed, StreamTee* tee = nullptr) {
  if (files.failure != nullptr) {
    return {files.failure};
  }
  state = CodecState{};
  const PumpResult r = pump_file(step, state, files.source, files.sink, tee);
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
  // A read that came short has seen the end; another would find it again.
  while (wrote && std::feof(source) == 0 && (n = std::fread(block.get(), 1, kBlock, source)) > 0) {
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

// The size of `source` when it is a regular file, or -1. Asked of the open
// file, whose position it leaves alone.
std::int64_t regular_size(std::FILE* source) {
#ifdef _WIN32
  struct _stat64 info = {};
  return _fstat64(_fileno(source), &info) == 0 && (info.st_mode & _S_IFREG) != 0 ? info.st_size
                                                                                 : -1;
#else
  struct stat info = {};
  return fstat(fileno(source), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
#endif
}

bool worth_a_thread(std::FILE* source) { return regular_size(source) >= kWorthAThread; }

// What the input of a name's turn holds against the bytes prepared for it.
enum class Match { same, other, unreadable };

// Compares `source`, from its start, with `bytes`; a source that is not the
// same is back at its start, unless it failed to be read.
Match compare(std::FILE* source, const ByteBuffer& bytes) {
  const std::size_t size = bytes.size();
  if (regular_size(source) != std::int64_t(size)) {
    return Match::other;
  }
  // One byte more than the size, to see the end.
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size + 1]);
  const std::size_t n = std::fread(block.get(), 1, size + 1, source);
  if (std::ferror(source) != 0) {
    return Match::unreadable;
  }
  if (std::feof(source) != 0 && bytes.same_as(block.get(), n)) {
    return Match::same;
  }
  std::rewind(source);
  return Match::other;
}

// Writes bytes that were made ahead as a codec run would have written them;
// closes the source unread.
CodecRun write_prepared(const CodecFiles& files, const ByteBuffer& bytes) {
  if (files.failure != nullptr) {
    return {files.failure};
  }
  std::fclose(files.source);
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), files.sink) == bytes.size();
  return {wrote ? nullptr : text::output_write_failed, bytes.size()};
}

// The decompression of a large input, run on a thread of its own beside the
// compression: it decodes the stream block by block as the compression
// writes it to NAME.enc, so that the decoding is done, or nearly, when the
// stream is. It prints nothing, and its output keeps its temporary name and
// leaves an older NAME.dec alone until the decompression's turn comes after
// the listing; then it is reported and committed, or abandoned when an
// earlier phase failed, exactly as if it had run then.
struct DecodingBeside {
  OutputFile unpacked;
  StreamTee tee;
  CodecState state{};
  PumpResult decoded{0, PumpError::none};
  std::thread thread;

  DecodingBeside() = default;
  DecodingBeside(const DecodingBeside&) = delete;
  DecodingBeside& operator=(const DecodingBeside&) = delete;
  ~DecodingBeside() { join(); }

  void join() {
    if (thread.joinable()) {
      tee.close(false);
      thread.join();
    }
  }
};

// Opens the decompression's output and starts its thread; null when either
// fails, and then the decompression runs after the listing as usual, which
// reports a file it cannot create in its turn. The output is opened here,
// on the thread that the interruption handler may interrupt, before the
// new thread starts.
std::unique_ptr<DecodingBeside> start_decoding_beside(const Names& names) {
  auto beside = std::make_unique<DecodingBeside>();
  std::FILE* const sink =
      beside->unpacked.open(names.unpacked, OutputFile::Mode::binary, OutputFile::Older::kept);
  if (sink == nullptr) {
    return nullptr;
  }
  DecodingBeside* const b = beside.get();
  try {
    const InterruptionsHeldBack held;
    b->thread = std::thread([b, sink] {
      b->decoded = decode_from_tee(b->tee, b->state, sink);
      // Stopped early by a failed write: the compression must not wait.
      b->tee.stop_reading();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return beside;
}

// The decompression's turn, for one that ran beside the compression.
bool finish_decoding_beside(DecodingBeside& beside) {
  say(text::decompressing);
  beside.join();
  const char* failure = nullptr;
  if (!beside.unpacked.remove_older()) {
    failure = text::output_open_failed;
  } else if (beside.decoded.error == PumpError::read) {
    failure = text::packed_read_failed;
  } else if (beside.decoded.error == PumpError::write) {
    failure = text::output_write_failed;
  }
  return finish_codec(CodecRun{failure, beside.decoded.total}, beside.unpacked);
}

// The listing phase, writing `prepared` as the listing when it is given.
bool list(const Names& names, std::uint64_t packed_total, const std::string* prepared) {
  say(text::listing);
  // Opened even when the listing was prepared: a stream that cannot be
  // opened again fails the phase either way.
  std::FILE* source = open_unbuffered(names.packed);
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
  const char* failure = nullptr;
  if (prepared == nullptr) {
    failure = write_listing(source, sink, packed_total);
  } else if (std::fwrite(prepared->data(), 1, prepared->size(), sink) != prepared->size()) {
    failure = text::output_write_failed;
  }
  std::fclose(source);
  if (failure == nullptr && !listing.commit()) {
    failure = text::output_write_failed;
  }
  if (failure != nullptr) {
    listing.abandon();
    say(failure);
    return false;
  }
  say(text::done);
  return true;
}

// The three phases for an input that holds the bytes `prepared` was packed
// from, once the compression has opened its files: each phase opens and
// commits its files as when it runs the codec, and writes what was
// prepared. The stream it lists and decodes is the one it has just given
// the name NAME.enc, so only the opening of NAME.enc is left to fail there.
bool pack_prepared(const Names& names, const Prepared& prepared, const CodecFiles& input,
                   OutputFile& packed) {
  const CodecRun run = write_prepared(input, prepared.stream);
  if (!finish_codec(run, packed) || !list(names, run.total, &prepared.listing)) {
    return false;
  }
  say(text::decompressing);
  OutputFile unpacked;
  const CodecFiles files =
      open_codec(names.packed, names.unpacked, text::packed_open_failed, unpacked);
  return finish_codec(write_prepared(files, prepared.unpacked), unpacked);
}

}  // namespace

bool listing_phase(const Names& names, std::uint64_t packed_total) {
  return list(names, packed_total, nullptr);
}

bool decompress_phase(const Names& names, CodecState& state) {
  say(text::decompressing);
  OutputFile unpacked;
  const CodecFiles files =
      open_codec(names.packed, names.unpacked, text::packed_open_failed, unpacked);
  return finish_codec(run_codec(decode_step, state, files, text::packed_read_failed), unpacked);
}

bool pack(const Names& names, CodecStep encoder, const Prepared* prepared) {
  // One record serves the codec phases that run one after the other; each
  // zeroes it for its stream.
  CodecState state{};
  say(text::compressing);
  OutputFile packed;
  const CodecFiles files = open_codec(names.input, names.packed, text::input_open_failed, packed);
  if (prepared != nullptr && files.failure == nullptr) {
    const Match match = compare(files.source, prepared->input);
    if (match == Match::same) {
      return pack_prepared(names, *prepared, files, packed);
    }
    if (match == Match::unreadable) {
      std::fclose(files.source);
      return finish_codec(CodecRun{text::input_read_failed}, packed);
    }
  }
  std::unique_ptr<DecodingBeside> beside;
  if (files.failure == nullptr && worth_a_thread(files.source)) {
    beside = start_decoding_beside(names);
  }
  const CodecRun run =
      run_codec(encoder, state, files, text::input_read_failed, beside ? &beside->tee : nullptr);
  if (beside) {
    beside->tee.close(run.failure == nullptr);
  }
  if (!finish_codec(run, packed) || !listing_phase(names, run.total)) {
    return false;
  }
  return beside ? finish_decoding_beside(*beside) : decompress_phase(names, state);
}
