/* SPDX-License-Identifier: MIT */
// Streams whose every byte is known, shared by the codec tests, the fuzz
// seeds and the benchmarks.
#ifndef MIVO_TESTS_VECTORS_H
#define MIVO_TESTS_VECTORS_H

#include <string>

struct StreamVector {
  const char* name;
  // The decoded bytes.
  std::string plain;
  // The codes of the stream in order: "L" is a literal of the next plain
  // byte, "Md,l" a match of distance d and length l. Null for a stream that
  // holds no whole code.
  const char* codes;
  // The stream bytes in hex, or null where only the codes are known.
  const char* stream;
  // False for streams that only a decoder ever sees (matches before the
  // start, partial codes).
  bool encoder_writes;
};

inline const StreamVector kStreamVectors[] = {
    {"Empty", "", "", "", true},
    {"OneByte", "a", "L", "c2 00", true},
    {"TwoBytes", "ab", "L L", "c2 88 01", true},
    {"ShortInputIsAllLiterals", "xyzxyz", "L L L L L L", "f0 e4 d1 83 27 8f 1e", true},
    {"RunOfTwentyFive", std::string(25, 'a'), "L M1,1 M2,2 M4,4 M8,8 M16,8 M16,1",
     "c2 02 46 ce de ff 3f 00", true},
    {"ShortInputLooksBackItsLengthLessEight", std::string(9, 'a'),
     "L M1,1 M1,1 M1,1 M1,1 M1,1 M1,1 M1,1 M1,1", nullptr, true},
    {"DistanceEightUnexaminedAtShortEnd", "abcdefghabcd", "L L L L L L L L L L L L", nullptr, true},
    {"TwoMatchesOfFour", "abcdefghabcdabcd", "L L L L L L L L M8,4 M4,4", nullptr, true},
    {"EndsWithMatchOfEight", "abcdefghabcdefgh", "L L L L L L L L M8,8",
     "c2 88 19 43 a6 8c 99 33 68 ef", true},
    {"OldestDistanceWins", "abcabcabcabcabcabc", "L L L M3,3 M6,6 M9,6", "c2 88 19 2b 5a 8d 05",
     true},
    {"HelloHelloHello", "Hello, Hello, Hello!", nullptr, "90 94 61 0b f0 86 05 48 73 a3 10", true},
    {"MatchBeforeStartGivesZero", std::string(1, '\0'), "M1,1", "01", false},
    {"LongestFarthestMatchBeforeStart", std::string(8, '\0'), "M16,8", "ff", false},
    {"LengthBeyondDistanceRepeats", std::string("ab\0\0a", 5), "L L M4,3", nullptr, false},
    {"LoneHalfLiteral", "", nullptr, "c2", false},
};

// What mivo_encode_step_best writes for some of the same texts: a match may run
// into the bytes it repeats, and at the end of a short input every byte
// already encoded is history.
struct BestVector {
  const char* name;
  std::string plain;
  const char* codes;
};

inline const BestVector kBestVectors[] = {
    {"Empty", "", ""},
    {"OneByte", "a", "L"},
    {"RunOfTwentyFive", std::string(25, 'a'), "L M1,8 M9,8 M16,8"},
    {"ShortInputRepeats", "xyzxyz", "L L L M3,3"},
    {"DistanceEightAtShortEnd", "abcdefghabcd", "L L L L L L L L M8,4"},
    {"EndsWithMatchOfEight", "abcdefghabcdefgh", "L L L L L L L L M8,8"},
    {"OldestDistanceWins", "abcabcabcabcabcabc", "L L L M3,8 M9,7"},
};

#endif
