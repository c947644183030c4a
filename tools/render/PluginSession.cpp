/*
 * Hosts one VST3 audio effect from a shared library. Load opens the module, reads its factory,
 * creates the first audio effect class and caches its parameters; Configure then agrees on
 * channels and sample format, activates the effect and wires up the buffers. After that a block
 * passes through WriteInput, ProcessBlock and ReadOutput, and queued parameter changes travel with
 * the next block. The flags for the entry call, initialisation and activation record how far
 * set-up got, so that tearing down undoes just those steps. The query methods use the effect's
 * interfaces directly and need a successful Load first.
 */
#include "tools/render/PluginSession.h"

#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace cindermill::render {

namespace {

using vst3::kResultOk;

// The array size bounds the search for the terminator, so a field filled to its last character is
// read no further than its end.
template <std::size_t N>
std::string FixedText(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

template <std::size_t N>
std::string FixedText(const vst3::char16 (&text)[N]) {
    return hostkit::ToUtf8(text, N);
}

// One template serves the three class record types of the factory interfaces, whose common fields
// have the same names.
template <class Record>
ClassDescription Describe(const Record& record) {
    ClassDescription description;
    description.name = FixedText(record.name);
    description.category = FixedText(record.category);
    description.uid = vst3::Uid::fromBytes(record.cid);
    // Room for 32 hexadecimal digits of the 16-byte id and the terminator.
    char text[33];
    description.uid.toString(text);
    description.classId = text;
    description.cardinality = record.cardinality;
    // Decided at compile time: the basic record lacks these fields, so for it they keep the
    // defaults of ClassDescription.
    if constexpr (requires { record.classFlags; }) {
        description.classFlags = record.classFlags;
        description.subCategories = FixedText(record.subCategories);
        description.vendor = FixedText(record.vendor);
        description.version = FixedText(record.version);
        description.sdkVersion = FixedText(record.sdkVersion);
    }
    return description;
}

// Turns a result code into words for error messages; codes without a case keep their number so
// that they can still be looked up.
std::string ResultText(vst3::tresult result) {
    switch (result) {
    case vst3::kResultOk:
        return "ok";
    case vst3::kResultFalse:
        return "refused";
    case vst3::kNotImplemented:
        return "not implemented";
    case vst3::kInvalidArgument:
        return "invalid argument";
    case vst3::kNoInterface:
        return "no such interface";
    default:
        return "error " + std::to_string(result);
    }
}

using EntryFunction = bool (*)();

} // namespace

PluginSession::~PluginSession() {
    Unload();
}

// Common exit for a failed load. The message is passed by value, so text taken from the loader or
// the effect is already copied when Unload releases them.
bool PluginSession::Fail(std::string message, std::string& error) {
    Unload();
    error = std::move(message);
    return false;
}

// Replaces whatever was loaded before. Once the loader has succeeded, a later failure goes through
// Fail and leaves nothing loaded; on success the effect is initialised but still inactive until
// Configure.
bool PluginSession::Load(const std::string& path, const std::string& hostName, std::string& error) {
    Unload();
    if (!mLoader.Load(path)) {
        error = "cannot load the module: " + mLoader.Error();
        return false;
    }
    // A module that offers only the Windows-style entry functions gets InitDll instead of
    // ModuleEntry, which the loader has already called when it exists.
    if (dlsym(mLoader.LibraryHandle(), "ModuleEntry") == nullptr) {
        // A module with neither entry function is accepted; InitDll is called only when it exists.
        if (auto initDll = reinterpret_cast<EntryFunction>(dlsym(mLoader.LibraryHandle(), "InitDll"))) {
            if (!initDll()) {
                return Fail("the module's InitDll failed: " + mLoader.LibraryPath(), error);
            }
            // Set only after InitDll succeeded, because Unload calls ExitDll as its counterpart
            // when this flag is set.
            mCalledInitDll = true;
        }
    }
    ReadFactory();
    return CreateEffect(hostName, error);
}

// Rebuilds mFactory from scratch. Classes that cannot be read are skipped, so a position in
// mFactory.classes can differ from the factory's own class index.
void PluginSession::ReadFactory() {
    vst3::IPluginFactory* factory = mLoader.Factory();
    mFactory = {};
    vst3::PFactoryInfo info{};
    if (factory->getFactoryInfo(&info) == kResultOk) {
        mFactory.vendor = FixedText(info.vendor);
        mFactory.url = FixedText(info.url);
        mFactory.email = FixedText(info.email);
        mFactory.flags = info.flags;
    }
    auto factory2 = vst3::queryFace<vst3::IPluginFactory2>(factory);
    auto factory3 = vst3::queryFace<vst3::IPluginFactory3>(factory);
    // A negative count is treated as no classes.
    const vst3::int32 count = std::max<vst3::int32>(factory->countClasses(), 0);
    for (vst3::int32 index = 0; index < count; ++index) {
        // The richest record the factory answers.
        vst3::PClassInfoW wide{};
        vst3::PClassInfo2 info2{};
        vst3::PClassInfo basic{};
        ClassDescription description;
        // Tried from richest to plainest, and per class: a factory may offer a newer interface and
        // still refuse one index, in which case the next record type is asked.
        if (factory3 && factory3->getClassInfoUnicode(index, &wide) == kResultOk) {
            description = Describe(wide);
        } else if (factory2 && factory2->getClassInfo2(index, &info2) == kResultOk) {
            description = Describe(info2);
        } else if (factory->getClassInfo(index, &basic) == kResultOk) {
            description = Describe(basic);
        } else {
            continue;
        }
        // An empty class vendor stands for the factory's vendor.
        if (description.vendor.empty()) {
            description.vendor = mFactory.vendor;
        }
        mFactory.classes.push_back(std::move(description));
    }
}

// Builds the object graph in the order VST3 expects: create the component, initialise it with the
// host context, then query its other interfaces. Each failure goes through Fail, which takes down
// the part already built.
bool PluginSession::CreateEffect(const std::string& hostName, std::string& error) {
    const auto effect =
        std::find_if(mFactory.classes.begin(), mFactory.classes.end(),
                     [](const ClassDescription& c) { return c.category == vst3::kVstAudioEffectClass; });
    if (effect == mFactory.classes.end()) {
        return Fail("the module offers no audio effect class: " + mLoader.LibraryPath(), error);
    }
    // Refers to mFactory.classes, not to the factory's own numbering.
    mClassIndex = static_cast<std::size_t>(effect - mFactory.classes.begin());
    const std::string className = effect->name;

    void* object = nullptr;
    const vst3::tresult created =
        mLoader.Factory()->createInstance(effect->uid.data(), vst3::IComponent::iid.data(), &object);
    if (created != kResultOk || object == nullptr) {
        return Fail("the module could not create \"" + className + "\" (" + ResultText(created) + ")", error);
    }
    // createInstance hands over a reference that the caller owns; adopt takes it as it is, so it
    // is released once.
    mComponent = vst3::RefPtr<vst3::IComponent>::adopt(static_cast<vst3::IComponent*>(object));
    mHost = vst3::RefPtr<hostkit::HostApplication>::adopt(new hostkit::HostApplication(hostName));
    const vst3::tresult initialized = mComponent->initialize(mHost.get());
    if (initialized != kResultOk) {
        return Fail("\"" + className + "\" failed to initialise (" + ResultText(initialized) + ")", error);
    }
    // Must follow the successful initialize: Unload calls terminate only when this is set, so a
    // component that failed to initialise is not terminated.
    mInitialized = true;

    mProcessor = vst3::queryFace<vst3::IAudioProcessor>(mComponent.get());
    if (!mProcessor) {
        return Fail("\"" + className + "\" has no audio processor", error);
    }
    // Only single-component effects: the component itself is the edit controller.
    mController = vst3::queryFace<vst3::IEditController>(mComponent.get());
    if (!mController) {
        return Fail("\"" + className + "\" has a separate edit controller, which this host does not support",
                    error);
    }
    // Optional: an effect without unit information still loads, and PresetNames then returns an
    // empty list.
    mUnits = vst3::queryFace<vst3::IUnitInfo>(mController.get());
    mHandler =
        vst3::RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
    mController->setComponentHandler(mHandler.get());
    ReadParameters();
    return true;
}

// Caches the static description of each parameter. The range is found by converting the normalized
// ends 0 and 1 to plain values, so a parameter running from -24 to 24 dB gets exactly these as
// minimum and maximum.
void PluginSession::ReadParameters() {
    mParameters.clear();
    const vst3::int32 count = mController->getParameterCount();
    for (vst3::int32 index = 0; index < count; ++index) {
        vst3::ParameterInfo info{};
        if (mController->getParameterInfo(index, info) != kResultOk) {
            continue;
        }
        ParameterDescription parameter;
        parameter.id = info.id;
        parameter.title = hostkit::ToUtf8(info.title);
        parameter.units = hostkit::ToUtf8(info.units);
        parameter.stepCount = info.stepCount;
        parameter.defaultNormalized = info.defaultNormalizedValue;
        parameter.flags = info.flags;
        parameter.minimum = mController->normalizedParamToPlain(info.id, 0.0);
        parameter.maximum = mController->normalizedParamToPlain(info.id, 1.0);
        mParameters.push_back(std::move(parameter));
    }
}

// Undoes the end of Configure in reverse: processing is switched off before the component is
// deactivated. Without an active effect it does nothing, so repeated calls are harmless.
void PluginSession::Stop() noexcept {
    if (mActive) {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
        mActive = false;
    }
}

// Works from any stage of loading, including a half-finished one. The order matters: the effect is
// stopped and terminated, then the interface pointers are released, and only then does the library
// go, since the code behind those pointers lives in it.
void PluginSession::Unload() noexcept {
    if (mComponent) {
        Stop();
        if (mInitialized) {
            mComponent->terminate();
            mInitialized = false;
        }
    }
    mUnits.reset();
    mController.reset();
    mProcessor.reset();
    mComponent.reset();
    // Handler and host context are let go after the effect, which was given pointers to both.
    mHandler.reset();
    mHost.reset();
    mParameters.clear();
    // ExitDll has to be looked up and called while the library is still mapped, but after the
    // effect's objects have been released.
    if (mCalledInitDll && mLoader.IsLoaded()) {
        if (auto exitDll = reinterpret_cast<EntryFunction>(dlsym(mLoader.LibraryHandle(), "ExitDll"))) {
            exitDll();
        }
    }
    mCalledInitDll = false;
    mLoader.Unload();
}

// The pointer refers to an element of mParameters and becomes invalid when the next Load or Unload
// clears that list. An unknown id gives null.
const ParameterDescription* PluginSession::FindParameter(vst3::ParamID id) const {
    const auto found = std::find_if(mParameters.begin(), mParameters.end(),
                                    [id](const ParameterDescription& p) { return p.id == id; });
    return found == mParameters.end() ? nullptr : &*found;
}

// Prefers the effect's own wording, with its units or names; if the effect gives none, the plain
// value is printed as a number.
std::string PluginSession::ValueText(vst3::ParamID id, double normalized) const {
    vst3::String128 text{};
    if (mController->getParamStringByValue(id, normalized, text) == kResultOk) {
        return hostkit::ToUtf8(text);
    }
    char plain[32];
    std::snprintf(plain, sizeof(plain), "%g", mController->normalizedParamToPlain(id, normalized));
    return plain;
}

// The effect itself interprets the text, so what is accepted depends on the parameter. The value
// is returned as the effect gave it; QueueChange does the limiting to 0 to 1.
std::optional<double> PluginSession::NormalizedFromText(vst3::ParamID id, const std::string& text) const {
    vst3::String128 wide{};
    hostkit::ToUtf16(text, wide);
    double normalized = 0.0;
    if (mController->getParamValueByString(id, wide, normalized) != kResultOk) {
        return std::nullopt;
    }
    return normalized;
}

double PluginSession::PlainToNormalized(vst3::ParamID id, double plain) const {
    return mController->plainParamToNormalized(id, plain);
}

double PluginSession::NormalizedToPlain(vst3::ParamID id, double normalized) const {
    return mController->normalizedParamToPlain(id, normalized);
}

double PluginSession::CurrentNormalized(vst3::ParamID id) const {
    return mController->getParamNormalized(id);
}

// Reads the first program list only. A program whose name cannot be fetched still gets an entry,
// so the position in the result remains the program number.
std::vector<std::string> PluginSession::PresetNames() const {
    std::vector<std::string> names;
    vst3::ProgramListInfo list{};
    if (!mUnits || mUnits->getProgramListInfo(0, list) != kResultOk) {
        return names;
    }
    for (vst3::int32 program = 0; program < list.programCount; ++program) {
        vst3::String128 name{};
        mUnits->getProgramName(list.id, program, name);
        names.push_back(hostkit::ToUtf8(name));
    }
    return names;
}

// Can be called again to change the format. The effect is stopped first, because VST3 allows bus
// and processing set-up only while it is inactive. After a failure it stays inactive and
// ProcessBlock refuses to run; mConfig is replaced only once activation has succeeded.
bool PluginSession::Configure(const ProcessConfig& config, std::string& error) {
    Stop();
    if (config.channels < 1 || config.channels > 2) {
        error = "only mono and stereo audio can be processed, not " + std::to_string(config.channels) +
                " channels";
        return false;
    }
    if (config.maxBlockSize < 1) {
        error = "the block size must be at least one frame";
        return false;
    }
    // Input and output use the same layout, so one channel count describes both sides.
    vst3::SpeakerArrangement arrangement =
        config.channels == 1 ? vst3::SpeakerArr::kMono : vst3::SpeakerArr::kStereo;
    vst3::SpeakerArrangement inputArrangement = arrangement;
    vst3::SpeakerArrangement outputArrangement = arrangement;
    const vst3::tresult arranged =
        mProcessor->setBusArrangements(&inputArrangement, 1, &outputArrangement, 1);
    if (arranged != kResultOk) {
        error = "the effect does not accept " + std::string(config.channels == 1 ? "mono" : "stereo") +
                " input and output (" + ResultText(arranged) + ")";
        return false;
    }
    // Only the first bus in each direction is activated, and only if the effect has one.
    if (mComponent->getBusCount(vst3::kAudio, vst3::kInput) > 0) {
        mComponent->activateBus(vst3::kAudio, vst3::kInput, 0, true);
    }
    if (mComponent->getBusCount(vst3::kAudio, vst3::kOutput) > 0) {
        mComponent->activateBus(vst3::kAudio, vst3::kOutput, 0, true);
    }
    const vst3::int32 symbolicSize = config.sampleSize == SampleSize::k64 ? vst3::kSample64 : vst3::kSample32;
    const char* sizeName = config.sampleSize == SampleSize::k64 ? "64-bit" : "32-bit";
    // Asked before setupProcessing, so that an unsupported sample size gets its own error message.
    if (mProcessor->canProcessSampleSize(symbolicSize) != kResultOk) {
        error = std::string("the effect cannot process ") + sizeName + " samples";
        return false;
    }
    vst3::ProcessSetup setup{config.processMode, symbolicSize, config.maxBlockSize, config.sampleRate};
    const vst3::tresult prepared = mProcessor->setupProcessing(setup);
    if (prepared != kResultOk) {
        error = "the effect refused the processing set-up (" + ResultText(prepared) + ")";
        return false;
    }
    if (const vst3::tresult activated = mComponent->setActive(true); activated != kResultOk) {
        error = "the effect could not be activated (" + ResultText(activated) + ")";
        return false;
    }
    // Set as soon as activation succeeded, so that Stop knows it has something to undo.
    mActive = true;
    // Optional for effects; "not implemented" is a normal answer.
    mProcessor->setProcessing(true);
    mConfig = config;

    const auto channels = static_cast<std::size_t>(config.channels);
    // Each side has one block of memory with the channels one after another. Stereo with blocks of
    // 512 frames needs 1024 samples, and channel 1 starts at offset 512. The buffers of the width
    // not in use are emptied.
    const auto samples = channels * static_cast<std::size_t>(config.maxBlockSize);
    const bool wide = config.sampleSize == SampleSize::k64;
    mInput32.assign(wide ? 0 : samples, 0.0f);
    mOutput32.assign(wide ? 0 : samples, 0.0f);
    mInput64.assign(wide ? samples : 0, 0.0);
    mOutput64.assign(wide ? samples : 0, 0.0);
    // The pointer tables are filled only after the sample buffers have their final size, as
    // resizing those later could move them and leave the pointers dangling.
    mInputs32.assign(channels, nullptr);
    mOutputs32.assign(channels, nullptr);
    mInputs64.assign(channels, nullptr);
    mOutputs64.assign(channels, nullptr);
    for (std::size_t c = 0; c < channels; ++c) {
        const std::size_t offset = c * static_cast<std::size_t>(config.maxBlockSize);
        if (wide) {
            mInputs64[c] = mInput64.data() + offset;
            mOutputs64[c] = mOutput64.data() + offset;
        } else {
            mInputs32[c] = mInput32.data() + offset;
            mOutputs32[c] = mOutput32.data() + offset;
        }
    }
    mInputBus = {};
    mOutputBus = {};
    mInputBus.numChannels = config.channels;
    mOutputBus.numChannels = config.channels;
    if (wide) {
        mInputBus.channelBuffers64 = mInputs64.data();
        mOutputBus.channelBuffers64 = mOutputs64.data();
    } else {
        mInputBus.channelBuffers32 = mInputs32.data();
        mOutputBus.channelBuffers32 = mOutputs32.data();
    }
    // The transport restarts at position zero on each Configure, playing at a fixed 120 beats per
    // minute in 4/4.
    mContext = {};
    mContext.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid |
                     vst3::ProcessContext::kTimeSigValid | vst3::ProcessContext::kProjectTimeMusicValid;
    mContext.sampleRate = config.sampleRate;
    mContext.tempo = 120.0;
    mContext.timeSigNumerator = 4;
    mContext.timeSigDenominator = 4;
    mData = {};
    mData.processMode = config.processMode;
    mData.symbolicSampleSize = symbolicSize;
    mData.numInputs = 1;
    mData.numOutputs = 1;
    // mData keeps addresses of members of this object, so the session must not change its place in
    // memory between Configure and the last ProcessBlock.
    mData.inputs = &mInputBus;
    mData.outputs = &mOutputBus;
    mData.inputParameterChanges = &mInputChanges;
    mData.outputParameterChanges = &mOutputChanges;
    mData.processContext = &mContext;
    // Changes queued before this point are dropped; callers queue theirs after Configure.
    mInputChanges.Clear();
    return true;
}

uint32_t PluginSession::LatencySamples() const {
    return mProcessor->getLatencySamples();
}

uint32_t PluginSession::TailSamples() const {
    return mProcessor->getTailSamples();
}

// Buses that the effect counts but cannot describe are left out.
std::vector<std::pair<std::string, int>> PluginSession::AudioBuses(vst3::BusDirection direction) const {
    std::vector<std::pair<std::string, int>> buses;
    const vst3::int32 count = mComponent->getBusCount(vst3::kAudio, direction);
    for (vst3::int32 index = 0; index < count; ++index) {
        vst3::BusInfo info{};
        if (mComponent->getBusInfo(vst3::kAudio, direction, index, info) == kResultOk) {
            buses.emplace_back(hostkit::ToUtf8(info.name), info.channelCount);
        }
    }
    return buses;
}

// Out-of-range values are limited, so 1.2 is queued as 1.0. The effect sees the change only with
// the next ProcessBlock.
bool PluginSession::QueueChange(vst3::ParamID id, double normalized) {
    return mInputChanges.AddChange(id, std::clamp(normalized, 0.0, 1.0), 0);
}

bool PluginSession::ApplyQueuedChanges(std::string& error) {
    if (!mActive) {
        error = "the effect is not set up for processing";
        return false;
    }
    // A block of zero frames delivers the queued changes without using audio or moving the
    // transport.
    if (!ProcessBlock(0)) {
        error = "the effect failed to apply the parameter changes";
        return false;
    }
    return true;
}

// Splits frames into the channel buffers that the effect reads. The caller keeps frames within
// maxBlockSize, the room each channel has, and calls this before ProcessBlock.
void PluginSession::WriteInput(const double* interleaved, int frames) noexcept {
    const int channels = mConfig.channels;
    if (mConfig.sampleSize == SampleSize::k64) {
        for (int c = 0; c < channels; ++c) {
            double* out = mInputs64[static_cast<std::size_t>(c)];
            for (int i = 0; i < frames; ++i) {
                // Stereo frame 3, channel 1 comes from index 3 * 2 + 1 = 7.
                out[i] = interleaved[i * channels + c];
            }
        }
    } else {
        for (int c = 0; c < channels; ++c) {
            float* out = mInputs32[static_cast<std::size_t>(c)];
            for (int i = 0; i < frames; ++i) {
                out[i] = static_cast<float>(interleaved[i * channels + c]);
            }
        }
    }
}

// Runs the effect once on the samples left by WriteInput. Short blocks are fine, such as the last
// one of a stream, but longer ones than agreed in Configure are rejected before the effect is
// called.
bool PluginSession::ProcessBlock(int frames) noexcept {
    if (!mActive || frames < 0 || frames > mConfig.maxBlockSize) {
        return false;
    }
    mData.numSamples = frames;
    // Leaves only the changes reported during this block in the output queue.
    mOutputChanges.Clear();
    const vst3::tresult result = mProcessor->process(mData);
    // Emptied whether or not processing succeeded, so a change is sent once and not repeated in
    // the next block.
    mInputChanges.Clear();
    // Advanced after the call, so the effect sees the position of the block's first frame.
    mContext.projectTimeSamples += frames;
    // Musical time counts quarter notes: 48000 frames at 48 kHz are one second, which at 120 beats
    // per minute makes 2.0.
    mContext.projectTimeMusic =
        static_cast<double>(mContext.projectTimeSamples) / mConfig.sampleRate * (mContext.tempo / 60.0);
    return result == kResultOk;
}

// The reverse of WriteInput: gathers the channel buffers back into frames. They hold the result of
// the latest ProcessBlock, so read them before the next one.
void PluginSession::ReadOutput(double* interleaved, int frames) const noexcept {
    const int channels = mConfig.channels;
    if (mConfig.sampleSize == SampleSize::k64) {
        for (int c = 0; c < channels; ++c) {
            const double* in = mOutputs64[static_cast<std::size_t>(c)];
            for (int i = 0; i < frames; ++i) {
                interleaved[i * channels + c] = in[i];
            }
        }
    } else {
        for (int c = 0; c < channels; ++c) {
            const float* in = mOutputs32[static_cast<std::size_t>(c)];
            for (int i = 0; i < frames; ++i) {
                interleaved[i * channels + c] = static_cast<double>(in[i]);
            }
        }
    }
}

// Asks the component first and turns to the controller only when that answers "not implemented";
// another failure is reported at once. The caller's bytes are replaced only on success.
bool PluginSession::SaveState(std::vector<uint8_t>& bytes, std::string& error) {
    auto stream = vst3::RefPtr<hostkit::MemoryStream>::adopt(new hostkit::MemoryStream());
    vst3::tresult result = mComponent->getState(stream.get());
    if (result == vst3::kNotImplemented) {
        // Drops whatever the first attempt may have written, so the two states cannot mix.
        stream->Clear();
        result = mController->getEditorState(stream.get());
    }
    if (result != kResultOk) {
        error = "the effect could not save its state (" + ResultText(result) + ")";
        return false;
    }
    const auto written = stream->Bytes();
    if (written.empty()) {
        error = "the effect saved an empty state";
        return false;
    }
    bytes.assign(written.begin(), written.end());
    return true;
}

bool PluginSession::LoadState(std::span<const uint8_t> bytes, std::string& error) {
    // The effect reads as many bytes as its current state has; a state of another length is not one
    // of its states (or belongs to another version), and a short one would be read half.
    std::vector<uint8_t> current;
    // Saving serves here to learn the expected length, so an effect that cannot save its state
    // cannot load one either, and the error is the one from SaveState.
    if (!SaveState(current, error)) {
        return false;
    }
    if (bytes.size() != current.size()) {
        error = "the state holds " + std::to_string(bytes.size()) + " bytes, but this effect's state has " +
                std::to_string(current.size());
        return false;
    }
    auto stream = vst3::RefPtr<hostkit::MemoryStream>::adopt(new hostkit::MemoryStream(bytes));
    vst3::tresult result = mComponent->setState(stream.get());
    if (result == vst3::kNotImplemented) {
        // The first attempt may have read part of the stream; the controller has to start from the
        // first byte.
        stream->Rewind();
        result = mController->setEditorState(stream.get());
    }
    if (result != kResultOk) {
        error = "the effect refused the state (" + ResultText(result) + ")";
        return false;
    }
    return true;
}

} // namespace cindermill::render
