// SPDX-License-Identifier: MIT
#include "run.h"

#include "console.h"
#include "encoder.h"
#include "header.h"
#include "output_file.h"
#include "phases.h"

namespace {

constexpr char kTryHelp[] = "Try 'mivo --help' for more.\n";
constexpr char kVersion[] = "mivo " MIVO_VERSION "\n";

}  // namespace

int run_tool(const std::vector<Argument>& arguments) {
  const CommandLine line = read_command_line(arguments);
  if (!line.error.empty()) {
    say_verbatim(line.error);
    say(std::string(kSynopsis) + kTryHelp);
    return 1;
  }
  if (line.help) {
    say(std::string(kSynopsis) + help_text());
    return 0;
  }
  if (line.version) {
    say(kVersion);
    return 0;
  }
  if (line.names.empty()) {
    say(text::usage);
    return 1;
  }
  remove_outputs_on_interruption();
  const BufferCall encoder = line.best ? mivo_encode_buffer_best : mivo_encode_buffer;
  const Picture picture{line.picture, line.preview};
  const bool several = line.names.size() > 1;
  Lines lines(line.quiet);
  bool all_packed = true;
  for (const Argument& name : line.names) {
    if (several) {
      lines.name(name.text);
    }
    if (!name.intact) {
      lines.begin(text::compressing);
      lines.failed(text::input_open_failed);
      all_packed = false;
    } else {
      std::string array;
      if (line.header) {
        array = line.array_name.empty() ? array_name_for(name.text) : line.array_name;
      }
      all_packed = pack(Names(name.text), encoder, array, line.image ? &picture : nullptr, lines) &&
                   all_packed;
    }
  }
  return all_packed ? 0 : 1;
}
