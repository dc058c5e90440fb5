// SPDX-License-Identifier: MIT
#include "frame_phases.h"

#include <cstdio>

#include "animation.h"
#include "frames.h"
#include "header.h"
#include "listing.h"
#include "output_file.h"
#include "platform.h"
#include "report.h"

namespace {

// Reads the whole file `name` into `bytes`.
Failure read_file(const std::string& name, std::vector<std::uint8_t>& bytes,
                  unsigned& permissions) {
  std::string reason;
  std::FILE* const source = platform::open_to_read(name, reason);
  if (source == nullptr) {
    return {text::input_open_failed, name, reason};
  }
  // Asked of the open file rather than of its name, so that they belong to the very file whose
  // bytes are read.
  permissions = platform::permissions_of(source);
  constexpr std::size_t kBlock = std::size_t(1) << 16;
  std::size_t n = 0;
  do {
    // Grows the buffer by a block, reads into the new part, then trims it to what arrived. A file
    // of 70000 bytes takes reads of 65536 and 4464; one of exactly 65536 takes a second read that
    // returns 0.
    bytes.resize(bytes.size() + kBlock);
    n = std::fread(bytes.data() + bytes.size() - kBlock, 1, kBlock, source);
    bytes.resize(bytes.size() - kBlock + n);
  } while (n == kBlock);
  Failure failure;
  // A short read ends the loop both at the end of the file and on an error, so only ferror tells
  // them apart. The reason is taken before fclose, which may change errno.
  if (std::ferror(source) != 0) {
    failure = {text::input_read_failed, name, platform::errno_reason()};
  }
  std::fclose(source);
  return failure;
}

// Callers rule out Error::none first, since the default would report it as a damaged picture.
const char* image_failure(mivo::image::Error error) {
  switch (error) {
    case mivo::image::Error::not_an_image:
      return text::not_an_image;
    case mivo::image::Error::too_large:
      return text::image_too_large;
    default:
      return text::image_damaged;
  }
}

// What the conversion hands on: every frame's bytes one after another.
struct Converted {
  // The size of the first frame, which every later frame must match.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
  // One entry for each frame, so its size also serves as the frame count.
  std::vector<std::uint32_t> delays;
  // Those of the first input, given to every output.
  unsigned permissions = 0;
};

std::string size_of(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

Failure convert_all(const std::vector<std::string>& inputs, const PackOptions& options,
                    const FrameOptions& frames, Converted& c) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& name = inputs[i];
    std::vector<std::uint8_t> file;
    unsigned permissions = 0;
    Failure failure = read_file(name, file, permissions);
    if (failure.line != nullptr) {
      return failure;
    }
    if (i == 0) {
      c.permissions = permissions;
    }
    const mivo::image::Frames decoded = mivo::image::decode_frames(file.data(), file.size());
    if (decoded.error != mivo::image::Error::none) {
      return {image_failure(decoded.error), name, mivo::image::message(decoded.error)};
    }
    for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
      const mivo::image::Pixels& pixels = decoded.frames[k];
      // No delay stored yet means that this is the very first frame, which sets the size for the
      // later frames of its own file as well as for the other files.
      if (c.delays.empty()) {
        c.width = pixels.width;
        c.height = pixels.height;
      } else if (pixels.width != c.width || pixels.height != c.height) {
        return {text::frames_differ, name,
                "a frame of " + size_of(pixels.width, pixels.height) + " where " + inputs[0] +
                    " gives " + size_of(c.width, c.height) +
                    "; every frame of an animation has one size"};
      }
      // Counts the frame about to be added, before converting it: with three frames of 100x50
      // held, the fourth is tested as 4 * 100 * 50 = 20000 pixels. The multiplication is done in
      // 64 bits, and 65535 frames already held refuse one more.
      if ((c.delays.size() + 1) * std::uint64_t(c.width) * c.height > mivo::image::kMaxPixels ||
          c.delays.size() == 65535) {
        return {text::image_too_large, name,
                "the frames hold more than " + std::to_string(mivo::image::kMaxPixels) +
                    " pixels, or 65535 frames, in all"};
      }
      std::vector<std::uint8_t> bytes;
      const mivo::image::Error error = mivo::image::convert_pixels(pixels, options.picture, bytes);
      if (error != mivo::image::Error::none) {
        return {image_failure(error), name, mivo::image::message(error)};
      }
      c.bytes.insert(c.bytes.end(), bytes.begin(), bytes.end());
      // A negative delay means that the file gave none, so the default applies; a delay of 0 is
      // kept as it is.
      c.delays.push_back(decoded.delays[k] >= 0 ? std::uint32_t(decoded.delays[k]) : frames.delay);
    }
  }
  return {};
}

