/*
 * Builds two kinds of sound file in memory, byte by byte. Both makers append to a vector through
 * the same small helpers, differing in byte order: RIFF numbers are little-endian, MIDI numbers
 * big-endian. Lengths are written ahead of the data they count, so they must be known first.
 */
#include "emulator/setup/sound_files.h"

#include <cmath>
#include <numbers>

namespace emulator {

namespace {

constexpr int kSampleRate = 8000;

// Low byte first: 0x1234 in two bytes becomes 34 12.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

// High byte first: 96 in two bytes becomes 00 60.
void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

// The array of five admits a four-letter literal with its NUL, which is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<uint8_t>(tag[i]));
  }
}

}  // namespace

std::vector<uint8_t> MakeToneWave(int frequencyHz, int milliseconds) {
  const uint32_t samples = static_cast<uint32_t>(kSampleRate * milliseconds / 1000);
  std::vector<uint8_t> out;
  out.reserve(44 + samples);
  PutTag(out, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the 44-byte header: 10 ms gives 80 samples and a
  // size of 116.
  PutLittle(out, 36 + samples, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLittle(out, 16, 4);           // format chunk size
  PutLittle(out, 1, 2);            // PCM
  PutLittle(out, 1, 2);            // channels
  PutLittle(out, kSampleRate, 4);  // samples per second
  PutLittle(out, kSampleRate, 4);  // bytes per second
  PutLittle(out, 1, 2);            // block alignment
  PutLittle(out, 8, 2);            // bits per sample
  PutTag(out, "data");
  PutLittle(out, samples, 4);
  for (uint32_t i = 0; i < samples; ++i) {
    double phase = 2 * std::numbers::pi * frequencyHz * i / kSampleRate;
    // 8-bit PCM is unsigned with silence at 128, so a swing of 100 stays within 28 to 228.
    out.push_back(static_cast<uint8_t>(128 + std::lround(100 * std::sin(phase))));
  }
  return out;
}

std::vector<uint8_t> MakeMidiNote(int note) {
  // MIDI data bytes must have the top bit clear; 200 wraps to 72.
  const uint8_t key = static_cast<uint8_t>(note & 0x7F);
  // The 0x60 delay is 96 ticks, one beat only while the header below says 96.
  const std::vector<uint8_t> track = {0x00, 0x90, key,  0x64,   // note on
                                      0x60, 0x80, key,  0x40,   // note off a beat later
                                      0x00, 0xFF, 0x2F, 0x00};  // end of track
  std::vector<uint8_t> out;
  out.reserve(22 + track.size());
  PutTag(out, "MThd");
  PutBig(out, 6, 4);
  PutBig(out, 0, 2);   // format 0
  PutBig(out, 1, 2);   // one track
  PutBig(out, 96, 2);  // ticks per beat
  PutTag(out, "MTrk");
  PutBig(out, static_cast<uint32_t>(track.size()), 4);
  for (uint8_t b : track) {
    out.push_back(b);
  }
  return out;
}

}  // namespace emulator
