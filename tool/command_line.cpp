// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cstring>

#include "header.h"

// Written out by hand, while help_text() draws on kOptions, so a change to an option may have to
// be made in both.
const char kSynopsis[] =
    "Usage: mivo [-q] [--best] [--header] [--name=IDENT] [--piece=BYTES] [-O DIR]\n"
    "            [--image=LAYOUT [--threshold=N|auto] [--invert] [--dither] [--alpha[=8]]\n"
    "             [--background=COLOR] [--preview] [--band=ROWS]\n"
    "             [--frames [--delay=MS]]]\n"
    "            [--font=SIZE [--chars=RANGES | --text=FILE] [--font-raw]] [--] NAME...\n"
    "       mivo -d [-f] [-q] [-O DIR] [--] STREAM...\n";

namespace {

// Keeps the first fault of the command line.
void refuse(CommandLine& line, const std::string& error) {
  // An empty error counts as no fault, so the result of option_fault() can be passed in as it is.
  // The line break is added here; callers give their message without one.
  if (line.error.empty() && !error.empty()) {
    line.error = error + "\n";
  }
}

void take_array_name(CommandLine& line, const std::string& name) {
  // Setting header here is what makes --name imply --header. The rules for -d and --font read the
  // two fields together, so they depend on it.
  line.header = true;
  line.array_name = name;
  const std::string refusal = refusal_of(name);
  if (!refusal.empty()) {
    refuse(line, "mivo: '" + name + "' cannot name the array: " + refusal);
  }
}

void take_layout(CommandLine& line, const std::string& name) {
  // Set even for an unknown layout: the option was given, and the refusal recorded below already
  // stops the command line from being accepted.
  line.image = true;
  if (!mivo::image::layout_named(name, line.picture.layout)) {
    refuse(line, "mivo: unknown layout '" + name +
                     "': mono-rows, mono-xbm, mono-pages, gray4, rgb565, rgb565be, rgb332, gray2, "
                     "indexed1, indexed2, indexed4, indexed8 or bwr");
  }
}

void take_threshold(CommandLine& line, const std::string& number) {
  line.threshold_given = true;
  if (number == "auto") {
    line.picture.auto_threshold = true;
    return;
  }
  // The limit of three digits comes before std::stoi, which would throw on text that is no number
  // or is too large for an int. So 256 is refused by its value, and 0255 by its length.
  const bool digits = !number.empty() && number.size() <= 3 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(number) > 255) {
    refuse(line, "mivo: --threshold takes a number from 0 to 255 or auto, not '" + number + "'");
    return;
  }
  line.picture.threshold = std::stoi(number);
}

void take_alpha(CommandLine& line, const std::string& bits) {
  line.alpha_given = true;
  // Empty text is what read_option passes for --alpha without a value, and it means the same as 1,
  // the mask of one bit a pixel.
  if (bits.empty() || bits == "1" || bits == "8") {
    line.picture.alpha = bits == "8" ? 8 : 1;
  } else {
    refuse(line, "mivo: --alpha takes 1 or 8 bits a pixel, not '" + bits + "'");
  }
}

void take_background(CommandLine& line, const std::string& colour) {
  // Noted apart from the colour, since the rules must tell a background that was asked for from
  // the default one, even when both are the same colour.
  line.background_given = true;
  if (!mivo::image::colour_named(colour, line.picture.background)) {
    refuse(line, "mivo: --background takes white, black or #RRGGBB, not '" + colour + "'");
  }
}

