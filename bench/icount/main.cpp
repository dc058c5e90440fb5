// SPDX-License-Identifier: MIT
// Bare-metal benchmark for the MPS2 AN385 board (a Cortex-M3): drives the
// codec over four inputs held in flash, each drive loop bracketed by the
// markers that the instruction counter outside looks for (see probe.S).
//
// It prints one line per measurement over semihosting, in the order of the
// measurements, which the counter pairs with its counts:
//   calibrate <name> <instructions expected> ok
//   decode <loop or call> <input> <output bytes> ok|bad
//   encode <step or call> <input> <input bytes> ok|bad
// "ok" means the output was exactly the original (decoding) or exactly the
// stream the host made (encoding). It then ends the emulation with status 0
// if every output was right and 1 otherwise, a fault included.
#include <stdint.h>

#include "board.h"
#include "decoder.h"
#include "encoder.h"

// What a drive function works on. The first word is read by the
// calibrate_* functions in probe.S as their number of rounds.
struct Job {
  uint32_t len;
  const uint8_t* in;
  uint8_t* out;
  CodecState state;
};

using Drive = uint32_t (*)(Job*);

// In probe.S.
extern "C" {
uint32_t measure(Drive drive, Job* job);
uint32_t calibrate_empty(Job* job);
uint32_t calibrate_loop(Job* job);
uint32_t calibrate_it(Job* job);
uint32_t calibrate_calls(Job* job);
}

namespace {

// Each input as the host saw it: its bytes, the stream mivo wrote for it,
// and the stream of mivo_encode_step_best.
const uint8_t splash_raw[] = {
#include "splash.bmp.raw.txt"
};
const uint8_t splash_enc[] = {
#include "splash.bmp.txt"
};
const uint8_t splash_best[] = {
#include "splash.bmp.best.txt"
};
const uint8_t text_raw[] = {
#include "alice-8k.txt.raw.txt"
};
const uint8_t text_enc[] = {
#include "alice-8k.txt.txt"
};
const uint8_t text_best[] = {
#include "alice-8k.txt.best.txt"
};
const uint8_t random_raw[] = {
#include "random-4k.bin.raw.txt"
};
const uint8_t random_enc[] = {
#include "random-4k.bin.txt"
};
const uint8_t random_best[] = {
#include "random-4k.bin.best.txt"
};
const uint8_t zeros_raw[] = {
#include "zeros-4k.bin.raw.txt"
};
const uint8_t zeros_enc[] = {
#include "zeros-4k.bin.txt"
};
const uint8_t zeros_best[] = {
#include "zeros-4k.bin.best.txt"
};

struct Bytes {
  const uint8_t* data;
  uint32_t size;
};

template <uint32_t N>
constexpr Bytes bytes(const uint8_t (&a)[N]) {
  return Bytes{a, N};
}

struct Input {
  const char* name;
  Bytes raw;
  Bytes stream;
  Bytes best;
};

const Input kInputs[] = {
    {"splash.bmp", bytes(splash_raw), bytes(splash_enc), bytes(splash_best)},
    {"text", bytes(text_raw), bytes(text_enc), bytes(text_best)},
    {"random", bytes(random_raw), bytes(random_enc), bytes(random_best)},
    {"zeros", bytes(zeros_raw), bytes(zeros_enc), bytes(zeros_best)},
};

// Where every drive loop stores its output: RAM, as a firmware's buffer.
// Room for the largest output, a stream of literals only (9 bits a byte).
constexpr uint32_t kLargest = sizeof text_raw;
uint8_t buffer[kLargest + kLargest / 8 + 2];

// The drive loops, as a firmware writes them. Each stores every byte it is
// handed into job->out and returns how many it stored. The job's fields are
// copied first: a firmware's loop has its buffers' addresses and lengths
// in registers or as constants, and the step, which is given a pointer
// into the job, could otherwise change them as far as the compiler knows.

// The whole stream as one input buffer, then the end of input.
uint32_t decode_whole(Job* job) {
  CodecState* const state = &job->state;
  const uint8_t* const in = job->in;
  uint8_t* const out = job->out;
  uint32_t len = job->len;
  uint8_t byte = 0;
  uint32_t n = 0;
  for (;;) {
    const CodecResult r = decode_step(state, &byte, in, len, nullptr);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
    } else if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else {
      return n;
    }
  }
}

