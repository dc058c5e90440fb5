/* SPDX-License-Identifier: MIT */
// The margin of an asset's in-place decoding (<array>_INPLACE_MARGIN):
// the bytes by which a buffer must exceed the decoded size so that
// mivo_decode unpacks the stream copied to the buffer's end into its start
// (the contract beside mivo_decode in codec/decoder.h). A pure function of
// the stream's bytes, taken by replaying how each of the decoder's paths
// reads the input and stores the output.
#ifndef MIVO_INPLACE_H
#define MIVO_INPLACE_H

#include <cstddef>
#include <cstdint>

// The ways mivo_decode goes through a stream on the cores it is built for
// (codec/platform.h): a code at a time, reading the bytes of each code
// before it stores its output (the careful loop, the fast codes, the one
// loop), or with words in the middle of the stream (MIVO_WORDS), which
// load 4 bytes of input 3 bytes apart and store 8 bytes for a short match.
enum class DecodePath { codes, words };

// Fed the stream in pieces of any size, in order; sizes known ahead.
class InplaceMargin {
 public:
  InplaceMargin(std::uint64_t stream_size, std::uint64_t decoded_size);
  void feed(const std::uint8_t* bytes, std::size_t n);
  // The margin for one path, and the largest over every path, which the
  // header gives; both once the whole stream has been fed.
  std::uint64_t margin(DecodePath path) const;
  std::uint64_t margin() const;

 private:
  void take(bool match, unsigned length, unsigned distance);
  void take_in_words(bool match, unsigned length, unsigned distance);
  void reload();

  std::int64_t stream_size_;
  std::int64_t decoded_size_;
  std::int64_t fed_ = 0;
  std::uint32_t bits_ = 0;  // bits fed and not yet taken, the next lowest
  int held_ = 0;            // how many
  std::int64_t bit_ = 0;    // the next code's bit position in the stream
  std::int64_t out_ = 0;    // bytes decoded so far
  // For each path, the most by which the output stored runs ahead of the
  // first byte of input still to be read, over the whole decoding.
  std::int64_t codes_ahead_ = 0;
  std::int64_t words_ahead_ = 0;
  // The word loop's state (codec/decoder_words.h): whether it runs, and
  // whether it has run and ended, after which the call never returns to it;
  // its input pointer, its bits in hand less 9, its reloads before the next
  // check, and the input it reads next.
  bool in_words_ = false;
  bool words_ended_ = false;
  std::int64_t ip_ = 0;
  std::int64_t m_ = 0;
  std::int64_t budget_ = 0;
  std::int64_t next_read_ = 0;
};

// The margin of the whole stream, worst over the paths.
std::uint64_t inplace_margin(const std::uint8_t* stream, std::size_t size,
                             std::uint64_t decoded_size);

#endif