// A count of bytes or rows: 1 to 2^31 - 1, as decimal digits; 0 for any
// other text.
std::uint32_t count_of(const std::string& number) {
  // Ten digits are enough for 2147483647, and the largest ten-digit number is far within unsigned
  // long long, so std::stoull below can neither throw nor overflow.
  if (number.empty() || number.size() > 10 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  const unsigned long long n = std::stoull(number);
  // 2147483647 is returned as it is; 2147483648 becomes 0. A plain 0 gives the same result as bad
  // text, so callers need only one test.
  return n < (1ull << 31) ? std::uint32_t(n) : 0;
}

void take_piece(CommandLine& line, const std::string& number) {
  line.piece = count_of(number);
  if (line.piece == 0 || line.piece % 8 != 0) {
    // 0 stands for no --piece in the rules, so a refused count such as 12 is not left behind for
    // them to read.
    line.piece = 0;
    refuse(line, "mivo: --piece takes a multiple of 8 bytes, not '" + number + "'");
  }
}

void take_band(CommandLine& line, const std::string& number) {
  line.band = count_of(number);
  // As with piece, 0 also means that the option was not given; a refused number therefore leaves
  // band as if it were absent.
  if (line.band == 0) {
    refuse(line, "mivo: --band takes a number of rows from 1, not '" + number + "'");
  }
}

void take_delay(CommandLine& line, const std::string& number) {
  line.delay_given = true;
  // Ten digits cover 4294967295 and keep std::stoull from throwing; what is above that, up to
  // 9999999999, is refused by the comparison. Unlike a piece or a band, a delay may be 0, so
  // delay_given has to say whether there was one.
  const bool digits = !number.empty() && number.size() <= 10 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoull(number) > 0xFFFFFFFFull) {
    refuse(line, "mivo: --delay takes milliseconds from 0 to 4294967295, not '" + number + "'");
    return;
  }
  line.delay = std::uint32_t(std::stoull(number));
}

// The rules that options must keep together, in the order they are told:
// each gives the line that refuses a command line breaking it, or nothing.
// The options of the picture stage need --image and a layout that takes
// them; decoding a stream takes none of them.
using Rule = std::string (*)(const CommandLine& line);
// Every lambda names std::string as its return type: one that only chose between two literals
// would otherwise return const char* and not convert to Rule. The first broken rule is the one
// reported, so a rule's place decides which message a command line with several faults gets.
const Rule kRules[] = {
    [](const CommandLine& l) -> std::string {
      return l.frames && !l.image ? "mivo: --frames reads pictures, which needs --image=LAYOUT"
                                  : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.delay_given && !l.frames
                 ? "mivo: --delay is the delay of a frame, which needs --frames"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // The frames of every NAME make one animation, one array.
      return !l.array_name.empty() && l.names.size() > 1 && !l.frames
                 ? "mivo: --name names the array of one NAME"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // header also covers --name, which sets it, so the message can name all three options with
      // only two tests.
      return l.decode && (l.best || l.header)
                 ? "mivo: -d decodes streams, which takes no --best, --header or --name"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // --band needs no test of its own against -d: it needs --image, and --image is refused
      // together with -d further down.
      return l.decode && l.piece != 0 ? "mivo: -d decodes streams whole, which takes no --piece"
                                      : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.piece != 0 && l.band != 0 ? "mivo: --piece and --band both say the pieces; give one"
                                         : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.force && !l.decode
                 ? "mivo: -f replaces the files of -d only; packing always replaces its own"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.output_dir.empty() && l.output_dir_given ? "mivo: -O needs a folder" : "";
    },
    [](const CommandLine& l) -> std::string {
      // threshold_given stands for both forms of --threshold, a number and auto. Flags are tested
      // here and not values, as threshold, alpha and background have defaults that look the same
      // as a value given.
      return !l.image && (l.threshold_given || l.picture.invert || l.picture.dither || l.preview ||
                          l.alpha_given || l.background_given)
                 ? "mivo: --threshold, --invert, --dither, --alpha, --background and --preview "
                   "need --image=LAYOUT"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return !l.image && l.band != 0
                 ? "mivo: --band counts the rows of a picture, which needs --image=LAYOUT"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.image && l.decode ? "mivo: -d decodes streams, which takes no --image" : "";
    },
    [](const CommandLine& l) -> std::string {
      // This and the next rules on layouts test image first, because without --image the layout in
      // the picture is no choice of the user's and must not be named in a message.
      return l.image && l.threshold_given && !mivo::image::takes_threshold(l.picture.layout)
                 ? "mivo: --threshold needs a mono layout or bwr, not " +
                       std::string(mivo::image::layout_name(l.picture.layout))
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.image && l.picture.dither && !mivo::image::can_dither(l.picture.layout)
                 ? "mivo: --dither needs a mono, gray or indexed layout, not " +
                       std::string(mivo::image::layout_name(l.picture.layout))
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // Flipping the bits of a palette index would choose another colour, not the opposite one, so
      // indexed layouts are refused, and bwr with its two planes as well.
      return l.image && l.picture.invert &&
                     (mivo::image::is_indexed(l.picture.layout) ||
                      l.picture.layout == mivo::image::Layout::bwr)
                 ? "mivo: --invert needs a layout whose values are levels, not " +
                       std::string(mivo::image::layout_name(l.picture.layout))
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // Whether a layout takes alpha depends on the depth too: rgb565 goes with 1 and 8, a mono
      // layout with 1 only. The message below is chosen by the depth asked for.
      if (!l.image || !l.alpha_given ||
          mivo::image::takes_alpha(l.picture.layout, l.picture.alpha)) {
        return "";
      }
      const std::string name = mivo::image::layout_name(l.picture.layout);
      return l.picture.alpha == 8
                 ? "mivo: --alpha=8 needs rgb565 or rgb565be, not " + name
                 : "mivo: --alpha needs a mono layout, rgb565 or rgb565be, not " + name;
    },
    [](const CommandLine& l) -> std::string {
      // Applies to a depth of 8 only; the one-bit mask of --alpha may be combined with a
      // background.
      return l.image && l.background_given && l.picture.alpha == 8
                 ? "mivo: --alpha=8 keeps each pixel's own colour, which takes no --background"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // alpha_given is tested and not the depth, since a mask of either depth follows the colour
      // bytes and would lie outside the rows that a band counts.
      return l.image && l.band != 0 &&
                     (l.picture.layout == mivo::image::Layout::bwr || l.alpha_given)
                 ? "mivo: --band cuts the rows of one plane, and bwr and --alpha write a second "
                   "after them"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return !l.font && (l.chars_given || l.text_given || l.font_raw)
                 ? "mivo: --chars, --text and --font-raw need --font=SIZE"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.font && l.image
                 ? "mivo: --font and --image do not go together: a NAME is a font or a picture"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.font && l.decode ? "mivo: -d decodes streams, which takes no --font" : "";
    },
    [](const CommandLine& l) -> std::string {
      // Needs both flags, because an empty FILE or list of ranges would not show in the fields
      // themselves.
      return l.font && l.chars_given && l.text_given
                 ? "mivo: --chars and --text both choose the characters: give one"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // A piece of 0, no --piece given, passes the comparison and leaves the default to the font
      // stage.
      return l.font && l.piece > mivo::font::kMaxPiece
                 ? "mivo: a font's pieces are at most " + std::to_string(mivo::font::kMaxPiece) +
                       " bytes, which its 16-bit record counts"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      return l.font && l.font_raw && l.piece != 0
                 ? "mivo: --font-raw writes the bitmap unpacked, which takes no --piece"
                 : "";
    },
    [](const CommandLine& l) -> std::string {
      // Both --header and --name set header; an array name that is not empty shows that --name was
      // given, which a font does take. --header alone is refused.
      return l.font && l.header && l.array_name.empty()
                 ? "mivo: --font writes NAME.h itself, which takes no --header (--name names it)"
                 : "";
    },
};

