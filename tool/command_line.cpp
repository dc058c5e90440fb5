// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "console.h"
#include "encoder.h"
#include "output_file.h"
#include "phases.h"

namespace {

// ASCII, so that it reads the same in every console encoding.
constexpr char kHelp[] =
    "Usage: mivo [--best] [--] NAME...\n"
    "Compresses each NAME into NAME.enc, lists NAME.enc as array constants in\n"
    "NAME.txt and decompresses NAME.enc into NAME.dec, to compare with NAME.\n"
    "\n"
    "  --best     write the smallest stream the format allows\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "  --         every later argument is a NAME, even one that starts with '-'\n"
    "\n"
    "Options count only before the first NAME; any other argument is a NAME.\n"
    "With more than one NAME, the lines of each file follow a line\n"
    "\"==> NAME <==\". A file that fails does not stop the others.\n"
    "Exit status: 0 when every file was packed, 1 otherwise.\n";

constexpr char kVersion[] = "mivo " MIVO_VERSION "\n";

}  // namespace

CommandLine read_command_line(const std::vector<Argument>& arguments) {
  CommandLine line;
  auto at = arguments.begin();
  for (; at != arguments.end(); ++at) {
    if (at->text == "--") {
      ++at;
      break;
    }
    if (at->text == "--help") {
      line.help = true;
    } else if (at->text == "--version") {
      line.version = true;
    } else if (at->text == "--best") {
      line.best = true;
    } else {
      break;
    }
  }
  line.names.assign(at, arguments.end());
  return line;
}

int run_tool(const std::vector<Argument>& arguments) {
  const CommandLine line = read_command_line(arguments);
  if (line.help) {
    say(kHelp);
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
  const CodecStep encoder = line.best ? encode_step_best : encode_step;
  const bool several = line.names.size() > 1;
  bool all_packed = true;
  for (const Argument& name : line.names) {
    if (several) {
      // The name as it was given, already in the console's encoding.
      say_verbatim("==> " + name.text + " <==\n");
    }
    if (!name.intact) {
      say(text::compressing);
      say(text::input_open_failed);
      all_packed = false;
    } else {
      all_packed = pack(Names(name.text), encoder) && all_packed;
    }
  }
  return all_packed ? 0 : 1;
}