// The README's loop: one packed byte per call.
uint32_t decode_bytewise(Job* job) {
  CodecState* const state = &job->state;
  const uint8_t* const in = job->in;
  uint8_t* const out = job->out;
  const uint32_t size = job->len;
  uint8_t byte = 0;
  uint32_t n = 0;
  uint32_t at = 0;
  for (;;) {
    const uint32_t len = at < size ? 1 : 0;
    const CodecResult r = decode_step(state, &byte, in + at, len, nullptr);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
    } else if (r == CODEC_NEED_INPUT) {
      ++at;
    } else {
      return n;
    }
  }
}

// One call into the whole output buffer.
uint32_t decode_one_shot(Job* job) { return mivo_decode(job->in, job->len, job->out, kLargest); }

// The whole stream as one input buffer, the output in pieces of 64 bytes
// stored where they belong, as a firmware short of RAM would hand each
// piece on.
uint32_t decode_pieces(Job* job) {
  CodecState* const state = &job->state;
  const uint8_t* const in = job->in;
  uint8_t* const out = job->out;
  uint32_t len = job->len;
  uint32_t n = 0;
  for (;;) {
    uint32_t written = 0;
    const CodecResult r = mivo_decode_buffer(state, out + n, 64, in, len, &written);
    n += written;
    if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else if (r == CODEC_DONE) {
      return n;
    }
  }
}

// The whole input as one buffer; a non-empty stream ends with one byte
// held in the output buffer.
template <CodecStep kStep>
uint32_t encode_whole(Job* job) {
  CodecState* const state = &job->state;
  const uint8_t* const in = job->in;
  uint8_t* const out = job->out;
  uint32_t len = job->len;
  uint8_t byte = 0;
  uint32_t n = 0;
  for (;;) {
    const CodecResult r = kStep(state, &byte, in, len, nullptr);
    if (r == CODEC_OUTPUT_FULL) {
      out[n++] = byte;
    } else if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else {
      out[n++] = byte;
      return n;
    }
  }
}

// The one-shot call, into the whole buffer.
template <uint32_t (*kEncode)(const uint8_t*, uint32_t, uint8_t*, uint32_t)>
uint32_t encode_one_shot(Job* job) {
  return kEncode(job->in, job->len, job->out, sizeof buffer);
}

// The resumable call with the whole input as one piece, then the end of
// input, into the whole buffer.
template <CodecResult (*kEncode)(CodecState*, uint8_t*, uint32_t, const uint8_t*, uint32_t,
                                 uint32_t*)>
uint32_t encode_pieces(Job* job) {
  CodecState* const state = &job->state;
  uint8_t* const out = job->out;
  uint32_t len = job->len;
  uint32_t n = 0;
  for (;;) {
    uint32_t written = 0;
    const CodecResult r = kEncode(state, out + n, sizeof buffer - n, job->in, len, &written);
    n += written;
    if (r == CODEC_NEED_INPUT) {
      len = 0;
    } else if (r == CODEC_DONE) {
      return n;
    }
  }
}

void report(const char* kind, const char* what, const char* input, uint32_t n, bool ok) {
  print(kind);
  print(" ");
  print(what);
  if (input != nullptr) {
    print(" ");
    print(input);
  }
  print(" ");
  print_number(n, 10);
  print(ok ? " ok\n" : " bad\n");
}

