#pragma once
// Reading and writing whole sound files in tests (through libsndfile, independently of the tool).

#include <string>
#include <vector>

namespace cindermill::tooltest {

struct Sound {
    int channels = 0;
    int sampleRate = 0;
    int format = 0;              // libsndfile format word
    std::vector<double> samples; // interleaved

    [[nodiscard]] long long Frames() const {
        return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
    }
    [[nodiscard]] double At(long long frame, int channel) const {
        return samples[static_cast<std::size_t>(frame * channels + channel)];
    }
};

/// False when the file cannot be read.
bool ReadSound(const std::string& path, Sound& sound);
/// Writes sound with its format word; false on failure.
bool WriteSound(const std::string& path, const Sound& sound);

} // namespace cindermill::tooltest