// Writes `bytes` to `name` in `output`, not yet committed.
Failure write_to(OutputFile& output, const std::string& name, OutputFile::Mode mode,
                 unsigned permissions, const std::string& bytes) {
  std::string reason;
  // Nothing takes its final name here: the caller must still commit the output, or abandon it when
  // this fails.
  std::FILE* const sink = output.open(name, mode, OutputFile::Older::replace, permissions, reason);
  if (sink == nullptr) {
    return {text::output_open_failed, name, reason};
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), sink) != bytes.size()) {
    return {text::output_write_failed, name, platform::errno_reason()};
  }
  return {};
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Commits `output`, made from the stream, and removes it again when
// another program has replaced the stream meanwhile.
Failure commit(OutputFile& output, OutputFile* second, const Names& names,
               const platform::FileId& stream) {
  std::string reason;
  // With a second output, both are committed by one call, so that a listing and its header belong
  // together. A failure names the first output, whichever of the two caused it.
  const bool committed =
      second != nullptr ? commit_together(output, *second, reason) : output.commit(reason);
  if (!committed) {
    return {text::output_write_failed, output.final_name(), reason};
  }
  // Checked after the commit, so that a replacement made while the output was being written or
  // committed is noticed too. What was just committed would describe a stream that is no longer
  // there.
  if (platform::id_of(names.packed) != stream) {
    // Whether the removal works is not reported, since the replaced stream is the failure to tell.
    std::string ignored;
    platform::remove_file(output.final_name(), ignored);
    if (second != nullptr) {
      platform::remove_file(second->final_name(), ignored);
    }
    return {text::packed_open_failed, names.packed, "replaced by another program during this run"};
  }
  return {};
}

// Ends the phase's line either way. On success the output must already be committed, since nothing
// here does so.
bool finish(const Failure& failure, OutputFile& output, const std::string& done, Lines& lines) {
  if (failure.line != nullptr) {
    output.abandon();
    lines.failed(failure);
    return false;
  }
  lines.done(done);
  return true;
}

}  // namespace

