// SPDX-License-Identifier: MIT
#include "inplace.h"

#include <algorithm>

namespace {
// The stream's constants (codec/codec_state.h), as this file reads them.
constexpr int kLiteralBits = 9;
constexpr int kMatchBits = 8;
constexpr std::int64_t kMaxDistance = 16;
// The bounds of mivo_decode's word loop (codec/mivo_decode.c): it runs
// while 13 bytes of input and 24 of room are left.
constexpr std::int64_t kWordsInput = 13;
constexpr std::int64_t kWordsRoom = 24;
}  // namespace

InplaceMargin::InplaceMargin(std::uint64_t stream_size, std::uint64_t decoded_size)
    : stream_size_(std::int64_t(stream_size)), decoded_size_(std::int64_t(decoded_size)) {}

void InplaceMargin::feed(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    bits_ |= std::uint32_t(bytes[i]) << held_;
    held_ += 8;
    ++fed_;
    // A code is complete with 9 bits in hand, and a match with 8 at the
    // end of the stream, as the decoder takes them.
    while (held_ >= kLiteralBits ||
           (fed_ == stream_size_ && held_ >= kMatchBits && (bits_ & 1) != 0)) {
      const bool match = (bits_ & 1) != 0;
      const unsigned rest = (bits_ >> 1) & 0xFF;
      const int width = match ? kMatchBits : kLiteralBits;
      bits_ >>= width;
      held_ -= width;
      if (match) {
        take(true, ((rest >> 4) & 7) + 1, (rest & 15) + 1);
      } else {
        take(false, 1, 0);
      }
    }
  }
}

// A code at a time, each code's bytes read before its output is stored:
// the first byte still to be read after it is the one that holds the next
// code's first bit, unless fewer than 8 bits are left, which the decoder
// drops without reading them (codec/mivo_decode.c).
void InplaceMargin::take(bool match, unsigned length, unsigned distance) {
  if (!in_words_ && !words_ended_ && out_ >= kMaxDistance && decoded_size_ >= kWordsRoom &&
      out_ <= decoded_size_ - kWordsRoom && stream_size_ - bit_ / 8 >= kWordsInput) {
    in_words_ = true;
    ip_ = bit_ / 8;
    m_ = -1 - bit_ % 8;
    budget_ = 0;
    reload();
  }
  const std::int64_t bit = bit_ + (match ? kMatchBits : kLiteralBits);
  const std::int64_t out = out_ + length;
  const std::int64_t read = stream_size_ * 8 - bit >= kMatchBits ? bit / 8 : stream_size_;
  codes_ahead_ = std::max(codes_ahead_, out - read);
  if (in_words_) {
    take_in_words(match, length, distance);
  } else {
    words_ahead_ = std::max(words_ahead_, out - read);
  }
  bit_ = bit;
  out_ = out;
  if (in_words_ && m_ < 0) {
    reload();
  }
}

// In the word loop a match of 2 to 8 bytes that reaches no later than its
// own first byte stores 8 bytes; the input is read next at the next
// reload, 3 bytes on from the last one.
void InplaceMargin::take_in_words(bool match, unsigned length, unsigned distance) {
  const std::int64_t stored = match && length > 1 && length <= distance ? 8 : length;
  words_ahead_ = std::max(words_ahead_, out_ + stored - next_read_);
  m_ -= match ? kMatchBits : kLiteralBits;
}

// mivo_run_words' reload, with the output standing at out_: it checks the
// bounds once for as many reloads as they allow, and leaves the loop when
// they are reached, for good.
void InplaceMargin::reload() {
  const std::int64_t in_last = stream_size_ - kWordsInput;
  const std::int64_t out_last = decoded_size_ - kWordsRoom;
  if (--budget_ < 0) {
    if (ip_ > in_last || out_ > out_last) {
      in_words_ = false;
      words_ended_ = true;
      return;
    }
    budget_ = std::min((in_last - ip_) / 4, (out_last - out_) / 32);
  }
  ip_ += 3;
  m_ += 24;
  next_read_ = ip_;
}

std::uint64_t InplaceMargin::margin(DecodePath path) const {
  // Stored output must stay below the input still to be read, which lies
  // at its place in the buffer: the stream's start is decoded_size +
  // margin - stream_size, and the stream must fit.
  const std::int64_t ahead = path == DecodePath::words ? words_ahead_ : codes_ahead_;
  return std::uint64_t(std::max<std::int64_t>(0, ahead + stream_size_ - decoded_size_));
}

std::uint64_t InplaceMargin::margin() const {
  return std::max(margin(DecodePath::codes), margin(DecodePath::words));
}

std::uint64_t inplace_margin(const std::uint8_t* stream, std::size_t size,
                             std::uint64_t decoded_size) {
  InplaceMargin m(size, decoded_size);
  m.feed(stream, size);
  return m.margin();
}
