/* SPDX-License-Identifier: MIT */
// An output file that stands under its final name only once it is
// complete: it is written under a temporary name of its own in the same
// folder and renamed into place after it has been closed. A run that ends
// early, however it ends, leaves either the complete file or none.
#ifndef MIVO_OUTPUT_FILE_H
#define MIVO_OUTPUT_FILE_H

#include <cstdio>
#include <string>

class OutputFile {
 public:
  // Text mode writes the platform's line ends.
  enum class Mode { binary, text };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output neither committed nor abandoned is abandoned.
  ~OutputFile();

  // Removes an older file of the final name, so that it cannot pass for
  // this run's output, and opens a new temporary file beside it. Null when
  // either fails; a folder under the final name is never removed.
  std::FILE* open(const std::string& final_name, Mode mode);

  // Flushes and closes the file and renames it to its final name. False
  // when any of that fails, and then no file of it is left.
  bool commit();

  // Closes the file and removes it.
  void abandon();

 private:
  // Removes an older file of the final name; false when one stays (a
  // folder, or a file that cannot be removed).
  bool remove_older() const;

  // Names as the system's file functions take them: UTF-16 on Windows.
#ifdef _WIN32
  using NativeName = std::wstring;
#else
  using NativeName = std::string;
#endif
  std::FILE* file_ = nullptr;
  NativeName final_name_;
  NativeName temporary_name_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  // Where the interruption handler finds the temporary name.
  int slot_ = -1;
#endif
};

// Removes the file `name`, so that it cannot pass for an output of this
// run; false when a file stays under that name. A folder is left alone, as
// nothing could take it for one.
bool remove_stale(const std::string& name);

// From now on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and
// closing the console) first remove every open output's temporary file and
// then end the run as the signal would have ended it. A signal that was
// ignored when the tool started stays ignored.
void remove_outputs_on_interruption();

#endif