#if MIVO_FONTS
void take_font(CommandLine& line, const std::string& size) {
  line.font = true;
  // parse_size writes the size into the line itself; the flag set before it keeps the rules for
  // --chars, --text and --font-raw consistent with what was typed.
  if (!mivo::font::parse_size(size, line.font_size)) {
    refuse(line,
           "mivo: --font takes a size Npx (pixels) or Npt (points at 141 dpi), N from 1 to "
           "255, not '" +
               size + "'");
  }
}

void take_chars(CommandLine& line, const std::string& ranges) {
  line.chars_given = true;
  std::string why;
  // parse_ranges fills the line's characters and, on failure, leaves the reason in why, which ends
  // the message.
  if (!mivo::font::parse_ranges(ranges, line.chars, why)) {
    refuse(line, "mivo: --chars: " + why);
  }
}
#else
// Without FreeType the option is still known, so that the user reads why it is refused instead of
// that it does not exist. The size is not looked at.
void take_font(CommandLine& line, const std::string&) {
  line.font = true;
  refuse(line,
         "mivo: this mivo was built without FreeType (libfreetype-dev), so it takes no --font");
}

// Says nothing about the ranges: with --font the refusal of take_font is reported, and without it
// the rule that --chars needs --font=SIZE. That rule needs the flag.
void take_chars(CommandLine& line, const std::string&) { line.chars_given = true; }
#endif

