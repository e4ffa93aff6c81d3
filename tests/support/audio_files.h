#pragma once
// Sound files for tests, made from their samples: a sine tone as 16-bit mono PCM, written
// as a WAV file or encoded as Ogg Vorbis. What a test expects of them follows from the
// tone's own length and rate.
#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

constexpr int kTestSampleRate = 22050;

// seconds of a sine tone of the given frequency at kTestSampleRate, amplitude about half
// of full scale.
std::vector<int16_t> toneSamples(double seconds, double frequency = 440.0);

// The bytes of a canonical WAV file (RIFF, "fmt " PCM 16-bit mono, "data").
std::string wavBytes(const std::vector<int16_t>& samples);

// The bytes of an Ogg Vorbis stream of the samples (mono, kTestSampleRate).
std::string oggBytes(const std::vector<int16_t>& samples);

} // namespace qm::test
