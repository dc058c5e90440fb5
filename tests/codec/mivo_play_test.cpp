// SPDX-License-Identifier: MIT
// mivo_play_next and mivo_play_restart over animations stored as
// doc/animations.md says, written here apart from the tool: every frame
// given back from any buffer, the wrap to frame 0 and the restart, a
// match before a piece's first byte, and nothing written outside the
// frame, not even from a damaged stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "drive.h"
#include "encoder.h"
#include "player.h"
#include "samples.h"

namespace {

struct Stored {
  Bytes stream;
  Bytes held;
};

// Frame 0 whole, each later frame's changed pieces of its exclusive-or
// with the one before, each frame's pieces packed by mivo_encode_pieces.
Stored store(const std::vector<Bytes>& frames, std::uint32_t piece) {
  Stored s;
  const auto bytes = std::uint32_t(frames[0].size());
  const std::uint32_t pieces = (bytes + piece - 1) / piece;
  const std::uint32_t row = (pieces + 7) / 8;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    Bytes kept;
    Bytes bits(row, 0);
    for (std::uint32_t j = 0; j < pieces; ++j) {
      Bytes d;
      bool changed = k == 0;
      for (std::uint32_t i = j * piece; i < bytes && i < (j + 1) * piece; ++i) {
        d.push_back(std::uint8_t(frames[k][i] ^ (k == 0 ? 0 : frames[k - 1][i])));
        changed = changed || d.back() != 0;
      }
      if (changed) {
        bits[j / 8] = std::uint8_t(bits[j / 8] | 1u << (j % 8));
        kept.insert(kept.end(), d.begin(), d.end());
      }
    }
    Bytes out(MIVO_ENCODE_BOUND(kept.size()) + 1);
    out.resize(mivo_encode_pieces(kept.data(), std::uint32_t(kept.size()), piece, out.data(),
                                  std::uint32_t(out.size()), nullptr));
    s.stream.insert(s.stream.end(), out.begin(), out.end());
    s.held.insert(s.held.end(), bits.begin(), bits.end());
  }
  return s;
}

// Frames of `bytes` bytes in which a few runs change from one to the
// next, and now and then all of them.
std::vector<Bytes> frames_of(std::uint32_t bytes, std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> frames;
  Bytes f(bytes);
  for (std::uint8_t& b : f) {
    b = std::uint8_t(random() % 4 == 0 ? random() : 0);
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (k % 5 == 4) {
      for (std::uint8_t& b : f) {
        b = std::uint8_t(~b);
      }
    } else if (k != 0) {
      const std::uint32_t at = std::uint32_t(random() % bytes);
      const std::uint32_t n = std::uint32_t(random() % 20);
      for (std::uint32_t i = at; i < bytes && i < at + n; ++i) {
        f[i] = std::uint8_t(random());
      }
    }
    frames.push_back(f);
  }
  return frames;
}

TEST(MivoPlay, GivesBackEveryFrameFromAnyBufferAndWrapsToFrameZero) {
  for (const std::uint32_t piece : {8u, 16u, 64u}) {
    for (const std::uint32_t bytes : {1u, 8u, 63u, 64u, 200u, 1024u}) {
      const std::vector<Bytes> frames = frames_of(bytes, 12, bytes + piece);
      const Stored s = store(frames, piece);
      // The stream in a block of its exact size, for the address sanitizer.
      const std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[s.stream.size() + 1]);
      std::copy(s.stream.begin(), s.stream.end(), stream.get());
      MivoPlayer player = {
          stream.get(), s.held.data(), bytes, piece, std::uint16_t(frames.size()), 0, 0};
      mivo_play_restart(&player);
      // Whatever the buffer held, and nothing past the frame touched.
      Bytes buffer(bytes + 16, kPoison);
      for (std::size_t n = 0; n < 2 * frames.size() + 1; ++n) {
        const std::size_t k = n % frames.size();
        const std::string what =
            "piece " + std::to_string(piece) + " bytes " + std::to_string(bytes);
        ASSERT_EQ(mivo_play_next(&player, buffer.data()), k) << what;
        ASSERT_EQ(Bytes(buffer.begin(), buffer.begin() + bytes), frames[k])
            << what << " frame " << k;
        ASSERT_EQ(Bytes(buffer.begin() + bytes, buffer.end()), Bytes(16, kPoison)) << what;
        if (n == 5) {
          mivo_play_restart(&player);
          ASSERT_EQ(mivo_play_next(&player, buffer.data()), 0u) << what;
          ASSERT_EQ(Bytes(buffer.begin(), buffer.begin() + bytes), frames[0]) << what;
          for (std::size_t again = 1; again <= k; ++again) {
            mivo_play_next(&player, buffer.data());
          }
        }
      }
    }
  }
}