struct Option {
  // '\0' for an option with no short form.
  char short_name;
  // Without the two dashes, as find_long compares it and help_text prints it after "--".
  const char* long_name;
  // What the value is called in the help, or null for an option that
  // takes none; in brackets ("[8]") for one that may come without it.
  const char* value;
  // Receives the value's text, or "" for an option that takes none and for a bracketed one given
  // without it. It is a plain function pointer, so a lambda in the table can capture nothing and
  // must work through line.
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
     "mono-pages, gray4, rgb565, rgb565be, rgb332, gray2,\n"
     "indexed1, indexed2, indexed4, indexed8 (palette\n"
     "indices, the palette in NAME.h) or bwr (black, white\n"
     "and red e-paper: a black plane, then a red one)"},
    {'\0', "threshold", "N", take_threshold,
     "a mono pixel is 1 where its luminance is N or more\n"
     "(0 to 255, default 128; auto: Otsu's method)"},
    {'\0', "invert", nullptr, [](CommandLine& l, const std::string&) { l.picture.invert = true; },
     "flip every bit of every pixel"},
    {'\0', "dither", nullptr, [](CommandLine& l, const std::string&) { l.picture.dither = true; },
     "diffuse the error of mono, gray and indexed pixels\n"
     "(Floyd-Steinberg)"},
    {'\0', "alpha", "[8]", take_alpha,
     "add the picture's alpha after the colour bytes: a mask\n"
     "of one bit a pixel (mono layouts, rgb565, rgb565be) or,\n"
     "with 8, a byte a pixel (rgb565, rgb565be)"},
    {'\0', "background", "COLOR", take_background,
     "draw transparency over COLOR: white, black (the\n"
     "default) or #RRGGBB"},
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
    {'\0', "font", "SIZE", take_font,
     "NAME is a font (TrueType, OpenType, BDF, PCF, also\n"
     "gzipped): write NAME.h, its glyphs as Adafruit GFX takes\n"
     "them, at SIZE Npx or Npt (points at 141 dpi), the bitmap\n"
     "packed in pieces (--piece, default 256 bytes); NAME.enc,\n"
     ".txt and .dec are the bitmap's"},
    {'\0', "chars", "RANGES", take_chars,
     "the characters of the font: code points and ranges,\n"
     "32-126,0x3000-0x30FF (default 32-126)"},
    {'\0', "text", "FILE",
     [](CommandLine& l, const std::string& file) {
       l.text_file = file;
       // Lets the rules see --text= with an empty name as given.
       l.text_given = true;
     },
     "the characters of the font: every one in the UTF-8 FILE"},
    {'\0', "font-raw", nullptr, [](CommandLine& l, const std::string&) { l.font_raw = true; },
     "write the font's bitmap unpacked, with a GFXfont record"},
    {'d', "decode", nullptr, [](CommandLine& l, const std::string&) { l.decode = true; },
     "decode each STREAM instead: NAME.enc into NAME, any other\n"
     "name into STREAM.dec, never over an existing file"},
    {'f', "force", nullptr, [](CommandLine& l, const std::string&) { l.force = true; },
     "with -d, replace an existing file"},
    {'O', "output-dir", "DIR",
     [](CommandLine& l, const std::string& dir) {
       l.output_dir = dir;
       // Tells -O with an empty folder, which a rule refuses, from no -O at all; output_dir is
       // empty in both cases.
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

// Only the full name matches: --thresh is unknown, not short for --threshold.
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
    // '\0' marks an option without a short form, so such entries are skipped and a zero character
    // in the text cannot pick the first of them.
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
      // Moving i on also moves the loop of read_command_line, which holds it by reference, so the
      // value is not read again as an option or a NAME. The next argument is taken whatever it
      // looks like: -O -d names a folder "-d".
      o.take(line, arguments[++i].text);
    } else {
      const std::string v = o.value;
      // The wording follows the value's name in kOptions. An option with a new value name needs a
      // case here, or it is told to need an identifier.
      refuse(line, "mivo: " + shown + " needs " +
                       (v == "DIR"                                             ? "a folder"
                        : v == "LAYOUT"                                        ? "a layout"
                        : v == "N" || v == "BYTES" || v == "ROWS" || v == "MS" ? "a number"
                        : v == "SIZE"                                          ? "a size"
                        : v == "RANGES"                                        ? "ranges"
                        : v == "FILE"                                          ? "a file"
                        : v == "COLOR"                                         ? "a colour"
                                                                               : "an identifier"));
    }
  };
  // text[1] exists because read_command_line passes on only texts of two characters or more, and a
  // bare "--" does not come here.
  if (text[1] == '-') {
    const std::size_t equals = text.find('=');
    // For --piece=64 equals is 7, and the five characters from 2 give "piece". Without '=' the
    // count is npos - 2, which substr cuts at the end of the text, so the whole rest is the name.
    const Option* const o = find_long(text.substr(2, equals - 2));
    // A value given to an option that takes none, as in --best=1, is refused like an unknown
    // option and not ignored.
    if (o == nullptr || (o->value == nullptr && equals != std::string::npos)) {
      refuse(line, "mivo: unknown option '" + text + "'");
    } else if (o->value == nullptr || (o->value[0] == '[' && equals == std::string::npos)) {
      // A bracketed value is read only after '=': in --alpha 8 the mask has one bit and "8"
      // becomes a NAME.
      o->take(line, "");
    } else if (equals != std::string::npos) {
      // Everything after the first '=' is the value, further '=' included. It may be empty, and
      // the option's own function judges it.
      o->take(line, text.substr(equals + 1));
    } else {
      value_after(*o, text);
    }
    return;
  }
  // Short options may share one dash, until one of them takes a value: in -qOout, q is set and O
  // takes the rest, "out". In -qO out the text has ended, so the next argument is used.
  for (std::size_t k = 1; k < text.size(); ++k) {
    const Option* const o = find_short(text[k]);
    if (o == nullptr) {
      // The letters before the unknown one have already taken effect, which does no harm, since
      // the recorded fault refuses the whole line.
      refuse(line, "mivo: unknown option '" + text + "'");
      return;
    }
    if (o->value == nullptr) {
      o->take(line, "");
    } else if (k + 1 < text.size()) {
      o->take(line, text.substr(k + 1));
      return;
    } else {
      // Only the letter at fault is shown, so -qO with nothing after it reports that -O needs a
      // folder.
      value_after(*o, std::string("-") + text[k]);
    }
  }
}

}  // namespace

