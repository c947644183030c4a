/*
 * Loads the plug-in bundle once per test process and gives the tests instances of its effect,
 * signals to feed them and ways to run audio through them. Instances are made from the shared
 * factory, so the first one created also triggers the load. Audio travels as double-precision
 * Stereo: PlayAligned pads it, RunInBlocks cuts it up, and RunBlock converts each piece to the
 * requested sample size, calls process and widens the result again. The processor keeps its state
 * between those calls, so pieces must be played in order on one prepared instance.
 */
#include "tests/vst3/EffectHost.h"

#include "tools/hostkit/HostStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

namespace cindermill::test {

using namespace vst3;

namespace {

// Where hosts look for the bundle installed for all users on this system.
std::string InstalledBundle() {
#ifdef _WIN32
    const char* common = std::getenv("CommonProgramFiles");
    // The variable may be unset, and building a std::string from a null pointer is undefined,
    // hence the fallback path.
    return std::string(common != nullptr ? common : "C:\\Program Files\\Common Files") +
           "\\VST3\\Cindermill.vst3";
#else
    return "/usr/lib/vst3/Cindermill.vst3";
#endif
}

} // namespace

// The build's bundle, or the one CINDERMILL_VST3_BUNDLE names: a path, or "installed" for the one in the
// system's VST 3 folder (the packaging tests run this whole suite on what a package installed).
const hostkit::ModuleLoader& Bundle() {
    static hostkit::ModuleLoader loader;
    // The initialiser of a local static runs once, so a failed load is not tried again; later
    // calls return the same loader with its error. The loader is declared first because the lambda
    // uses it.
    static const bool loaded = [] {
        const char* chosen = std::getenv("CINDERMILL_VST3_BUNDLE");
        // An empty variable counts as unset and selects the path compiled in by the build.
        if (chosen == nullptr || *chosen == '\0') {
            return loader.Load(CINDERMILL_BUNDLE_PATH);
        }
        const std::string path = std::string(chosen) == "installed" ? InstalledBundle() : std::string(chosen);
        std::fprintf(stderr, "vst3 tests: the bundle %s\n", path.c_str());
        return loader.Load(path);
    }();
    (void)loaded;
    return loader;
}

IPluginFactory* BundleFactory(std::string& error) {
    // The error is copied on every call, so callers judge by the pointer and not by the text. The
    // pointer carries no reference of its own: the loader keeps it, and callers must not release
    // it.
    error = Bundle().Error();
    return Bundle().Factory();
}

const Uid& EffectClassId() {
    // Written out here instead of being read from the module, so a changed identifier in the
    // bundle makes Create fail. Hosts find the plug-in of a saved project by this value.
    static const Uid id{0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369};
    return id;
}

bool EffectInstance::Create() {
    std::string error;
    IPluginFactory* factory = BundleFactory(error);
    // The order matters: the factory is tested before it is dereferenced, and the faces only after
    // creation succeeded. The base class must be named, because this Create hides the one it
    // inherits.
    return factory != nullptr && hostkit::EffectInstance::Create(*factory, EffectClassId()) == kResultOk &&
           processor && controller && units;
}

bool EffectInstance::CreateInitialized(const std::string& hostName) {
    return Create() && Initialize(hostName) == kResultOk;
}

Stereo TestSignal(std::size_t frames, double sampleRate) {
    Stereo signal(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / sampleRate;
        signal.left[i] = 0.5 * std::sin(phase);
        // Half the phase gives 220 Hz against 440 Hz on the left, so swapped or merged channels
        // show up in a comparison.
        signal.right[i] = 0.5 * std::sin(0.5 * phase);
    }
    return signal;
}

namespace {

// Sample and sampleSize must describe the same format, because the processor interprets the
// buffers by symbolicSampleSize alone. RunBlock pairs them.
template <class Sample>
Stereo RunTyped(IAudioProcessor& processor, const Stereo& input, int32 sampleSize,
                IParameterChanges* changes) {
    const std::size_t frames = input.Frames();
    HostBlock<Sample> block(frames, Sample(0), Sample(7));
    std::copy(input.left.begin(), input.left.end(), block.in[0].begin());
    std::copy(input.right.begin(), input.right.end(), block.in[1].begin());
    block.data.symbolicSampleSize = sampleSize;
    block.data.inputParameterChanges = changes;
    processor.process(block.data);
    Stereo result(frames);
    std::copy(block.out[0].begin(), block.out[0].end(), result.left.begin());
    std::copy(block.out[1].begin(), block.out[1].end(), result.right.begin());
    return result;
}

} // namespace

Stereo RunBlock(IAudioProcessor& processor, const Stereo& input, int32 sampleSize,
                IParameterChanges* changes) {
    return sampleSize == kSample64 ? RunTyped<double>(processor, input, sampleSize, changes)
                                   : RunTyped<float>(processor, input, sampleSize, changes);
}

Stereo RunInBlocks(IAudioProcessor& processor, const Stereo& input, int blockSize, int32 sampleSize) {
    Stereo output;
    for (std::size_t start = 0; start < input.Frames(); start += static_cast<std::size_t>(blockSize)) {
        // The last piece may be shorter: 1000 frames in blocks of 512 run as 512 and 488. Empty
        // input makes no process call. blockSize must be positive, or start would not advance.
        const std::size_t end = std::min(input.Frames(), start + static_cast<std::size_t>(blockSize));
        Stereo piece(end - start);
        std::copy(input.left.begin() + static_cast<std::ptrdiff_t>(start),
                  input.left.begin() + static_cast<std::ptrdiff_t>(end), piece.left.begin());
        std::copy(input.right.begin() + static_cast<std::ptrdiff_t>(start),
                  input.right.begin() + static_cast<std::ptrdiff_t>(end), piece.right.begin());
        const Stereo processed = RunBlock(processor, piece, sampleSize);
        output.left.insert(output.left.end(), processed.left.begin(), processed.left.end());
        output.right.insert(output.right.end(), processed.right.begin(), processed.right.end());
    }
    return output;
}

Stereo Generated(const hostkit::SignalSettings& settings) {
    hostkit::SignalGenerator generator(settings);
    // The generator delivers left and right alternately, so frame 3 sits at indices 6 and 7 and
    // the buffer needs two values per frame.
    std::vector<double> interleaved(static_cast<std::size_t>(2 * settings.frames));
    std::string error;
    generator.Read(interleaved.data(), settings.frames, error);
    Stereo signal(static_cast<std::size_t>(settings.frames));
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        signal.left[i] = interleaved[2 * i];
        signal.right[i] = interleaved[2 * i + 1];
    }
    return signal;
}

