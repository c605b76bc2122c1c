// The checks on a sound file before it is decoded: SDL_mixer decodes a clip whole into memory and
// picks its decoder by the file's bytes, so a clip is bounded by what its header says first.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The longest clip, in seconds (the game's longest, the music loop, is 16 s): decoded for the
// device at 44.1 kHz in stereo, a clip costs 176 KB a second.
constexpr double max_clip_seconds = 60;
// A clip's file, and its samples once decoded (at the widest, 32-bit floats).
constexpr std::size_t max_clip_file_bytes = 16u << 20;
constexpr std::size_t max_clip_decoded_bytes = 64u << 20;

// Why the sound `file` is refused before it is decoded; empty when it is a WAV of PCM samples or
// an Ogg Vorbis file whose header's numbers hold together and whose length is within bounds.
std::string sound_problem(const std::string& file);
// Why the sound `file` is not streamed (decoded a little at a time, so of any length): empty for
// an Ogg Vorbis file whose first page's channels and rate hold. The stream's decoder too is
// picked by the bytes.
std::string stream_problem(const std::string& file);

} // namespace engine
