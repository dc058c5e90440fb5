// SPDX-License-Identifier: MIT
#include "animation.h"

#include <algorithm>

#include "encoder.h"
#include "listing.h"
#include "player.h"

// Clearing the lowest set bit with b & (b - 1) runs the inner loop once per piece held: 0x16 goes
// to 0x14, 0x10 and 0, which counts 3.
std::uint32_t Animation::held_pieces() const {
  std::uint32_t n = 0;
  for (const std::uint8_t byte : held) {
    for (std::uint8_t b = byte; b != 0; b = std::uint8_t(b & (b - 1))) {
      ++n;
    }
  }
  return n;
}

Animation store_frames(const std::vector<std::uint8_t>& bytes, std::uint32_t frame_bytes,
                       std::uint32_t piece, bool best) {
  Animation a;
  a.frame_bytes = frame_bytes;
  a.piece_size = piece;
  // A frame size of 0 gives no frames instead of a division by zero. Bytes after the last whole
  // frame are left out.
  a.frames = frame_bytes == 0 ? 0 : std::uint32_t(bytes.size() / frame_bytes);
  a.pieces = MIVO_PIECES(frame_bytes, piece);
  // held_bytes() is worked out from a.pieces, so this must come after pieces is set. With 10
  // pieces each frame's row has 2 bytes, all bits clear until a piece is kept.
  a.held.assign(std::size_t(a.frames) * a.held_bytes(), 0);
  const auto call = best ? mivo_encode_pieces_best : mivo_encode_pieces;
  std::vector<std::uint8_t> kept;
  for (std::uint32_t k = 0; k < a.frames; ++k) {
    a.frame_offsets.push_back(std::uint32_t(a.stream.size()));
    const std::uint8_t* const now = bytes.data() + std::size_t(k) * frame_bytes;
    // The pieces that changed, one after another: every one but the
    // frame's last is a whole piece, so they are pieces of their own
    // concatenation, and mivo_encode_pieces cuts them as the player reads
    // them.
    kept.clear();
    for (std::uint32_t j = 0; j < a.pieces; ++j) {
      const std::uint32_t from = j * piece;
      // Only the last piece can be cut short: with frames of 100 bytes and pieces of 64, piece 1
      // starts at 64 and has 36 bytes.
      const std::uint32_t n = std::min(piece, frame_bytes - from);
      const std::size_t at = kept.size();
      kept.insert(kept.end(), now + from, now + from + n);
      // Frame 0 keeps every piece, even one that is all zeros, because it has no frame before it
      // to differ from.
      bool changed = k == 0;
      if (k != 0) {
        const std::uint8_t* const before = now - frame_bytes + from;
        for (std::uint32_t i = 0; i < n; ++i) {
          // The exclusive-or is made in place on the copy just appended, and is 0 exactly where
          // the two frames agree; one other byte is enough to keep the piece.
          kept[at + i] = std::uint8_t(kept[at + i] ^ before[i]);
          changed = changed || kept[at + i] != 0;
        }
      }
      if (changed) {
        a.held[std::size_t(k) * a.held_bytes() + j / 8] |= std::uint8_t(1u << (j % 8));
      } else {
        // Takes the unchanged piece back off, so that the next one follows the last piece kept;
        // its bit in held stays clear.
        kept.resize(at);
      }
    }
    const auto n = std::uint32_t(kept.size());
    std::vector<std::uint8_t> out(MIVO_ENCODE_BOUND(n) + 1);
    out.resize(call(kept.data(), n, piece, out.data(), std::uint32_t(out.size()), nullptr));
    a.stream.insert(a.stream.end(), out.begin(), out.end());
  }
  // With this entry frame k runs from frame_offsets[k] to frame_offsets[k + 1], the last frame
  // included.
  a.frame_offsets.push_back(std::uint32_t(a.stream.size()));
  return a;
}