void ScaleToRms(Stereo& signal, double rmsDb) {
    double sum = 0.0;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        sum += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
    }
    // The target level as an amplitude, divided by the present RMS over both channels. A constant
    // 0.5 brought to -20 dB gives 0.1 / 0.5 = 0.2. One factor for both channels keeps their
    // balance. The signal must have frames and must not be silent, or the divisor is zero.
    const double scale =
        std::pow(10.0, rmsDb / 20.0) / std::sqrt(sum / (2.0 * static_cast<double>(signal.Frames())));
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        signal.left[i] *= scale;
        signal.right[i] *= scale;
    }
}

void AddPlainChanges(const EffectInstance& effect, const std::vector<PlainSetting>& settings,
                     hostkit::ParameterChanges& changes) {
    for (const PlainSetting& setting : settings) {
        // The controller does the mapping, so a test can write 12 for In Gain and the processor
        // receives 0.75.
        changes.AddChange(setting.id, effect.controller->plainParamToNormalized(setting.id, setting.plain));
    }
}

Stereo PlayAligned(IAudioProcessor& processor, const Stereo& input, int warmUp, int blockSize,
                   int32 sampleSize) {
    const std::size_t frames = input.Frames();
    // The kLatency frames of silence at the end push the delayed tail out of the processor. With
    // warmUp 1000 and 2000 input frames, 3512 are played, the input starts at 1000, and the result
    // is frames 1512 to 3511, exactly the last ones. This lines up only while the processor delays
    // by kLatency.
    Stereo padded(static_cast<std::size_t>(warmUp) + frames + kLatency);
    std::copy(input.left.begin(), input.left.end(), padded.left.begin() + warmUp);
    std::copy(input.right.begin(), input.right.end(), padded.right.begin() + warmUp);
    const Stereo played = RunInBlocks(processor, padded, blockSize, sampleSize);
    Stereo output(frames);
    const auto from = static_cast<std::ptrdiff_t>(warmUp + kLatency);
    std::copy_n(played.left.begin() + from, frames, output.left.begin());
    std::copy_n(played.right.begin() + from, frames, output.right.begin());
    return output;
}

tresult Flush(IAudioProcessor& processor, IParameterChanges* changes) {
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = changes;
    return processor.process(data);
}

std::string Text(const char16* text) {
    return hostkit::ToUtf8(text);
}

} // namespace cindermill::test
