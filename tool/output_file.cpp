// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The temporary names of the open outputs, for the interruption handler,
// which may only read them. At most two are open at once: the listing and
// the header.
constexpr int kSlots = 2;
std::atomic<const char*> pending[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

int take_slot(const char* name) {
  for (int i = 0; i < kSlots; ++i) {
    const char* empty = nullptr;
    if (pending[i].compare_exchange_strong(empty, name)) {
      return i;
    }
  }
  return -1;
}

void release_slot(int& slot) {
  if (slot >= 0) {
    pending[slot].store(nullptr);
  }
  slot = -1;
}

void remove_pending() {
  for (const std::atomic<const char*>& name : pending) {
    const char* const path = name.load();
    if (path != nullptr) {
      platform::remove_from_handler(path);
    }
  }
}

// Numbers the temporary files of this process; the process id tells them
// apart from another run's.
unsigned serial = 0;

// Attempts at a temporary name before giving up: each one only meets an
// older file that a killed run of the same process id left behind.
constexpr int kAttempts = 100;

// The folder part of a name, with its separator: NAME.enc may already be as
// long as a file name can be, so the temporary name is a short one of its
// own rather than the final name plus a suffix.
std::string folder_of(const std::string& name) {
  const std::size_t end = name.find_last_of(platform::folder_separators());
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

std::FILE* OutputFile::open(const std::string& final_name, Mode mode, Older older,
                            unsigned permissions, std::string& reason) {
  abandon();
  final_name_ = final_name;
  older_ = older;
  id_ = {};
  if (older == Older::keep && platform::id_of(final_name).known) {
    reason = "a file of that name exists (-f replaces it)";
    return nullptr;
  }
  // Even a folder of that name fails the output: it would refuse the
  // rename at the end.
  if (older == Older::replace && !platform::remove_file(final_name, reason)) {
    return nullptr;
  }
  if (older == Older::overwrite && platform::is_folder(final_name)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  const std::string folder = folder_of(final_name);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary_name_ = folder + ".mivo-" + platform::process_id() + "-" + std::to_string(serial++);
    // Known to the handler before the file exists, so that no signal finds
    // the file unlisted.
    slot_ = take_slot(temporary_name_.c_str());
    if (slot_ < 0) {
      reason = "too many outputs open at once";
      return nullptr;
    }
    bool existed = false;
    file_ = platform::create_new(temporary_name_, mode == Mode::text, permissions, existed, reason);
    if (file_ != nullptr) {
      return file_;
    }
    release_slot(slot_);
    if (!existed) {
      return nullptr;
    }
  }
  return nullptr;
}

bool OutputFile::commit_held(std::string& reason) {
  if (file_ == nullptr) {
    return false;
  }
  // Complete before it takes the final name, so that no end of the process
  // leaves a part of it there. It is not forced to the disk first: that
  // costs a flush of the device per file, several times what packing a
  // small asset takes, which no other packer of this kind pays either.
  bool done = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  if (!done) {
    reason = platform::errno_reason();
  }
  const platform::FileId made = platform::id_of(file_);
  done = done && platform::keep(file_, reason);
  if (std::fclose(file_) != 0 && done) {
    reason = platform::errno_reason();
    done = false;
  }
  file_ = nullptr;
  done =
      done && (older_ == Older::keep ? platform::rename_new(temporary_name_, final_name_, reason)
                                     : platform::rename_over(temporary_name_, final_name_, reason));
  if (!done) {
    std::string ignored;
    platform::remove_file(temporary_name_, ignored);
  }
  release_slot(slot_);
  id_ = done ? made : platform::FileId();
  return done;
}

bool OutputFile::commit(std::string& reason) {
  const platform::HeldInterruptions held;
  return commit_held(reason);
}

bool OutputFile::commit_replacing(const std::vector<const std::string*>& stale, std::string& failed,
                                  std::string& reason) {
  const platform::HeldInterruptions held;
  for (const std::string* const name : stale) {
    if (!remove_stale(*name, reason)) {
      failed = *name;
      abandon();
      return false;
    }
  }
  return commit_held(reason);
}

bool commit_together(OutputFile& first, OutputFile& second, std::string& reason) {
  const platform::HeldInterruptions held;
  if (!first.commit_held(reason)) {
    second.abandon();
    return false;
  }
  if (second.commit_held(reason)) {
    return true;
  }
  std::string ignored;
  platform::remove_file(first.final_name_, ignored);
  return false;
}

void OutputFile::abandon() {
  if (file_ == nullptr) {
    return;
  }
  std::fclose(file_);
  file_ = nullptr;
  std::string ignored;
  platform::remove_file(temporary_name_, ignored);
  release_slot(slot_);
}

bool remove_stale(const std::string& name, std::string& reason) {
  return platform::remove_file(name, reason) || platform::is_folder(name);
}

void remove_outputs_on_interruption() { platform::on_interruption(remove_pending); }