// A piece starts with an empty history: a match reaching before its first
// byte copies zeros, which the exclusive-or leaves as they are. "A" then
// a match of distance 2 and length 7: A 0 A 0 A 0 A 0.
TEST(MivoPlay, AMatchBeforeAPiecesFirstByteCopiesZeros) {
  // Literal 'A' (0 and its 8 bits), then a match (1, distance - 1 = 1,
  // length - 1 = 6), least significant bit first: 17 bits.
  const std::uint32_t code = (0x41u << 1) | (1u << 9) | (1u << 10) | (6u << 14);
  const std::uint8_t stream[] = {std::uint8_t(code), std::uint8_t(code >> 8),
                                 std::uint8_t(code >> 16)};
  const std::uint8_t held[] = {1, 1};
  MivoPlayer player = {stream, held, 8, 8, 2, 0, 0};
  mivo_play_restart(&player);
  Bytes frame(8, kPoison);
  mivo_play_next(&player, frame.data());
  EXPECT_EQ(frame, (Bytes{0x41, 0, 0x41, 0, 0x41, 0, 0x41, 0}));
  // The same piece again as frame 1's difference undoes frame 0.
  player.at = 0;
  mivo_play_next(&player, frame.data());
  EXPECT_EQ(frame, Bytes(8, 0));
}

TEST(MivoPlay, NoFramesOrNoPiecesWriteNothing) {
  const std::uint8_t stream[] = {0, 0};
  const std::uint8_t held[] = {1};
  for (const auto& [frames, piece] : {std::pair<std::uint16_t, std::uint32_t>{0, 8}, {1, 0}}) {
    MivoPlayer player = {stream, held, 8, piece, frames, 0, 0};
    mivo_play_restart(&player);
    Bytes frame(8, kPoison);
    EXPECT_EQ(mivo_play_next(&player, frame.data()), 0u);
    EXPECT_EQ(frame, Bytes(8, kPoison));
  }
}

// Random bytes as the stream, every piece held: wrong frames, but every
// byte written lies in the frame.
TEST(MivoPlay, ADamagedStreamNeverWritesOutsideTheFrame) {
  std::mt19937 random(37);
  for (const std::uint32_t bytes : {5u, 64u, 300u}) {
    // No output byte takes more than 9 bits of stream.
    Bytes stream(4 * bytes * 2 + 16);
    for (std::uint8_t& b : stream) {
      b = std::uint8_t(random());
    }
    // 4 rows of (300 / 8 + 7) / 8 bytes at most.
    const Bytes held(20, 0xFF);
    MivoPlayer player = {stream.data(), held.data(), bytes, 8, 4, 0, 0};
    mivo_play_restart(&player);
    Bytes buffer(bytes + 32, kPoison);
    for (int k = 0; k < 4; ++k) {
      mivo_play_next(&player, buffer.data() + 16);
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16), Bytes(16, kPoison));
      EXPECT_EQ(Bytes(buffer.end() - 16, buffer.end()), Bytes(16, kPoison));
      EXPECT_LE(player.at, stream.size());
    }
  }
}

}  // namespace
