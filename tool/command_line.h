/* SPDX-License-Identifier: MIT */
// The command line: its options, its names, and the run over every name.
#ifndef MIVO_COMMAND_LINE_H
#define MIVO_COMMAND_LINE_H

#include <string>
#include <vector>

struct Argument {
  std::string text;
  // False when the system could not hand the argument over unchanged (on
  // Windows, a character the code page lacks): such a name is never opened,
  // since it may name another file.
  bool intact = true;
};

// Options may come anywhere before "--"; every argument after it, every
// other argument, and "-" alone are names.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool best = false;
  bool quiet = false;
  // Whether to write NAME.h, and the name of its array when one was chosen
  // (--name, which implies --header); empty for the one made from NAME.
  bool header = false;
  std::string array_name;
  std::vector<Argument> names;
  // What is wrong with the command line, as a line of its own; empty when
  // nothing is.
  std::string error;
};

CommandLine read_command_line(const std::vector<Argument>& arguments);

// The whole tool over the arguments after the program's own name: 0 when
// every name was packed (and for --help and --version), 1 for the usage
// line, a command line in error, and when any name failed.
int run_tool(const std::vector<Argument>& arguments);

#endif
