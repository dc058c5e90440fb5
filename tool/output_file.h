/* SPDX-License-Identifier: MIT */
// An output file that stands under its final name only once it is
// complete: it is written under a temporary name of its own in the same
// folder and renamed into place after it has been closed. A run that ends
// early, however it ends, leaves either the complete file or none.
#ifndef MIVO_OUTPUT_FILE_H
#define MIVO_OUTPUT_FILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

class OutputFile {
 public:
  // Text mode writes the platform's line ends.
  enum class Mode { binary, text };
  // What becomes of a file that already has the final name: it goes when
  // the output is opened, so that it cannot pass for this run's output
  // (replace); it stays until the output is complete and then gives way
  // to it, so that no failure loses it (overwrite); or it stays and the
  // output fails (keep).
  enum class Older { replace, overwrite, keep };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output neither committed nor abandoned is abandoned.
  ~OutputFile();

  // Opens a new temporary file beside `final_name` with the permission
  // bits `permissions` less the umask, after dealing with an older file of
  // the final name as `older` says. Null with the reason when that fails;
  // a folder under the final name is never removed.
  std::FILE* open(const std::string& final_name, Mode mode, Older older, unsigned permissions,
                  std::string& reason);

  // Flushes and closes the file and renames it to its final name. False
  // with the reason when any of that fails, and then no file of it is
  // left.
  bool commit(std::string& reason);

  // Removes the files `stale`, in that order, then commits, all with
  // interruptions held, so that the run never ends with some of them gone
  // and this output not yet in place. When one cannot be removed, the
  // output is abandoned and `failed` names that one; the files before it
  // are gone. A folder among them is left alone.
  bool commit_replacing(const std::vector<const std::string*>& stale, std::string& failed,
                        std::string& reason);

  // Closes the file and removes it.
  void abandon();

  // The file under the final name once committed.
  const platform::FileId& id() const { return id_; }
  const std::string& final_name() const { return final_name_; }

  // Commits `first`, then `second`, with no interruption between; when the
  // second fails, the first goes again, so both stand or neither does,
  // unless the process is killed between the two renames.
  friend bool commit_together(OutputFile& first, OutputFile& second, std::string& reason);

 private:
  bool commit_held(std::string& reason);

  std::FILE* file_ = nullptr;
  Older older_ = Older::replace;
  std::string final_name_;
  std::string temporary_name_;
  platform::FileId id_;
  // Where the interruption handler finds the temporary name.
  int slot_ = -1;
};

// Removes the file `name`, so that it cannot pass for an output of this
// run; false with the reason when a file stays under that name. A folder
// is left alone, as nothing could take it for one.
bool remove_stale(const std::string& name, std::string& reason);

// From now on an interruption (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl-C,
// Ctrl-Break and closing the console) first removes every open output's
// temporary file and then ends the run as the signal would have ended it.
// A signal that was ignored when the tool started stays ignored.
void remove_outputs_on_interruption();

#endif
