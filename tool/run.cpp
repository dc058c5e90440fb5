// SPDX-License-Identifier: MIT
#include "run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "encoder.h"
#include "frame_phases.h"
#include "header.h"
#include "listing.h"
#include "output_file.h"
#include "phases.h"
#include "platform.h"

namespace {

constexpr char kTryHelp[] = "Try 'mivo --help' for more.\n";
constexpr char kVersion[] = "mivo " MIVO_VERSION "\n";

// A name that may not be opened: the system could not hand it over as it
// was typed.
Failure mangled(const Argument& name, const char* line) {
  return {line, name.text, "the system cannot hand this name over unchanged"};
}

// What a name packed earlier in this run made: its stream, and the name.
struct Taken {
  platform::FileId stream;
  std::string name;
};

// The earlier name of this run whose stream stands under `packed` and
// that names another file than `input`, or null: packing `input` into it
// would write over that name's outputs. The same file named again packs
// again into the same files, as before. The inputs are looked at only
// when the streams agree: on Windows, finding a file's identity opens it,
// which would take the one connection of a pipe.
const Taken* taken_by(const std::vector<Taken>& taken, const std::string& input,
                      const std::string& packed) {
  const platform::FileId stream = platform::id_of(packed);
  for (const Taken& t : taken) {
    if (t.stream == stream && platform::id_of(t.name) != platform::id_of(input)) {
      return &t;
    }
  }
  return nullptr;
}

// What the tool wrote that `stream` starts as, a listing or a header, or
// null when it starts as neither (or cannot be read: decoding then says
// why). Decoding one of them would take its text for a stream. Only a
// plain file is looked into: the bytes read from a pipe would be gone.
const char* written_as(const std::string& stream) {
  if (!platform::is_plain_file(stream)) {
    return nullptr;
  }
  std::string reason;
  std::FILE* const file = platform::open_to_read(stream, reason);
  if (file == nullptr) {
    return nullptr;
  }
  // Room for the first lines of either, whatever the array's name.
  char start[1024];
  const std::size_t n = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  const std::string text(start, n);
  return starts_as_listing(text) ? "a listing" : starts_as_header(text) ? "a header" : nullptr;
}

// Packs or decodes every name; whether all of them were.
bool run_names(const CommandLine& line) {
  const bool several = line.names.size() > 1;
  Lines lines(line.quiet);
  PackOptions options;
  options.encoder = line.best ? mivo_encode_buffer_best : mivo_encode_buffer;
  options.header = line.header;
  options.image = line.image;
  options.picture = line.picture;
  options.preview = line.preview;
  options.best = line.best;
  options.piece = line.piece;
  options.band_rows = line.band;
  options.font = line.font;
  options.font_size = line.font_size;
  options.chars = line.chars;
  options.text_file = line.text_given ? line.text_file : "";
  options.font_raw = line.font_raw;
  const OutputFile::Older older =
      line.force ? OutputFile::Older::overwrite : OutputFile::Older::keep;
  if (line.frames && !line.decode) {
    std::vector<std::string> inputs;
    for (const Argument& name : line.names) {
      if (!name.intact) {
        lines.begin(text::converting);
        lines.failed(mangled(name, text::input_open_failed));
        return false;
      }
      inputs.push_back(name.text);
    }
    options.header_options.array =
        line.array_name.empty() ? array_name_for(inputs[0]) : line.array_name;
    FrameOptions frames;
    frames.delay = line.delay;
    frames.piece = line.piece != 0 ? line.piece : frames.piece;
    // The run takes its turn in the folder as every run that packs does.
    const platform::FolderLock lock(output_folder(inputs[0], line.output_dir));
    return pack_frames(inputs, Names(inputs[0], line.output_dir), options, frames, lines);
  }
  bool all_done = true;
  std::vector<Taken> taken;
  for (const Argument& name : line.names) {
    if (several) {
      lines.name(name.text);
    }
    const char* const start = line.decode               ? text::decompressing
                              : line.image || line.font ? text::converting
                                                        : text::compressing;
    bool done = false;
    if (!name.intact) {
      lines.begin(start);
      lines.failed(mangled(name, line.decode ? text::packed_open_failed : text::input_open_failed));
    } else if (const char* const written =
                   line.decode && !line.force ? written_as(name.text) : nullptr) {
      lines.begin(start);
      lines.failed({text::packed_open_failed, name.text,
                    std::string(written) +
                        " that mivo wrote, not a stream (decode the .enc it was made from, or "
                        "give -f to decode it as one)"});
    } else if (line.decode) {
      done = unpack(name.text, decoded_name(name.text, line.output_dir), older, lines);
    } else {
      const Names names(name.text, line.output_dir);
      // Runs that write into one folder take turns, so that two runs on one
      // name never interleave their files.
      const platform::FolderLock lock(output_folder(name.text, line.output_dir));
      const Taken* const earlier = taken_by(taken, name.text, names.packed);
      if (earlier != nullptr) {
        lines.begin(start);
        lines.failed({text::output_open_failed, names.packed,
                      "already made from " + earlier->name + " in this run"});
      } else {
        options.header_options.array =
            line.array_name.empty() ? array_name_for(name.text) : line.array_name;
        done = pack(names, options, lines);
        const platform::FileId stream = platform::id_of(names.packed);
        if (stream.known) {
          taken.push_back({stream, name.text});
        }
      }
    }
    all_done = done && all_done;
  }
  return all_done;
}

}  // namespace

int run_tool(const std::vector<Argument>& arguments) {
  platform::guard_standard_streams();
  const CommandLine line = read_command_line(arguments);
  int status = 0;
  if (!line.error.empty()) {
    say_verbatim(line.error);
    say(std::string(kSynopsis) + kTryHelp);
    status = 1;
  } else if (line.help) {
    say(std::string(kSynopsis) + help_text());
  } else if (line.version) {
    say(kVersion);
  } else if (line.names.empty()) {
    say(text::usage);
    status = 1;
  } else if (!line.output_dir.empty() && !platform::is_folder(line.output_dir)) {
    tell("mivo: " + line.output_dir + ": no such folder\n");
    status = 1;
  } else {
    remove_outputs_on_interruption();
    status = run_names(line) ? 0 : 1;
  }
  // Lines that did not reach the console are a failure like any other, as
  // for every GNU tool; the files are made all the same.
  std::string reason;
  if (output_lost(reason)) {
    tell("mivo: standard output: " + reason + "\n");
    status = 1;
  }
  return status;
}
