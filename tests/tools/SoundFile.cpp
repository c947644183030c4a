/*
 * Copies whole sound files to and from a Sound's interleaved doubles, with each function opening
 * and closing its own libsndfile handle.
 */
#include "tests/tools/SoundFile.h"

#include <sndfile.h>

namespace cindermill::tooltest {

bool ReadSound(const std::string& path, Sound& sound) {
    // libsndfile expects format to be zero when a file is opened for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.format = info.format;
    sound.samples.assign(static_cast<std::size_t>(info.frames * info.channels), 0.0);
    const sf_count_t read = sf_readf_double(file, sound.samples.data(), info.frames);
    sf_close(file);
    // A short read counts as failure, though sound has already been overwritten by then.
    return read == info.frames;
}

bool WriteSound(const std::string& path, const Sound& sound) {
    SF_INFO info{};
    info.channels = sound.channels;
    info.samplerate = sound.sampleRate;
    info.format = sound.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const sf_count_t wrote = sf_writef_double(file, sound.samples.data(), sound.Frames());
    sf_close(file);
    return wrote == sound.Frames();
}

} // namespace cindermill::tooltest