// Returns the first broken rule's message without a line break, or an empty string when all of
// them hold.
std::string option_fault(const CommandLine& line) {
  for (const Rule rule : kRules) {
    std::string fault = rule(line);
    if (!fault.empty()) {
      return fault;
    }
  }
  return "";
}

// Reading goes on after a fault, so the fields still reflect every argument; callers must look at
// error before using them. Options count for all NAMEs, whether they stand before or after them.
CommandLine read_command_line(const std::vector<Argument>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& text = arguments[i].text;
    // The length test makes "-" and an empty argument NAMEs. options_ended is tested first, so a
    // second "--" is a NAME as well.
    if (options_ended || text.size() < 2 || text[0] != '-') {
      line.names.push_back(arguments[i]);
    } else if (text == "--") {
      options_ended = true;
    } else {
      read_option(text, arguments, i, line);
    }
  }
  // The rules run only now because they compare options that may come in any order: --delay=50
  // --frames is as good as the reverse. A fault met while reading is kept over any that they find.
  refuse(line, option_fault(line));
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
      // Gives "  -O DIR, " before the long form, and "  -d, " for an option without a value.
      head.append(dash).append(value.empty() ? "" : " ").append(value).append(", ");
    }
    head.append("--").append(o.long_name);
    if (!value.empty() && value[0] == '[') {
      // Turns the table's "[8]" into "[=8]", so that the help reads --alpha[=8].
      head.append("[=").append(value.substr(1));
    } else {
      head.append(value.empty() ? "" : "=").append(value);
    }
    // This last character parts the head from the help beside it, or is overwritten with a line
    // break when the head is too wide. It counts in the width: "  --piece=BYTES " is exactly 16
    // and stays on the line, "  --image=LAYOUT " is 17 and gets its own.
    head += ' ';
    // The head is written together with the first line of help, so an option with an empty help
    // would not be listed at all.
    for (const char* part = o.help; *part != '\0';) {
      const char* end = std::strchr(part, '\n');
      // The last line has no '\n' after it, and then ends at the string's terminator.
      end = end != nullptr ? end : part + std::strlen(part);
      if (head.size() > kColumn) {
        head.back() = '\n';
        text += head;
        head.clear();
      }
      // Pads the head on the first line; on later ones head is empty and this makes the whole
      // indent of 16 spaces.
      head.resize(kColumn, ' ');
      text += head + std::string(part, end) + "\n";
      head.clear();
      // Steps over the '\n', but stays on the terminator, which ends the loop.
      part = *end == '\0' ? end : end + 1;
    }
  }
  // "--" is described here because it is no entry of kOptions; read_command_line handles it
  // itself.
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
