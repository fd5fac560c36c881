// Small valid sound files for the device's \Windows folders.
#pragma once

#include <cstdint>
#include <vector>

namespace emulator {

// A RIFF WAVE file: 8 kHz, 8-bit mono PCM, a sine tone.
std::vector<uint8_t> MakeToneWave(int frequencyHz, int milliseconds);

// A standard MIDI file (format 0) that plays one short note.
std::vector<uint8_t> MakeMidiNote(int note);

}  // namespace emulator