std::vector<std::uint8_t> play_frames(const Animation& animation) {
  std::vector<std::uint8_t> frames;
  // One buffer serves the whole run: a later frame is stored as its difference from the one
  // before, so the buffer must still hold that frame when mivo_play_next is called again.
  std::vector<std::uint8_t> frame(animation.frame_bytes);
  MivoPlayer player = {animation.stream.data(),
                       animation.held.data(),
                       animation.frame_bytes,
                       animation.piece_size,
                       std::uint16_t(animation.frames),
                       0,
                       0};
  mivo_play_restart(&player);
  for (std::uint32_t k = 0; k < animation.frames; ++k) {
    mivo_play_next(&player, frame.data());
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  return frames;
}

namespace {

// Ends a line after per_line values and after the last one: 10 values at 8 per line make lines of
// 8 and 2. No values give empty text.
template <typename T>
std::string entries(const std::vector<T>& values, std::size_t per_line) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += (k % per_line == 0 ? "" : " ") + std::to_string(values[k]) + "u,";
    text += k % per_line == per_line - 1 || k + 1 == values.size() ? "\n" : "";
  }
  return text;
}

}  // namespace

std::string animation_header(HeaderOptions options, const Animation& a,
                             const std::vector<std::uint32_t>& delays) {
  const std::string& array = options.array;
  // Widened before multiplying, so that the size of all frames together does not wrap at 32 bits.
  options.decoded_size = std::uint64_t(a.frames) * a.frame_bytes;
  options.pieces = {};
  const auto macro = [&array](const char* name, std::uint64_t value) {
    return "#define " + array + name + " " + std::to_string(value) + "u";
  };
  options.extra_lines.push_back(macro("_FRAMES", a.frames));
  options.extra_lines.push_back(macro("_FRAME_BYTES", a.frame_bytes));
  options.extra_lines.push_back(macro("_PIECE_SIZE", a.piece_size));
  options.extra_lines.push_back(macro("_PIECES", a.pieces));
  options.extra_lines.push_back(macro("_HELD_BYTES", a.held_bytes()));
  std::string text = header_text(options, a.stream.data(), a.stream.size());
  // Before the guard's #endif.
  const std::string guard_end = "\n#endif\n";
  // Relies on header_text ending in exactly guard_end: the tail is cut by length alone and put
  // back after the tables, so a change to that ending must be made here too.
  text.resize(text.size() - guard_end.size());
  // The largest offset is the last, the stream's size itself: 65535 still fits 16 bits, 65536 does
  // not.
  const char* const offset_type = a.stream.size() < 65536 ? "uint16_t" : "uint32_t";
  const char* const delay_type =
      std::all_of(delays.begin(), delays.end(), [](std::uint32_t d) { return d < 65536; })
          ? "uint16_t"
          : "uint32_t";
  std::vector<unsigned> held(a.held.begin(), a.held.end());
  text +=
      std::string("\n#include <stdint.h>\n\n/* How long each frame shows, in milliseconds. */\n") +
      "static const " + delay_type + " " + array + "_DELAYS[" + array +
      "_FRAMES] MIVO_ARRAY_ATTRIBUTES = {\n" + entries(delays, 8) +
      "};\n\n/* Frame k's pieces start at byte " + array +
      "_FRAME_OFFSETS[k] of the array;\n * the last entry is its size. */\nstatic const " +
      offset_type + " " + array + "_FRAME_OFFSETS[" + array +
      "_FRAMES + 1] MIVO_ARRAY_ATTRIBUTES = {\n" + entries(a.frame_offsets, 8) +
      "};\n\n/* Frame k stores piece j when bit j % 8 of byte k * " + array +
      "_HELD_BYTES + j / 8\n * is set. */\nstatic const unsigned char " + array + "_HELD[" + array +
      "_FRAMES * " + array + "_HELD_BYTES] MIVO_ARRAY_ATTRIBUTES = {\n" + entries(held, 16) +
      "};\n";
  return text + guard_end;
}
