// SPDX-License-Identifier: MIT
// The calls that the page and the npm package make into WebAssembly: the
// codec over a whole buffer, and the tool's own listing and header writers,
// so that the browser writes the very bytes the tool writes. Each call
// leaves its output in one result buffer, which the caller copies out
// before its next call; JavaScript is single-threaded, so one is enough.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decoder.h"
#include "encoder.h"
#include "header.h"
#include "report.h"

namespace {

std::string result;

// The "0x..," entries of stream[0..size), which the listing and the
// header share.
std::string entries(const std::uint8_t* stream, std::uint32_t size) {
  std::string text;
  append_entries(text, stream, size, 0);
  return text;
}

}  // namespace

extern "C" {

// Room for n bytes of input, freed with mivo_web_free; null when memory is
// exhausted.
void* mivo_web_alloc(std::uint32_t n) { return std::malloc(n == 0 ? 1 : n); }

void mivo_web_free(void* p) { std::free(p); }

const char* mivo_web_result() { return result.data(); }

std::uint32_t mivo_web_result_size() { return static_cast<std::uint32_t>(result.size()); }

// The stream of in[0..n) into the result, the parse of encode_step_best
// when `best` is non-zero; 0 when the input is too long for one stream or
// memory is exhausted.
int mivo_web_encode(const std::uint8_t* in, std::uint32_t n, int best) {
  if (n > MIVO_ENCODE_MAX_INPUT) {
    return 0;
  }
  result.assign(MIVO_ENCODE_BOUND(n), '\0');
  auto* const out = reinterpret_cast<std::uint8_t*>(&result[0]);
  const std::uint32_t cap = static_cast<std::uint32_t>(result.size());
  const std::uint32_t size =
      best != 0 ? mivo_encode_best(in, n, out, cap) : mivo_encode(in, n, out, cap);
  result.resize(size);
  return 1;
}

// What stream[0..n) decodes to into the result; 0 when the stream is too
// long to decode in one piece.
int mivo_web_decode(const std::uint8_t* stream, std::uint32_t n) {
  const std::uint32_t size = mivo_decode(stream, n, nullptr, 0);
  if (size == MIVO_DECODE_TOO_LONG) {
    return 0;
  }
  result.assign(size, '\0');
  mivo_decode(stream, n, reinterpret_cast<std::uint8_t*>(&result[0]), size);
  return 1;
}

// NAME.txt of stream[0..n) into the result.
void mivo_web_listing(const std::uint8_t* stream, std::uint32_t n) {
  result = listing_header(n) + entries(stream, n);
}

// NAME.h of stream[0..n), which decodes to `decoded_size` bytes, with the
// array `array` (a null-terminated identifier), into the result: the
// listing's entries between the header's start and end, as the tool
// writes it.
void mivo_web_header(const std::uint8_t* stream, std::uint32_t n, std::uint32_t decoded_size,
                     const char* array) {
  result = header_start(array, n, decoded_size) + entries(stream, n) + header_end(n);
}

// The array's name the tool gives the file `name` into the result.
void mivo_web_array_name(const char* name) { result = array_name_for(name); }

// Whether `text` may name the array (--name).
int mivo_web_is_array_name(const char* text) { return is_array_name(text) ? 1 : 0; }
}
