// SPDX-License-Identifier: MIT
#include "run.h"

#include "console.h"
#include "encoder.h"
#include "frame_phases.h"
#include "header.h"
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
  const OutputFile::Older older = line.force ? OutputFile::Older::replace : OutputFile::Older::keep;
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
    return pack_frames(inputs, Names(inputs[0], line.output_dir), options, frames, lines);
  }
  bool all_done = true;
  for (const Argument& name : line.names) {
    if (several) {
      lines.name(name.text);
    }
    const char* const start = line.decode  ? text::decompressing
                              : line.image ? text::converting
                                           : text::compressing;
    bool done = false;
    if (!name.intact) {
      lines.begin(start);
      lines.failed(mangled(name, line.decode ? text::packed_open_failed : text::input_open_failed));
    } else if (line.decode) {
      done = unpack(name.text, decoded_name(name.text, line.output_dir), older, lines);
    } else {
      options.header_options.array =
          line.array_name.empty() ? array_name_for(name.text) : line.array_name;
      done = pack(Names(name.text, line.output_dir), options, lines);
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
