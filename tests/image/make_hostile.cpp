// SPDX-License-Identifier: MIT
// Writes the files scripts/image-time.sh measures the picture stage on:
//   mivo_make_hostile FOLDER [JPEG TIMES [ID:MORE...]]
// bomb.png, one gray pixel whose image data inflates to 2 GiB - 1 MiB;
// largest.png, 4096 x 4096 16-bit RGBA, the most rows a PNG within the
// limits can have; and for a progressive JPEG, scans.jpg, its last scan
// 30,000 times more, repeated.jpg, its scans TIMES times, and, given the
// components' ids and how many scans more each AC coefficient of each may
// take, many.jpg, its scans and then those, each of one coefficient and
// no data (hostile::jpeg_one_coefficient_scans).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile.h"

namespace {

bool write(const std::string& path, const hostile::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    std::fputs("usage: mivo_make_hostile FOLDER [JPEG TIMES [ID:MORE...]]\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const std::uint64_t side = 4096;
  bool ok = write(folder + "/bomb.png",
                  hostile::png(1, 1, 8, 0, 0,
                               hostile::zlib_zeros((std::uint64_t(2) << 30) - (1 << 20)))) &&
            write(folder + "/largest.png",
                  hostile::png(side, side, 16, 6, 0, hostile::zlib_zeros(side * (1 + side * 8))));
  if (argc >= 4) {
    std::ifstream in(argv[2], std::ios::binary);
    const hostile::Bytes jpeg((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const hostile::JpegParts parts = hostile::jpeg_parts(jpeg, 0);
    ok = ok && !parts.body.empty() &&
         write(folder + "/scans.jpg", hostile::jpeg_repeated(parts, 1, 30000)) &&
         write(folder + "/repeated.jpg", hostile::jpeg_repeated(parts, std::atoi(argv[3]), 0));
    std::vector<int> ids;
    std::vector<int> more;
    for (int i = 4; i < argc; ++i) {
      const std::string pair = argv[i];
      ids.push_back(std::atoi(pair.c_str()));
      more.push_back(std::atoi(pair.c_str() + pair.find(':') + 1));
    }
    ok = ok && (ids.empty() ||
                write(folder + "/many.jpg", hostile::jpeg_one_coefficient_scans(parts, ids, more)));
  }
  if (!ok) {
    std::fprintf(stderr, "mivo_make_hostile: cannot write the files into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
