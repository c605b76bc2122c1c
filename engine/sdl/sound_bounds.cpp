/*
 * Judges a sound file by its raw bytes and gives back an empty string when it passes, or else a
 * phrase saying why not. sound_problem() bounds the file's size, loads it whole and picks the WAV
 * or Ogg reader by the leading bytes; each reader puts channels and rate through rate_problem()
 * before length_problem() gets them. stream_problem() reads 64 bytes at most and sets no bound on
 * length.
 */
#include "engine/sdl/sound_bounds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {

namespace {

// Little-endian, for at most 4 bytes: 44 ac 00 00 gives 0xac44, which is 44100. The caller makes
// sure that p has that many bytes.
std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", s);
    return text;
}

// A clip of `frames` frames of `channels` samples each, `rate` a second: its length, and its
// samples decoded as 32-bit floats (the widest a decoder hands over).
std::string length_problem(double frames, std::uint32_t channels, std::uint32_t rate) {
    double length = frames / rate;
    if (length > max_clip_seconds)
        return "it lasts " + seconds(length) + " s, longer than a clip may (" + seconds(max_clip_seconds) +
               " s)";
    // The product is a double, so it cannot wrap. 60 s of 8 channels at 44100 Hz passes the check
    // on length, but 2646000 * 8 * 4 is 84672000 bytes, over the 67108864 allowed.
    if (double bytes = frames * channels * 4; bytes > max_clip_decoded_bytes)
        return "it decodes to " + seconds(bytes) + " bytes, more than a clip may (" +
               std::to_string(max_clip_decoded_bytes >> 20) + " MB)";
    return {};
}

// Must pass before anything is divided by the rate, or by a block size worked out from the
// channels: a zero in either is refused here.
std::string rate_problem(std::uint32_t channels, std::uint32_t rate) {
    if (channels < 1 || channels > 8)
        return "its header says " + std::to_string(channels) + " channels (a sound has 1 to 8)";
    if (rate < 8000 || rate > 192000)
        return "its header says " + std::to_string(rate) + " Hz (a sound is 8000 to 192000 Hz)";
    return {};
}

// RIFF chunks: "fmt " with PCM samples, then "data", every number agreeing with the others and
// with the file's size.
std::string wav_problem(const std::vector<unsigned char>& d) {
    std::size_t at = 12;
    bool have_format = false;
    std::uint32_t byte_rate = 0, block = 0, channels = 0;
    while (at + 8 <= d.size()) {
        std::uint32_t size = le(&d[at + 4], 4);
        const unsigned char* body = &d[at + 8];
        std::size_t left = d.size() - at - 8;
        if (std::memcmp(&d[at], "fmt ", 4) == 0) {
            // The fields read below end 16 bytes into the body, so the file must hold at least
            // that much of it.
            if (size < 16 || size > left) return "its format chunk is cut short";
            std::uint32_t tag = le(body, 2), rate = le(body + 4, 4);
            channels = le(body + 2, 2);
            std::uint32_t bits = le(body + 14, 2);
            byte_rate = le(body + 8, 4);
            block = le(body + 12, 2);
            if (tag != 1 && tag != 3 && tag != 0xfffe)
                return "its samples are of kind " + std::to_string(tag) + " (a WAV holds PCM samples)";
            if (std::string why = rate_problem(channels, rate); !why.empty()) return why;
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return "its header says " + std::to_string(bits) + " bits a sample (8, 16, 24 or 32)";
            // 16-bit stereo at 44100 Hz must give a block of 2 * 16 / 8 = 4 and a byte rate of
            // 176400. The block is at least 1 from here on, so the data chunk can divide by it.
            if (block != channels * bits / 8 || byte_rate != rate * block)
                return "its header's block size and byte rate do not match its channels, rate and bits";
            have_format = true;
        } else if (std::memcmp(&d[at], "data", 4) == 0) {
            if (!have_format) return "its samples come before their format";
            if (size > left)
                return "its header says " + std::to_string(size) +
                       " bytes of samples, more than the file holds";
            // The byte rate is an exact multiple of the block, so this division gives the rate
            // back: 10584000 bytes in blocks of 4 are 2646000 frames, 60 s at 44100 Hz, which just
            // passes.
            return length_problem(static_cast<double>(size) / block, channels, byte_rate / block);
        }
        // A body of odd size is followed by a pad byte: a chunk of 5 bytes moves on by 8 + 5 + 1 =
        // 14.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    return "it holds no samples";
}

// The identification header's channels and rate, and the length from the last page's position.
std::string ogg_problem(const std::vector<unsigned char>& d) {
    static const unsigned char vorbis[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    if (d.size() < 58 || std::memcmp(&d[28], vorbis, 7) != 0) return "it is an Ogg file of no Vorbis sound";
    std::uint32_t channels = d[39], rate = le(&d[40], 4);
    if (std::string why = rate_problem(channels, rate); !why.empty()) return why;
    // Goes backwards from the last place where a 27-byte page header fits, so the first match is
    // the page nearest the end. The size check above keeps the subtraction from wrapping.
    for (std::size_t at = d.size() - 27 + 1; at-- > 0;)
        if (std::memcmp(&d[at], "OggS", 4) == 0 && d[at + 4] == 0) {
            std::uint64_t granule = le(&d[at + 6], 4) | static_cast<std::uint64_t>(le(&d[at + 10], 4)) << 32;
            if (granule >> 63) continue; // a page where no packet ends
            return length_problem(static_cast<double>(granule), channels, rate);
        }
    return "its length cannot be read";
}

} // namespace

std::string stream_problem(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file;
    std::vector<unsigned char> d(64);
    in.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size()));
    // Cut to what was read, so that a short file fails the size test below.
    d.resize(static_cast<std::size_t>(in.gcount()));
    static const unsigned char vorbis[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    if (d.size() < 58 || std::memcmp(d.data(), "OggS", 4) != 0 || std::memcmp(&d[28], vorbis, 7) != 0)
        return "it is no Ogg Vorbis file";
    return rate_problem(d[39], le(&d[40], 4));
}

std::string sound_problem(const std::string& file) {
    std::error_code ec;
    // With an error code a missing file does not throw here; the open below then words the
    // refusal.
    if (auto bytes = std::filesystem::file_size(file, ec); !ec && bytes > max_clip_file_bytes)
        return "the file is " + std::to_string(bytes) + " bytes, more than a clip may be (" +
               std::to_string(max_clip_file_bytes >> 20) + " MB)";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file;
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(d.data() + 8, "WAVE", 4) == 0)
        return wav_problem(d);
    if (d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0) return ogg_problem(d);
    return "it is neither a WAV nor an Ogg Vorbis file";
}

} // namespace engine
