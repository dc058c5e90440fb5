// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cstring>

#include "header.h"

const char kSynopsis[] =
    "Usage: mivo [-q] [--best] [--header] [--name=IDENT] [--piece=BYTES] [-O DIR]\n"
    "            [--image=LAYOUT [--threshold=N] [--invert] [--dither] [--preview]\n"
    "             [--band=ROWS]] [--] NAME...\n"
    "       mivo -d [-f] [-q] [-O DIR] [--] STREAM...\n";

namespace {

// Keeps the first fault of the command line.
void refuse(CommandLine& line, const std::string& error) {
  if (line.error.empty()) {
    line.error = error + "\n";
  }
}

void take_array_name(CommandLine& line, const std::string& name) {
  line.header = true;
  line.array_name = name;
  const std::string refusal = refusal_of(name);
  if (!refusal.empty()) {
    refuse(line, "mivo: '" + name + "' cannot name the array: " + refusal);
  }
}

void take_layout(CommandLine& line, const std::string& name) {
  line.image = true;
  if (!mivo::image::layout_named(name, line.picture.layout)) {
    refuse(line, "mivo: unknown layout '" + name +
                     "': mono-rows, mono-xbm, mono-pages, gray4, rgb565, rgb565be or rgb332");
  }
}

void take_threshold(CommandLine& line, const std::string& number) {
  line.threshold_given = true;
  const bool digits = !number.empty() && number.size() <= 3 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(number) > 255) {
    refuse(line, "mivo: --threshold takes a number from 0 to 255, not '" + number + "'");
    return;
  }
  line.picture.threshold = std::stoi(number);
}

// A count of bytes or rows: 1 to 2^31 - 1, as decimal digits; 0 for any
// other text.
std::uint32_t count_of(const std::string& number) {
  if (number.empty() || number.size() > 10 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  const unsigned long long n = std::stoull(number);
  return n < (1ull << 31) ? std::uint32_t(n) : 0;
}

void take_piece(CommandLine& line, const std::string& number) {
  line.piece = count_of(number);
  if (line.piece == 0 || line.piece % 8 != 0) {
    line.piece = 0;
    refuse(line, "mivo: --piece takes a multiple of 8 bytes, not '" + number + "'");
  }
}

void take_band(CommandLine& line, const std::string& number) {
  line.band = count_of(number);
  if (line.band == 0) {
    refuse(line, "mivo: --band takes a number of rows from 1, not '" + number + "'");
  }
}

void take_delay(CommandLine& line, const std::string& number) {
  line.delay_given = true;
  const bool digits = !number.empty() && number.size() <= 10 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoull(number) > 0xFFFFFFFFull) {
    refuse(line, "mivo: --delay takes milliseconds from 0 to 4294967295, not '" + number + "'");
    return;
  }
  line.delay = std::uint32_t(std::stoull(number));
}

// The options of the picture stage need --image, and a layout that takes
// them; decoding a stream takes none of them.
void check_picture(CommandLine& line) {
  const mivo::image::Layout layout = line.picture.layout;
  if (!line.image) {
    if (line.threshold_given || line.picture.invert || line.picture.dither || line.preview) {
      refuse(line, "mivo: --threshold, --invert, --dither and --preview need --image=LAYOUT");
    }
    if (line.band != 0) {
      refuse(line, "mivo: --band counts the rows of a picture, which needs --image=LAYOUT");
    }
  } else if (line.decode) {
    refuse(line, "mivo: -d decodes streams, which takes no --image");
  } else if (line.threshold_given && !mivo::image::is_mono(layout)) {
    refuse(line, "mivo: --threshold needs a mono layout, not " +
                     std::string(mivo::image::layout_name(layout)));
  } else if (line.picture.dither && !mivo::image::can_dither(layout)) {
    refuse(line, "mivo: --dither needs a mono layout or gray4, not " +
                     std::string(mivo::image::layout_name(layout)));
  }
}

struct Option {
  // '\0' for an option with no short form.
  char short_name;
  const char* long_name;
  // What the value is called in the help, or null for an option that
  // takes none.
  const char* value;
  void (*take)(CommandLine& line, const std::string& value);
  // The help's lines for it, '\n' between them.
  const char* help;
};

