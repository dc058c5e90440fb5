/* SPDX-License-Identifier: MIT */
// The command line: its options, read from one table that also writes the
// help, and its names.
#ifndef MIVO_COMMAND_LINE_H
#define MIVO_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "font.h"
#include "image.h"

struct Argument {
  std::string text;
  // False when the system could not hand the argument over unchanged (on
  // Windows, a character the code page lacks): such a name is never opened,
  // since it may name another file.
  bool intact = true;
};

// Options may come anywhere before "--"; every argument after it, every
// other argument, and "-" alone are names. Short options may share one
// argument ("-qd").
struct CommandLine {
  bool help = false;
  bool version = false;
  bool best = false;
  bool quiet = false;
  // Decode each name, a stream, rather than pack it (-d), and replace an
  // existing output then (-f).
  bool decode = false;
  bool force = false;
  // Whether to write NAME.h; its array's name when one was chosen (--name,
  // which implies --header), else empty for the one made from NAME.
  bool header = false;
  std::string array_name;
  // The folder every output goes to (-O), or empty for each input's own.
  std::string output_dir;
  bool output_dir_given = false;
  // --image: each NAME is a picture, converted into this layout with these
  // options before it is packed; --preview also draws NAME.preview.png.
  bool image = false;
  mivo::image::Options picture;
  bool threshold_given = false;
  bool alpha_given = false;
  bool background_given = false;
  bool preview = false;
  // --piece=BYTES: the stream in pieces of that many bytes that each decode
  // alone; --band=ROWS: pieces of that many rows of a picture. 0 when not
  // given.
  std::uint32_t piece = 0;
  std::uint32_t band = 0;
  // --frames: every NAME gives frames of one animation, named after the
  // first; --delay=MS the delay of a frame whose file gives none.
  bool frames = false;
  std::uint32_t delay = 100;
  bool delay_given = false;
  // --font: each NAME is a font, rendered at this size for these
  // characters (--chars, or every character of the file --text names,
  // read when the font is), its bitmap packed in pieces of `piece` bytes
  // (kDefaultPiece when 0) unless `font_raw`.
  bool font = false;
  mivo::font::Size font_size;
  std::vector<std::uint32_t> chars;
  bool chars_given = false;
  std::string text_file;
  bool text_given = false;
  bool font_raw = false;
  std::vector<Argument> names;
  // What is wrong with the command line, as a line of its own; empty when
  // nothing is. The first fault found is the one told.
  std::string error;
};

// The options of `arguments` (which never include the program's name),
// each value checked as it is read, then option_fault's rules. Reads
// nothing but its arguments, so that the web module runs the very rules
// the tool runs.
CommandLine read_command_line(const std::vector<Argument>& arguments);

// The line (without its line end) that refuses the options of `line`
// taken together, such as --threshold without --image, or empty when they
// keep every rule; the first rule broken is the one told. The rules are
// one table in command_line.cpp, in the order they are told.
std::string option_fault(const CommandLine& line);

// The synopsis, and the help that follows it for --help; both ASCII, so
// that they read the same in every console encoding.
extern const char kSynopsis[];
std::string help_text();

#endif
