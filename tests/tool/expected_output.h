/* SPDX-License-Identifier: MIT */
// What the tool prints and writes, built from the definitions of its lines
// and files, for the tests that run it.
#ifndef MIVO_TESTS_EXPECTED_OUTPUT_H
#define MIVO_TESTS_EXPECTED_OUTPUT_H

#include <cstddef>
#include <string>

#include "drive.h"

std::string as_text(const Bytes& b);

// Text as a text-mode stream writes it, which on Windows ends lines with
// CR LF: the tool's console lines, its lines on standard error and the
// listing are written so.
std::string text_mode(const std::string& text);

// The bytes the tool prints for these console lines.
std::string printed(const std::string& lines);

// "完了 <total> byte(<kilobytes>KB)\n".
std::string size_line(std::size_t total);

// The three lines of a file packed into `packed` bytes from `plain` ones.
std::string success_lines(std::size_t packed, std::size_t plain);

// The line that names each file when several are packed.
std::string name_line(const std::string& name);

// The warning on standard error for a file whose stream is larger than it.
std::string grew(const std::string& name, const char* percent);

// The synopsis, which --help starts with.
std::string synopsis_lines();

// What a command line in error prints: its line, the synopsis and a
// pointer to --help.
std::string refused(const std::string& line);

// The listing of `stream` as the tool writes it, line ends included.
std::string listing_of(const Bytes& stream);

// 0, 1, 2 ... 255, 0, 1 ...: no match within reach, only literals.
Bytes distinct_bytes(std::size_t n);

#endif
