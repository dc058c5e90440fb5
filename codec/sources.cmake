# SPDX-License-Identifier: MIT
# The codec's files, with full paths, for every build that compiles them:
# one call in each source, so that a firmware links only the calls it makes.
set(mivo_codec_dir ${CMAKE_CURRENT_LIST_DIR})
set(MIVO_CODEC_HEADERS ${mivo_codec_dir}/codec_state.h ${mivo_codec_dir}/encoder.h
  ${mivo_codec_dir}/decoder.h ${mivo_codec_dir}/glyph.h
  ${mivo_codec_dir}/player.h)
# Shared by the calls, never installed.
set(MIVO_CODEC_PRIVATE_HEADERS ${mivo_codec_dir}/platform.h ${mivo_codec_dir}/encoder_rule.h
  ${mivo_codec_dir}/encoder_fast.h ${mivo_codec_dir}/encoder_window.h
  ${mivo_codec_dir}/encoder_step.h
  ${mivo_codec_dir}/encoder_pieces.h ${mivo_codec_dir}/encoder_whole.h
  ${mivo_codec_dir}/encoder_piecewise.h
  ${mivo_codec_dir}/decoder_words.h ${mivo_codec_dir}/decoder_one_loop.h)
# What a firmware that only unpacks needs.
set(MIVO_DECODER_SOURCES ${mivo_codec_dir}/decoder.c ${mivo_codec_dir}/mivo_decode.c
  ${mivo_codec_dir}/mivo_decode_P.c ${mivo_codec_dir}/mivo_decode_buffer.c
  ${mivo_codec_dir}/mivo_play.c ${mivo_codec_dir}/mivo_play_restart.c)
set(MIVO_ENCODER_SOURCES ${mivo_codec_dir}/encoder.c ${mivo_codec_dir}/mivo_encode_step_best.c
  ${mivo_codec_dir}/mivo_encode.c ${mivo_codec_dir}/mivo_encode_best.c
  ${mivo_codec_dir}/mivo_encode_buffer.c ${mivo_codec_dir}/mivo_encode_buffer_best.c
  ${mivo_codec_dir}/mivo_encode_pieces.c ${mivo_codec_dir}/mivo_encode_pieces_best.c)
# What a firmware that draws the fonts of mivo --font needs, beside the
# decoder.
set(MIVO_GLYPH_SOURCES ${mivo_codec_dir}/mivo_glyph.c ${mivo_codec_dir}/mivo_draw_text.c)
set(MIVO_CODEC_SOURCES ${MIVO_ENCODER_SOURCES} ${MIVO_DECODER_SOURCES} ${MIVO_GLYPH_SOURCES})
