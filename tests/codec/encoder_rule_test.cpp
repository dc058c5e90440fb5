// SPDX-License-Identifier: MIT
// The encoder's one rule, choose_code, against every faster search that
// this build compiles (the platform switches decide which), on random
// windows of few letters, where long and overlapping matches are common.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "encoder_fast.h"
#include "encoder_window.h"

namespace {

// 24 bytes of history and lookahead from an alphabet of 1 to 4 letters,
// or of any byte.
// cppcheck-suppress constParameter ; drawing a number changes the engine
std::array<std::uint8_t, 24> random_window(std::mt19937& rng) {
  std::array<std::uint8_t, 24> bytes{};
  const int letters = int(rng() % 5);
  for (auto& b : bytes) {
    b = letters == 0 ? std::uint8_t(rng()) : std::uint8_t('a' + int(rng() % unsigned(letters)));
  }
  return bytes;
}

TEST(ChooseCode, ReadsTheStepWindowAsTheBytesInStreamOrder) {
  // encode_step's window holds the lookahead and history backwards; the
  // same bytes in stream order must get the same code, for every fill.
  std::mt19937 rng(26);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::array<std::uint8_t, 24> stream = random_window(rng);
    const int best = trial & 1;
    const int lookahead = 1 + int(rng() % 8);
    const int filled = lookahead + int(rng() % unsigned(25 - lookahead));
    // Stream order: history stream[0..16), the next byte at stream[16].
    alignas(4) std::array<std::uint8_t, 24> window{};
    for (int i = 0; i < 24; ++i) {
      window[std::size_t(23 - i)] = stream[std::size_t(i)];
    }
    const std::uint32_t forward = choose_code(best, stream.data() + 16, 1, filled, lookahead);
    ASSERT_EQ(choose_code(best, window.data() + 7, -1, filled, lookahead), forward)
        << "trial " << trial;
#if MIVO_WINDOW_WORDS
    ASSERT_EQ(mivo_search_window(best, window.data(), filled, lookahead), forward)
        << "trial " << trial;
#endif
  }
}

TEST(ChooseCode, EveryFasterSearchReturnsItsCode) {
  std::mt19937 rng(2027);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::array<std::uint8_t, 24> bytes = random_window(rng);
    const std::uint8_t* const c = bytes.data() + 16;
    for (int best = 0; best < 2; ++best) {
      const std::uint32_t code = choose_code(best, c, 1, 24, CODEC_MAX_LENGTH);
      // Whatever it finds, a code covers 1 to 8 bytes and a literal
      // covers one.
      ASSERT_GE(MIVO_CODE_RUN(code), 1u);
      ASSERT_LE(MIVO_CODE_RUN(code), unsigned(CODEC_MAX_LENGTH));
      ASSERT_TRUE((code & 1u) != 0 || MIVO_CODE_RUN(code) == 1u);
#if MIVO_FAST_LOOP
      unsigned covered = 0;
      unsigned width = 0;
      ASSERT_EQ(mivo_choose_fast(best, c, &covered, &width), code) << "trial " << trial;
      EXPECT_EQ(covered, MIVO_CODE_RUN(code)) << "trial " << trial;
      EXPECT_EQ(width, MIVO_CODE_WIDTH(code)) << "trial " << trial;
      ASSERT_EQ(mivo_search_bytes(best, c, &covered, &width), code) << "trial " << trial;
      EXPECT_EQ(covered, MIVO_CODE_RUN(code)) << "trial " << trial;
      EXPECT_EQ(width, MIVO_CODE_WIDTH(code)) << "trial " << trial;
#endif
#if MIVO_FAST_LOOP && MIVO_WORDS
      ASSERT_EQ(mivo_search_words(best, c, &covered, &width), code) << "trial " << trial;
      EXPECT_EQ(covered, MIVO_CODE_RUN(code)) << "trial " << trial;
#endif
#if MIVO_FAST_LOOP && MIVO_VECTOR_SEARCH
      ASSERT_EQ(mivo_search_vector(best, c, &covered, &width), code) << "trial " << trial;
      EXPECT_EQ(covered, MIVO_CODE_RUN(code)) << "trial " << trial;
#endif
    }
  }
}

}  // namespace