bool same(const uint8_t* a, const uint8_t* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

Job job_for(Bytes in) {
  Job job = {};
  job.len = in.size;
  job.in = in.data;
  job.out = buffer;
  return job;
}

// Runs `drive` over `in` between the markers and checks that it stored
// exactly `want`.
bool run(const char* kind, const char* what, const char* input, Drive drive, Bytes in, Bytes want,
         uint32_t per) {
  for (uint8_t& b : buffer) {
    b = 0x5a;
  }
  Job job = job_for(in);
  const uint32_t n = measure(drive, &job);
  const bool ok = n == want.size && same(buffer, want.data, n);
  report(kind, what, input, per, ok);
  return ok;
}

void calibrate(const char* name, Drive drive, uint32_t rounds, uint32_t expected) {
  Job job = {};
  job.len = rounds;
  measure(drive, &job);
  report("calibrate", name, nullptr, expected, true);
}

// The word loop of the buffer calls takes a form of its own on this core,
// which the host's tests never run: outside the count, random bit strings
// (matches longer than their distance and reaching before the start
// among them) through mivo_decode, whole and into a short buffer, and
// through mivo_decode_buffer in pieces of every size from 1 to 24 bytes, each
// against decode_step.
constexpr uint32_t kCheckLargest = 240;
uint8_t check_stream[kCheckLargest];
uint8_t check_want[8 * kCheckLargest];
uint8_t check_got[8 * kCheckLargest + 8];

bool buffer_calls_match_the_step() {
  uint32_t seed = 2026;
  bool ok = true;
  for (uint32_t trial = 0; trial < 24; ++trial) {
    const uint32_t len = trial * 10;
    for (uint32_t i = 0; i < len; ++i) {
      seed = seed * 1664525u + 1013904223u;
      check_stream[i] = uint8_t(seed >> 24);
    }
    CodecState state = {};
    uint8_t byte = 0;
    uint32_t want = 0;
    uint32_t in_len = len;
    for (;;) {
      const CodecResult r = decode_step(&state, &byte, check_stream, in_len, nullptr);
      if (r == CODEC_OUTPUT_FULL) {
        check_want[want++] = byte;
      } else if (r == CODEC_NEED_INPUT) {
        in_len = 0;
      } else {
        break;
      }
    }
    const uint32_t caps[] = {want, want / 2};
    for (const uint32_t cap : caps) {
      for (uint8_t& b : check_got) {
        b = 0x5a;
      }
      const uint32_t n = mivo_decode(check_stream, len, check_got, cap);
      ok &= n == want && same(check_got, check_want, cap) && check_got[cap] == 0x5a;
    }
    const uint32_t piece = 1 + trial % 40;
    CodecState pieces = {};
    uint32_t got = 0;
    in_len = len;
    for (;;) {
      uint32_t written = 0;
      const CodecResult r =
          mivo_decode_buffer(&pieces, check_got + got, piece, check_stream, in_len, &written);
      got += written;
      if (got > want) {
        return false;
      }
      if (r == CODEC_NEED_INPUT) {
        in_len = 0;
      } else if (r == CODEC_DONE) {
        break;
      }
    }
    ok &= got == want && same(check_got, check_want, want);
  }
  return ok;
}

}  // namespace

extern "C" bool board_main() {
  calibrate("empty", calibrate_empty, 0, 1);
  calibrate("loop-1", calibrate_loop, 1, 2 + 2 * 1);
  calibrate("loop-1000", calibrate_loop, 1000, 2 + 2 * 1000);
  calibrate("it-1000", calibrate_it, 1000, 2 + 5 * 1000);
  calibrate("calls-1000", calibrate_calls, 1000, 5 + 7 * 1000);

  bool ok = true;
  for (const Input& in : kInputs) {
    ok &= run("decode", "whole", in.name, decode_whole, in.stream, in.raw, in.raw.size);
    ok &= run("decode", "bytewise", in.name, decode_bytewise, in.stream, in.raw, in.raw.size);
    ok &= run("decode", "mivo_decode", in.name, decode_one_shot, in.stream, in.raw, in.raw.size);
    ok &=
        run("decode", "mivo_decode_buffer", in.name, decode_pieces, in.stream, in.raw, in.raw.size);
    ok &= run("encode", "encode_step", in.name, encode_whole<encode_step>, in.raw, in.stream,
              in.raw.size);
    ok &= run("encode", "mivo_encode_step_best", in.name, encode_whole<mivo_encode_step_best>,
              in.raw, in.best, in.raw.size);
    ok &= run("encode", "mivo_encode", in.name, encode_one_shot<mivo_encode>, in.raw, in.stream,
              in.raw.size);
    ok &= run("encode", "mivo_encode_best", in.name, encode_one_shot<mivo_encode_best>, in.raw,
              in.best, in.raw.size);
    ok &= run("encode", "mivo_encode_buffer", in.name, encode_pieces<mivo_encode_buffer>, in.raw,
              in.stream, in.raw.size);
    ok &= run("encode", "mivo_encode_buffer_best", in.name, encode_pieces<mivo_encode_buffer_best>,
              in.raw, in.best, in.raw.size);
  }
  const bool checked = buffer_calls_match_the_step();
  print(checked ? "the buffer calls match decode_step on random bit strings\n"
                : "the buffer calls differ from decode_step on a random bit string\n");
  ok &= checked;
  print(ok ? "every output matches\n" : "some output differs\n");
  return ok;
}