// Every option, in the order of the help.
const Option kOptions[] = {
    {'\0', "best", nullptr, [](CommandLine& l, const std::string&) { l.best = true; },
     "write the smallest stream that decodes to NAME with\n"
     "matches that copy only bytes already decoded: none\n"
     "reaches before the first byte (one may repeat the bytes\n"
     "it makes)"},
    {'\0', "header", nullptr, [](CommandLine& l, const std::string&) { l.header = true; },
     "also write NAME.h: the stream as a C array named after\n"
     "NAME's file name, with macros for its size and the size it\n"
     "decodes to"},
    {'\0', "name", "IDENT", take_array_name,
     "name that array IDENT (one NAME only; implies --header)"},
    {'\0', "piece", "BYTES", take_piece,
     "write the stream in pieces of BYTES bytes of the input\n"
     "(a multiple of 8; the last piece may be shorter), each\n"
     "a stream of its own that decodes alone; NAME.h gives\n"
     "their offsets"},
    {'\0', "image", "LAYOUT", take_layout,
     "NAME is a picture (PNG, BMP, GIF or JPEG): pack it\n"
     "converted into LAYOUT, one of mono-rows, mono-xbm,\n"
     "mono-pages, gray4, rgb565, rgb565be, rgb332"},
    {'\0', "threshold", "N", take_threshold,
     "a mono pixel is 1 where its luminance is N or more\n"
     "(0 to 255, default 128)"},
    {'\0', "invert", nullptr, [](CommandLine& l, const std::string&) { l.picture.invert = true; },
     "flip every bit of every pixel"},
    {'\0', "dither", nullptr, [](CommandLine& l, const std::string&) { l.picture.dither = true; },
     "diffuse the error of mono and gray4 pixels\n"
     "(Floyd-Steinberg)"},
    {'\0', "preview", nullptr, [](CommandLine& l, const std::string&) { l.preview = true; },
     "also write NAME.preview.png, drawn from NAME.dec as\n"
     "the display will show it"},
    {'\0', "band", "ROWS", take_band,
     "pieces of ROWS rows of the picture (their bytes a\n"
     "multiple of 8; 8 rows a page in mono-pages)"},
    {'\0', "frames", nullptr, [](CommandLine& l, const std::string&) { l.frames = true; },
     "every NAME gives frames of one animation, packed once\n"
     "under the first NAME: a GIF all of its frames, any other\n"
     "picture one; frame 0 whole, each later frame as the\n"
     "pieces (--piece, default 64, or --band) of what changed"},
    {'\0', "delay", "MS", take_delay,
     "with --frames, the delay of a frame from a picture that\n"
     "gives none, in milliseconds (default 100)"},
    {'d', "decode", nullptr, [](CommandLine& l, const std::string&) { l.decode = true; },
     "decode each STREAM instead: NAME.enc into NAME, any other\n"
     "name into STREAM.dec, never over an existing file"},
    {'f', "force", nullptr, [](CommandLine& l, const std::string&) { l.force = true; },
     "with -d, replace an existing file"},
    {'O', "output-dir", "DIR",
     [](CommandLine& l, const std::string& dir) {
       l.output_dir = dir;
       l.output_dir_given = true;
     },
     "write every output into the folder DIR, which must exist,\n"
     "under the base name of its input"},
    {'q', "quiet", nullptr, [](CommandLine& l, const std::string&) { l.quiet = true; },
     "print no phase lines and no warning, only the lines of a\n"
     "phase that fails"},
    {'h', "help", nullptr, [](CommandLine& l, const std::string&) { l.help = true; },
     "print this help and exit"},
    {'\0', "version", nullptr, [](CommandLine& l, const std::string&) { l.version = true; },
     "print the version and exit"},
};

const Option* find_long(const std::string& name) {
  for (const Option& o : kOptions) {
    if (name == o.long_name) {
      return &o;
    }
  }
  return nullptr;
}

const Option* find_short(char name) {
  for (const Option& o : kOptions) {
    if (o.short_name != '\0' && name == o.short_name) {
      return &o;
    }
  }
  return nullptr;
}

