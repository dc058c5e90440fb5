// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "console.h"
#include "encoder.h"
#include "header.h"
#include "output_file.h"
#include "phases.h"

namespace {

// ASCII, so that it reads the same in every console encoding.
constexpr char kSynopsis[] = "Usage: mivo [-q] [--best] [--header] [--name=IDENT] [--] NAME...\n";
constexpr char kHelp[] =
    "Compresses each NAME into NAME.enc, lists NAME.enc as array constants in\n"
    "NAME.txt and decompresses NAME.enc into NAME.dec, to compare with NAME.\n"
    "\n"
    "  --best        write the smallest stream the format allows\n"
    "  --header      also write NAME.h: the stream as a C array named after\n"
    "                NAME's file name, with macros for its size and the size it\n"
    "                decodes to\n"
    "  --name=IDENT  name that array IDENT (one NAME only; implies --header)\n"
    "  -q, --quiet   print no phase lines, only the line of a phase that fails\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "  --            every later argument is a NAME, even one that starts with '-'\n"
    "\n"
    "Options may come anywhere before \"--\"; \"-\" alone is a NAME.\n"
    "With more than one NAME, the lines of each file follow a line\n"
    "\"==> NAME <==\". A file that fails does not stop the others.\n"
    "Exit status: 0 when every file was packed, 1 otherwise.\n";
constexpr char kTryHelp[] = "Try 'mivo --help' for more.\n";

constexpr char kVersion[] = "mivo " MIVO_VERSION "\n";

// The array's name of --name, checked.
void take_array_name(const std::string& name, CommandLine& line) {
  line.header = true;
  line.array_name = name;
  if (!is_array_name(name) && line.error.empty()) {
    line.error =
        "mivo: '" + name + "' cannot name the array: it must be a C identifier and no keyword\n";
  }
}

// Takes `option` into `line`; false when it is none of the tool's. `next`
// is the argument after it, which an option that takes a value uses when
// it has none of its own (`--name IDENT`), or null.
bool take_option(const std::string& option, const Argument* next, CommandLine& line,
                 bool& took_next) {
  took_next = false;
  if (option.compare(0, 7, "--name=") == 0) {
    take_array_name(option.substr(7), line);
  } else if (option == "--name") {
    if (next == nullptr) {
      line.error = line.error.empty() ? "mivo: --name needs an identifier\n" : line.error;
    } else {
      take_array_name(next->text, line);
      took_next = true;
    }
  } else if (option == "--header") {
    line.header = true;
  } else if (option == "--help" || option == "-h") {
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
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& text = arguments[i].text;
    const Argument* const next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    bool took_next = false;
    if (options_ended || text.size() < 2 || text[0] != '-') {
      line.names.push_back(arguments[i]);
    } else if (text == "--") {
      options_ended = true;
    } else if (!take_option(text, next, line, took_next) && line.error.empty()) {
      line.error = "mivo: unknown option '" + text + "'\n";
    }
    i += took_next ? 1 : 0;
  }
  if (!line.array_name.empty() && line.names.size() > 1 && line.error.empty()) {
    line.error = "mivo: --name names the array of one NAME\n";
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
  const BufferCall encoder = line.best ? mivo_encode_buffer_best : mivo_encode_buffer;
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
      all_packed = pack(Names(name.text), encoder, array, lines) && all_packed;
    }
  }
  return all_packed ? 0 : 1;
}
