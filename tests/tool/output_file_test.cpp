// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>

#include <csignal>
#include <thread>
#endif

#include "output_file.h"

namespace {

#ifndef _WIN32

const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t mask_of_this_thread() {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

// A thread that could take an interruption would run the handler while the
// main thread goes on creating a temporary file, which would then stay.
TEST(OutputFile, ThreadsStartedWhileInterruptionsAreHeldBackNeverTakeThem) {
  const sigset_t before = mask_of_this_thread();
  ASSERT_FALSE(sigismember(&before, SIGINT)) << "the test runs with SIGINT held";
  sigset_t worker_mask;
  sigset_t held_mask;
  {
    const InterruptionsHeldBack held;
    held_mask = mask_of_this_thread();
    std::thread([&worker_mask] { worker_mask = mask_of_this_thread(); }).join();
  }
  const sigset_t after = mask_of_this_thread();
  for (const int s : kInterruptions) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(sigismember(&worker_mask, s));
    EXPECT_TRUE(sigismember(&held_mask, s));
    EXPECT_FALSE(sigismember(&after, s));
  }
  // Nothing else was touched.
  EXPECT_FALSE(sigismember(&worker_mask, SIGUSR1));
}

// The mask the guard restores is the one it found, also a signal that was
// held back before.
TEST(OutputFile, HoldingInterruptionsBackRestoresTheMaskItFound) {
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigaddset(&usr1, SIGHUP);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &usr1, &before);
  { const InterruptionsHeldBack held; }
  const sigset_t after = mask_of_this_thread();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_TRUE(sigismember(&after, SIGUSR1));
  EXPECT_TRUE(sigismember(&after, SIGHUP));
  EXPECT_FALSE(sigismember(&after, SIGINT));
}

#endif

}  // namespace