// Reads the option `text` (it starts with '-'); one that takes a value
// and has none of its own takes the next argument, and then `i` moves on.
void read_option(const std::string& text, const std::vector<Argument>& arguments, std::size_t& i,
                 CommandLine& line) {
  const auto value_after = [&](const Option& o, const std::string& shown) {
    if (i + 1 < arguments.size()) {
      o.take(line, arguments[++i].text);
    } else {
      const char v = o.value[0];
      refuse(line, "mivo: " + shown + " needs " +
                       (v == 'D'                                       ? "a folder"
                        : v == 'L'                                     ? "a layout"
                        : v == 'N' || v == 'B' || v == 'R' || v == 'M' ? "a number"
                                                                       : "an identifier"));
    }
  };
  if (text[1] == '-') {
    const std::size_t equals = text.find('=');
    const Option* const o = find_long(text.substr(2, equals - 2));
    if (o == nullptr || (o->value == nullptr && equals != std::string::npos)) {
      refuse(line, "mivo: unknown option '" + text + "'");
    } else if (o->value == nullptr) {
      o->take(line, "");
    } else if (equals != std::string::npos) {
      o->take(line, text.substr(equals + 1));
    } else {
      value_after(*o, text);
    }
    return;
  }
  for (std::size_t k = 1; k < text.size(); ++k) {
    const Option* const o = find_short(text[k]);
    if (o == nullptr) {
      refuse(line, "mivo: unknown option '" + text + "'");
      return;
    }
    if (o->value == nullptr) {
      o->take(line, "");
    } else if (k + 1 < text.size()) {
      o->take(line, text.substr(k + 1));
      return;
    } else {
      value_after(*o, std::string("-") + text[k]);
    }
  }
}

}  // namespace

CommandLine read_command_line(const std::vector<Argument>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& text = arguments[i].text;
    if (options_ended || text.size() < 2 || text[0] != '-') {
      line.names.push_back(arguments[i]);
    } else if (text == "--") {
      options_ended = true;
    } else {
      read_option(text, arguments, i, line);
    }
  }
  if (line.frames && !line.image) {
    refuse(line, "mivo: --frames reads pictures, which needs --image=LAYOUT");
  }
  if (line.delay_given && !line.frames) {
    refuse(line, "mivo: --delay is the delay of a frame, which needs --frames");
  }
  if (!line.array_name.empty() && line.names.size() > 1 && !line.frames) {
    refuse(line, "mivo: --name names the array of one NAME");
  }
  if (line.decode && (line.best || line.header)) {
    refuse(line, "mivo: -d decodes streams, which takes no --best, --header or --name");
  }
  if (line.decode && line.piece != 0) {
    refuse(line, "mivo: -d decodes streams whole, which takes no --piece");
  }
  if (line.piece != 0 && line.band != 0) {
    refuse(line, "mivo: --piece and --band both say the pieces; give one");
  }
  if (line.force && !line.decode) {
    refuse(line, "mivo: -f replaces the files of -d only; packing always replaces its own");
  }
  if (line.output_dir.empty() && line.output_dir_given) {
    refuse(line, "mivo: -O needs a folder");
  }
  check_picture(line);
  return line;
}

std::string help_text() {
  std::string text =
      "Compresses each NAME into NAME.enc, lists NAME.enc as array constants in\n"
      "NAME.txt and decompresses NAME.enc into NAME.dec, to compare with NAME.\n"
      "\n";
  // Each option's help starts in this column, on a line of its own when
  // the option is wider.
  constexpr std::size_t kColumn = 16;
  for (const Option& o : kOptions) {
    const std::string dash = o.short_name != '\0' ? std::string("-") + o.short_name : "";
    const std::string value = o.value != nullptr ? o.value : "";
    std::string head = "  ";
    if (!dash.empty()) {
      head.append(dash).append(value.empty() ? "" : " ").append(value).append(", ");
    }
    head.append("--").append(o.long_name).append(value.empty() ? "" : "=").append(value) += ' ';
    for (const char* part = o.help; *part != '\0';) {
      const char* end = std::strchr(part, '\n');
      end = end != nullptr ? end : part + std::strlen(part);
      if (head.size() > kColumn) {
        head.back() = '\n';
        text += head;
        head.clear();
      }
      head.resize(kColumn, ' ');
      text += head + std::string(part, end) + "\n";
      head.clear();
      part = *end == '\0' ? end : end + 1;
    }
  }
  return text +
         "  --            every later argument is a NAME, even one that starts with\n"
         "                '-'\n"
         "\n"
         "Options may come anywhere before \"--\"; \"-\" alone is a NAME.\n"
         "With more than one NAME, the lines of each file follow a line\n"
         "\"==> NAME <==\". A file that fails does not stop the others; a line\n"
         "\"mivo: FILE: REASON\" on standard error says why, and a stream larger\n"
         "than its input gets a warning there.\n"
         "Exit status: 0 when every file was packed (or decoded) and every line was\n"
         "printed, 1 otherwise.\n";
}
