/* SPDX-License-Identifier: MIT */
// The console lines the tool prints, each held once as the system's own
// Japanese text, and the bytes they are written as.
#ifndef MIVO_CONSOLE_H
#define MIVO_CONSOLE_H

#include <cstdio>
#include <string>

namespace text {
inline constexpr char usage[] = "mivo.exe ファイル名[Enter]\n";
inline constexpr char compressing[] = "圧縮中: ";
inline constexpr char listing[] = "CSV化: ";
inline constexpr char decompressing[] = "解凍中: ";
inline constexpr char done[] = "完了\n";
inline constexpr char done_size[] = "完了 %u byte(%.1fKB)\n";
inline constexpr char input_open_failed[] = "入力ファイルが開けません\n";
inline constexpr char input_read_failed[] = "入力ファイルが読めません\n";
inline constexpr char packed_open_failed[] = "圧縮ファイルが開けません\n";
inline constexpr char packed_read_failed[] = "圧縮ファイルが読めません\n";
inline constexpr char output_open_failed[] = "出力ファイルが開けません\n";
inline constexpr char output_write_failed[] = "出力ファイルに書き込めません\n";
// The conversion of a picture (--image), before the compression.
inline constexpr char converting[] = "変換中: ";
// Done: the picture's width x height and layout, then its converted bytes.
inline constexpr char done_picture[] = "完了 %s %u byte(%.1fKB)\n";
inline constexpr char not_an_image[] = "画像ファイルではありません\n";
inline constexpr char image_damaged[] = "画像ファイルが壊れています\n";
inline constexpr char image_too_large[] = "画像が大きすぎます\n";
// A kind of picture file that the stage does not read.
inline constexpr char image_not_supported[] = "未対応の画像形式です\n";
// A stream in pieces (--piece, --band): after the compression, the pieces,
// their size, and the bytes they add to the stream without them.
inline constexpr char pieces[] = "分割: ";
inline constexpr char done_pieces[] = "完了 %u x %u byte %s byte(%s%%)\n";
// A band whose bytes are no multiple of 8.
inline constexpr char band_refused[] = "帯の行数が合いません\n";
// Pictures of an animation (--frames) that are not all one size.
inline constexpr char frames_differ[] = "コマの大きさが揃っていません\n";
// The conversion of an animation: frames, size and layout, then bytes.
inline constexpr char done_frames[] = "完了 %s %u byte(%.1fKB)\n";
// The font stage (--font): a file that FreeType cannot read, and a font
// it reads that cannot become the tables asked for.
inline constexpr char not_a_font[] = "フォントファイルではありません\n";
inline constexpr char font_failed[] = "フォントが変換できません\n";
}  // namespace text

// UTF-8 text as Shift_JIS (code page 932) bytes. Covers the characters the
// console lines use; anything else becomes '?', which the tests would catch.
std::string to_shift_jis(const std::string& utf8);

// Text as the console of this build expects it: Shift_JIS for a Japanese
// Windows console, UTF-8 elsewhere (chosen when the tool is configured).
std::string console_bytes(const std::string& utf8);

// Writes a console line (or its first half) to standard output at once, so
// that a long phase shows what it is doing.
void say(const std::string& utf8);

// Writes bytes that are already in the console's encoding, such as a file
// name as the system handed it over, unconverted and at once.
void say_verbatim(const std::string& bytes);

// Writes bytes to standard error at once: the lines that say which file
// failed and why, and warnings.
void tell(const std::string& bytes);

// Whether a write to standard output has failed during the run, and why.
bool output_lost(std::string& reason);

// Ends a line that was begun and not ended, for a run that an interruption
// ends, so that what follows on the console starts a line of its own. Safe
// in a signal handler and on another thread. A signal in the instant a line
// end is being written may give an empty line, never a line without its
// end.
void end_a_cut_line();

// A phase's failure: its console line, and the file and the system's
// reason that standard error names.
struct Failure {
  const char* line = nullptr;
  std::string file;
  std::string reason;
};

// The lines of a run over its names. Each phase begins its line with its
// start text and ends it with its result or its failure. Quiet, only the
// line of a phase that fails is printed, whole, after the name's line when
// several names are given, so that a build log shows a failure and which
// file it was, and nothing else. File names are as the system handed them
// over.
class Lines {
 public:
  explicit Lines(bool quiet) : quiet_(quiet) {}

  // "==> NAME <==" before the lines of NAME, the name as the system handed
  // it over.
  void name(const std::string& verbatim);
  void begin(const char* start);
  void done(const std::string& result) const;
  // The failure's console line, and "mivo: FILE: REASON" on standard
  // error, quiet or not.
  void failed(const Failure& failure);
  // "mivo: FILE: warning: TEXT" on standard error, unless quiet.
  void warn(const std::string& file, const std::string& text) const;

 private:
  bool quiet_;
  // Quiet: what a failure would print before its text.
  std::string name_line_;
  std::string start_;
};

#endif