bool pack_frames(const std::vector<std::string>& inputs, const Names& names,
                 const PackOptions& options, const FrameOptions& frames, Lines& lines) {
  lines.begin(text::converting);
  Converted c;
  Failure failure = convert_all(inputs, options, frames, c);
  std::uint32_t piece = frames.piece;
  // The rows can be turned into bytes only now, because the width and layout size of a frame are
  // known after the conversion. The result overrides frames.piece.
  if (failure.line == nullptr && options.band_rows != 0) {
    const std::string refusal =
        mivo::image::band_refusal(options.picture.layout, c.width, options.band_rows);
    if (!refusal.empty()) {
      failure = {text::band_refused, inputs[0], refusal};
    } else {
      piece = mivo::image::band_piece(
          options.picture.layout, c.width, options.band_rows,
          mivo::image::converted_size(options.picture.layout, c.width, c.height));
    }
  }
  if (failure.line != nullptr) {
    lines.failed(failure);
    return false;
  }
  // One value serves the whole animation, since convert_all() refuses frames of differing sizes.
  const std::uint32_t frame_bytes =
      std::uint32_t(mivo::image::converted_size(options.picture.layout, c.width, c.height));
  {
    std::string done = text::done_frames;
    // The "%s" is filled by hand, leaving the byte count and KB for fill_size(). Twelve frames of
    // 128x64 give "12 x 128x64 " and the layout's name.
    done.replace(done.find("%s"), 2,
                 std::to_string(c.delays.size()) + " x " + size_of(c.width, c.height) + " " +
                     mivo::image::layout_name(options.picture.layout));
    lines.done(fill_size(done.c_str(), c.bytes.size()));
  }

  // Compression: the files made from an older stream go before the new one
  // takes its name, under held interruptions, as pack() does: the header
  // before its listing, the preview before the unpacked frames.
  lines.begin(text::compressing);
  const Animation animation = store_frames(c.bytes, frame_bytes, piece, options.best);
  OutputFile packed;
  std::string reason;
  std::vector<const std::string*> stale;
  // The older header is listed only when this run writes a new one, and the preview likewise; the
  // listing and the unpacked frames are made by every run. The pointers refer into `names`, which
  // outlives them.
  if (options.header) {
    stale.push_back(&names.header);
  }
  stale.push_back(&names.listing);
  if (options.preview) {
    stale.push_back(&names.preview);
  }
  stale.push_back(&names.unpacked);
  failure = write_to(packed, names.packed, OutputFile::Mode::binary, c.permissions,
                     as_text(animation.stream));
  std::string failed;
  if (failure.line == nullptr && !packed.commit_replacing(stale, failed, reason)) {
    // An empty `failed` means that the stream itself could not take its name; otherwise it names
    // the older file that stood in the way.
    failure = failed.empty() ? Failure{text::output_write_failed, names.packed, reason}
                             : Failure{text::output_open_failed, failed, reason};
  }
  // Remembers which file this run committed, so that each later commit() can tell whether
  // names.packed is still that file.
  const platform::FileId stream = packed.id();
  if (!finish(failure, packed, fill_size(text::done_size, animation.stream.size()), lines)) {
    return false;
  }

  // The listing, and the header with it.
  lines.begin(text::listing);
  OutputFile listing;
  OutputFile header;
  failure = write_to(listing, names.listing, OutputFile::Mode::text, c.permissions,
                     listing_text(animation.stream.data(), animation.stream.size()));
  if (failure.line == nullptr && options.header) {
    // A copy, because the lines describing the picture are added to it and the caller's options
    // are const.
    HeaderOptions header_options = options.header_options;
    for (const std::string& line :
         mivo::image::header_lines(header_options.array, c.width, c.height, options.picture)) {
      header_options.extra_lines.push_back(line);
    }
    // Both files are written in full before either is committed, so a failure in the header keeps
    // the new listing from taking its name as well.
    failure = write_to(header, names.header, OutputFile::Mode::text, c.permissions,
                       animation_header(header_options, animation, c.delays));
  }
  if (failure.line == nullptr) {
    failure = commit(listing, options.header ? &header : nullptr, names, stream);
  }
  // finish() abandons only the listing, so the header is dealt with here, after success as well as
  // failure.
  header.abandon();
  if (!finish(failure, listing, text::done, lines)) {
    return false;
  }

  // The frames as the player gives them back, which must be the frames.
  lines.begin(text::decompressing);
  const std::vector<std::uint8_t> played = play_frames(animation);
  OutputFile unpacked;
  // Compared before anything is written, so that frames which do not survive the round trip never
  // reach names.unpacked.
  if (played != c.bytes) {
    failure = {text::output_write_failed, names.unpacked,
               "the frames played back differ from the frames converted"};
  }
  if (failure.line == nullptr) {
    failure = write_to(unpacked, names.unpacked, OutputFile::Mode::binary, c.permissions,
                       as_text(played));
  }
  if (failure.line == nullptr) {
    failure = commit(unpacked, nullptr, names, stream);
  }
  OutputFile preview;
  if (failure.line == nullptr && options.preview) {
    std::vector<std::uint8_t> png;
    // Drawn from the frames played back, not from the converted ones, so the picture shows what
    // the stream holds.
    const mivo::image::Error error =
        mivo::image::preview_frames_png(played.data(), played.size(), c.width, c.height,
                                        c.delays.size(), options.picture.layout, png);
    failure = error != mivo::image::Error::none
                  ? Failure{text::output_write_failed, names.preview, mivo::image::message(error)}
                  : write_to(preview, names.preview, OutputFile::Mode::binary, c.permissions,
                             as_text(png));
    if (failure.line == nullptr) {
      failure = commit(preview, nullptr, names, stream);
    }
    // finish() below handles only the unpacked frames, so the preview needs its own call.
    preview.abandon();
  }
  return finish(failure, unpacked, fill_size(text::done_size, played.size()), lines);
}
