// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "console.h"
#include "encoder.h"
#include "output_file.h"
#include "phases.h"

namespace {

// ASCII, so that it reads the same in every console encoding.
constexpr char kSynopsis[] = "Usage: mivo [-q] [--best] [--] NAME...\n";
constexpr char kHelp[] =
    "Compresses each NAME into NAME.enc, lists NAME.enc as array constants in\n"
    "NAME.txt and decompresses NAME.enc into NAME.dec, to compare with NAME.\n"
    "\n"
    "  --best       write the smallest stream the format allows\n"
    "  -q, --quiet  print no phase lines, only the line of a phase that fails\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           every later argument is a NAME, even one that starts with '-'\n"
    "\n"
    "Options may come anywhere before \"--\"; \"-\" alone is a NAME.\n"
    "With more than one NAME, the lines of each file follow a line\n"
    "\"==> NAME <==\". A file that fails does not stop the others.\n"
    "Exit status: 0 when every file was packed, 1 otherwise.\n";
constexpr char kTryHelp[] = "Try 'mivo --help' for more.\n";

constexpr char kVersion[] = "mivo " MIVO_VERSION "\n";

// Takes `option` into `line`; false when it is none of the tool's.
bool take_option(const std::string& option, CommandLine& line) {
  if (option == "--help" || option == "-h") {
    line.help = true;
  } else if (option == "--version") {
    line.version = true;
  } else if (option == "--best") {
    line.best = true;
  } else if (option == "--quiet" || option == "-q") {
    line.quiet = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandLine read_command_line(const std::vector<Argument>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const Argument& argument : arguments) {
    const std::string& text = argument.text;
    if (options_ended || text.size() < 2 || text[0] != '-') {
      line.names.push_back(argument);
    } else if (text == "--") {
      options_ended = true;
    } else if (!take_option(text, line) && line.error.empty()) {
      line.error = "mivo: unknown option '" + text + "'\n";
    }
  }
  return line;
}

int run_tool(const std::vector<Argument>& arguments) {
  const CommandLine line = read_command_line(arguments);
  if (!line.error.empty()) {
    say_verbatim(line.error);
    say(std::string(kSynopsis) + kTryHelp);
    return 1;
  }
  if (line.help) {
    say(std::string(kSynopsis) + kHelp);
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
      all_packed = pack(Names(name.text), encoder, lines) && all_packed;
    }
  }
  return all_packed ? 0 : 1;
}
