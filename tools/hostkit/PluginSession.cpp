/*
 * Loads a VST 3 module, creates its first audio effect and drives it block by block. Load runs the
 * chain ReadFactory, CreateEffect, ReadParameters; after that the queries on parameters, buses and
 * state may be used, since they call the effect's interfaces without checking that one is loaded.
 * Configure then arranges, sets up and activates the effect and builds one sample block, either 32
 * or 64 bits wide. For each block the caller queues changes, then calls WriteInput, ProcessBlock
 * and ReadOutput, which share that block through mData. A failure is reported as false plus a
 * reason.
 */
#include "tools/hostkit/PluginSession.h"

#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace cindermill::hostkit {

namespace {

using vst3::kResultOk;

// Fixed-size record fields may fill the whole array with no terminator, so the scan stops at N
// characters: a full 64-character field gives 64 characters, and "abc" followed by a zero gives
// three.
template <std::size_t N>
std::string FixedText(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// The 16-bit counterpart, chosen by overload, so that Describe can treat narrow and wide records
// alike.
template <std::size_t N>
std::string FixedText(const vst3::char16 (&text)[N]) {
    return ToUtf8(text, N);
}

// Turns any of the three class records into one description. The fields common to all are read
// first; which overload of FixedText runs depends on the field's character type in that record.
template <class Record>
ClassDescription Describe(const Record& record) {
    ClassDescription description;
    description.name = FixedText(record.name);
    description.category = FixedText(record.category);
    description.uid = vst3::Uid::fromBytes(record.cid);
    char text[33];
    description.uid.toString(text);
    description.classId = text;
    description.cardinality = record.cardinality;
    // The basic record has no classFlags, and this branch must then not be compiled at all, as its
    // other fields are missing too. The test works only because Record is a template parameter.
    // For a basic record these fields keep their defaults, and ReadFactory fills in the vendor.
    if constexpr (requires { record.classFlags; }) {
        description.classFlags = record.classFlags;
        description.subCategories = FixedText(record.subCategories);
        description.vendor = FixedText(record.vendor);
        description.version = FixedText(record.version);
        description.sdkVersion = FixedText(record.sdkVersion);
    }
    return description;
}

// Wording for the reasons given to the user; a code without a case here appears as its number, so
// that it isn't lost.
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

} // namespace

PluginSession::~PluginSession() {
    Unload();
}

// Used once the module is loaded, so a failed load leaves no half-made effect behind. The caller
// has already built the message when Unload runs, which is why it may contain text taken from the
// loader or the effect.
bool PluginSession::Fail(std::string message, std::string& error) {
    Unload();
    error = std::move(message);
    return false;
}

// Any former module is unloaded first, even when the new one then fails to load.
bool PluginSession::Load(const std::string& path, const std::string& hostName, std::string& error) {
    Unload();
    if (!mLoader.Load(path)) {
        error = "cannot load the module: " + mLoader.Error();
        return false;
    }
    ReadFactory();
    return CreateEffect(hostName, error);
}

// Replaces the whole factory description. Unload leaves mFactory alone, so it stays readable after
// CreateEffect has failed.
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
    const vst3::int32 count = std::max<vst3::int32>(factory->countClasses(), 0);
    for (vst3::int32 index = 0; index < count; ++index) {
        // The richest record the factory answers.
        vst3::PClassInfoW wide{};
        vst3::PClassInfo2 info2{};
        vst3::PClassInfo basic{};
        ClassDescription description;
        // The order matters: the Unicode record comes first, then the extended one, then the basic
        // one. Each attempt fills its own zeroed record, so whatever a refused call wrote is not
        // mixed into the next. A class that answers none of them is left out of the list.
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

// Takes the first class of the audio effect category and ignores later ones. Every failure goes
// through Fail, so the module is unloaded again.
bool PluginSession::CreateEffect(const std::string& hostName, std::string& error) {
    const auto effect =
        std::find_if(mFactory.classes.begin(), mFactory.classes.end(),
                     [](const ClassDescription& c) { return c.category == vst3::kVstAudioEffectClass; });
    if (effect == mFactory.classes.end()) {
        return Fail("the module offers no audio effect class: " + mLoader.LibraryPath(), error);
    }
    // A position in mFactory.classes, not the factory's own index: if the factory's class 0 could
    // not be read, its class 1 stands at 0 here. Creation goes by the class identifier, so the
    // difference does no harm there.
    mClassIndex = static_cast<std::size_t>(effect - mFactory.classes.begin());
    const std::string className = effect->name;

    const vst3::tresult created = mEffect.Create(*mLoader.Factory(), effect->uid.data());
    if (created != kResultOk) {
        return Fail("the module could not create \"" + className + "\" (" + ResultText(created) + ")", error);
    }
    const vst3::tresult initialized = mEffect.Initialize(hostName);
    if (initialized != kResultOk) {
        return Fail("\"" + className + "\" failed to initialise (" + ResultText(initialized) + ")", error);
    }
    if (!mEffect.processor) {
        return Fail("\"" + className + "\" has no audio processor", error);
    }
    // Only single-component effects: the component itself is the edit controller.
    if (!mEffect.controller) {
        return Fail("\"" + className + "\" has a separate edit controller, which this host does not support",
                    error);
    }
    // The session keeps its own reference to the handler, and Unload drops it only after the
    // effect has been released, because the controller may use the handler until then.
    mHandler = vst3::RefPtr<RecordingComponentHandler>::adopt(new RecordingComponentHandler());
    mEffect.controller->setComponentHandler(mHandler.get());
    ReadParameters();
    return true;
}

// Positions in mParameters can differ from the controller's indexes, as a parameter whose info is
// refused is skipped. Look parameters up by identifier instead.
void PluginSession::ReadParameters() {
    mParameters.clear();
    const vst3::int32 count = mEffect.controller->getParameterCount();
    for (vst3::int32 index = 0; index < count; ++index) {
        vst3::ParameterInfo info{};
        if (mEffect.controller->getParameterInfo(index, info) != kResultOk) {
            continue;
        }
        ParameterDescription parameter;
        parameter.id = info.id;
        parameter.title = ToUtf8(info.title);
        parameter.units = ToUtf8(info.units);
        parameter.stepCount = info.stepCount;
        parameter.defaultNormalized = info.defaultNormalizedValue;
        parameter.flags = info.flags;
        // The plain range is found by converting both ends of the normalised one. A gain that maps
        // 0 to -60 and 1 to 12 gets the range -60 to 12.
        parameter.minimum = mEffect.controller->normalizedParamToPlain(info.id, 0.0);
        parameter.maximum = mEffect.controller->normalizedParamToPlain(info.id, 1.0);
        mParameters.push_back(std::move(parameter));
    }
}

void PluginSession::Stop() noexcept {
    mEffect.Deactivate();
}

// The order is essential: the effect's code and its virtual tables live in the module, so each
// object from it must be released before the loader unmaps it. Calling this with nothing loaded is
// expected, as Load and the destructor do so.
void PluginSession::Unload() noexcept {
    mEffect.Release();
    mHandler.reset();
    mParameters.clear();
    mBlock32.reset();
    mBlock64.reset();
    mLoader.Unload();
}

// The pointer leads into mParameters and is valid only until the next Load or Unload. Null for an
// unknown identifier.
const ParameterDescription* PluginSession::FindParameter(vst3::ParamID id) const {
    const auto found = std::find_if(mParameters.begin(), mParameters.end(),
                                    [id](const ParameterDescription& p) { return p.id == id; });
    return found == mParameters.end() ? nullptr : &*found;
}

std::string PluginSession::ValueText(vst3::ParamID id, double normalized) const {
    vst3::String128 text{};
    if (mEffect.controller->getParamStringByValue(id, normalized, text) == kResultOk) {
        return ToUtf8(text);
    }
    // Fallback for an effect that gives no text: the plain value with up to six significant digits
    // and no unit, so 12.3456789 becomes "12.3457".
    char plain[32];
    std::snprintf(plain, sizeof(plain), "%g", mEffect.controller->normalizedParamToPlain(id, normalized));
    return plain;
}

double PluginSession::PlainToNormalized(vst3::ParamID id, double plain) const {
    return mEffect.controller->plainParamToNormalized(id, plain);
}

double PluginSession::NormalizedToPlain(vst3::ParamID id, double normalized) const {
    return mEffect.controller->normalizedParamToPlain(id, normalized);
}

double PluginSession::CurrentNormalized(vst3::ParamID id) const {
    return mEffect.controller->getParamNormalized(id);
}

// Reads the first program list only. An effect without the unit interface or without a list yields
// no names, which is not an error.
std::vector<std::string> PluginSession::PresetNames() const {
    std::vector<std::string> names;
    vst3::ProgramListInfo list{};
    if (!mEffect.units || mEffect.units->getProgramListInfo(0, list) != kResultOk) {
        return names;
    }
    for (vst3::int32 program = 0; program < list.programCount; ++program) {
        // Zeroed for each program, so a name the effect does not supply comes out empty rather
        // than repeating the one before. The entry is still added, which keeps position n equal to
        // program n.
        vst3::String128 name{};
        mEffect.units->getProgramName(list.id, program, name);
        names.push_back(ToUtf8(name));
    }
    return names;
}

bool PluginSession::Configure(const ProcessConfig& config, std::string& error) {
    // VST 3 allows bus arrangement and processing set-up only while the effect is inactive, so a
    // running effect is stopped before anything else, even if the new configuration is then
    // refused.
    Stop();
    if (config.channels < 1 || config.channels > kMaxBlockChannels) {
        error = "only mono and stereo audio can be processed, not " + std::to_string(config.channels) +
                " channels";
        return false;
    }
    if (config.maxBlockSize < 1) {
        error = "the block size must be at least one frame";
        return false;
    }
    // Every count other than 1 is taken as stereo here, which relies on the channel check above.
    const vst3::tresult arranged =
        mEffect.Arrange(config.channels == 1 ? vst3::SpeakerArr::kMono : vst3::SpeakerArr::kStereo);
    if (arranged != kResultOk) {
        error = "the effect does not accept " + std::string(config.channels == 1 ? "mono" : "stereo") +
                " input and output (" + ResultText(arranged) + ")";
        return false;
    }
    const bool wide = config.sampleSize == SampleSize::k64;
    const vst3::int32 symbolicSize = wide ? vst3::kSample64 : vst3::kSample32;
    if (mEffect.processor->canProcessSampleSize(symbolicSize) != kResultOk) {
        error = std::string("the effect cannot process ") + (wide ? "64-bit" : "32-bit") + " samples";
        return false;
    }
    const vst3::tresult prepared =
        mEffect.Setup(config.sampleRate, config.maxBlockSize, symbolicSize, config.processMode);
    if (prepared != kResultOk) {
        error = "the effect refused the processing set-up (" + ResultText(prepared) + ")";
        return false;
    }
    // setProcessing is optional for effects; "not implemented" is a normal answer.
    mEffect.Activate(true);
    mConfig = config;

    const auto frames = static_cast<std::size_t>(config.maxBlockSize);
    // Just one of the two blocks exists afterwards. WriteInput and ReadOutput tell the sample size
    // from that, so the block of an earlier configuration must go.
    mBlock32.reset();
    mBlock64.reset();
    vst3::ProcessData* data = nullptr;
    if (wide) {
        mBlock64 = std::make_unique<HostBlock<double>>(frames, 0.0, 0.0, config.channels);
        data = &mBlock64->data;
    } else {
        mBlock32 = std::make_unique<HostBlock<float>>(frames, 0.0f, 0.0f, config.channels);
        data = &mBlock32->data;
    }
    // Also puts the song position back to zero, so each configuration starts from the beginning,
    // playing at 120 beats per minute in 4/4.
    mContext = {};
    mContext.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid |
                     vst3::ProcessContext::kTimeSigValid | vst3::ProcessContext::kProjectTimeMusicValid;
    mContext.sampleRate = config.sampleRate;
    mContext.tempo = 120.0;
    mContext.timeSigNumerator = 4;
    mContext.timeSigDenominator = 4;
    data->processMode = config.processMode;
    // The new block knows nothing of the session yet. It gets pointers to members, which
    // ProcessBlock updates in place between calls.
    data->inputParameterChanges = &mInputChanges;
    data->outputParameterChanges = &mOutputChanges;
    data->processContext = &mContext;
    mData = data;
    // Changes queued before Configure are dropped here, so queue them afterwards.
    mInputChanges.Clear();
    return true;
}

uint32_t PluginSession::LatencySamples() const {
    return mEffect.processor->getLatencySamples();
}

uint32_t PluginSession::TailSamples() const {
    return mEffect.processor->getTailSamples();
}

std::vector<std::pair<std::string, int>> PluginSession::AudioBuses(vst3::BusDirection direction) const {
    std::vector<std::pair<std::string, int>> buses;
    const vst3::int32 count = mEffect.component->getBusCount(vst3::kAudio, direction);
    for (vst3::int32 index = 0; index < count; ++index) {
        vst3::BusInfo info{};
        if (mEffect.component->getBusInfo(vst3::kAudio, direction, index, info) == kResultOk) {
            buses.emplace_back(ToUtf8(info.name), info.channelCount);
        }
    }
    return buses;
}

// Out-of-range values are clamped, 1.2 to 1.0 for instance. False means that the parameter's queue
// or the set of queues is full and the change was not taken.
bool PluginSession::QueueChange(vst3::ParamID id, double normalized, vst3::int32 sampleOffset) {
    return mInputChanges.AddChange(id, std::clamp(normalized, 0.0, 1.0), sampleOffset);
}

bool PluginSession::ApplyQueuedChanges(std::string& error) {
    if (!mEffect.active) {
        error = "the effect is not set up for processing";
        return false;
    }
    // A block of no frames is the VST 3 way to hand over parameter changes without audio. The song
    // position does not move.
    if (!ProcessBlock(0)) {
        error = "the effect failed to apply the parameter changes";
        return false;
    }
    return true;
}

// Splits interleaved frames into one buffer per channel: in stereo, frame 3 of channel 1 comes
// from index 3 * 2 + 1 = 7. The caller must keep frames within the configured block size and
// supply frames times channels values; nothing is checked here.
void PluginSession::WriteInput(const double* interleaved, int frames) noexcept {
    const auto write = [&](auto& block) {
        const int channels = block.Channels();
        for (int c = 0; c < channels; ++c) {
            auto* out = block.in[c].data();
            for (int i = 0; i < frames; ++i) {
                out[i] = static_cast<std::remove_reference_t<decltype(*out)>>(interleaved[i * channels + c]);
            }
        }
    };
    if (mBlock64) {
        write(*mBlock64);
    } else if (mBlock32) {
        write(*mBlock32);
    }
}

// Runs the effect on what WriteInput stored. A call refused by the first check leaves the queued
// changes waiting; once the effect has been called they are gone, whatever it answered, so no
// change is applied twice.
bool PluginSession::ProcessBlock(int frames) noexcept {
    if (!mEffect.active || mData == nullptr || frames < 0 || frames > mConfig.maxBlockSize) {
        return false;
    }
    mData->numSamples = frames;
    // Cleared before the call, so that afterwards it holds only what this block reported.
    mOutputChanges.Clear();
    const vst3::tresult result = mEffect.processor->process(*mData);
    mInputChanges.Clear();
    mContext.projectTimeSamples += frames;
    // Position in quarter notes, computed from the total sample count so that rounding does not
    // add up over many blocks. At 48000 Hz and 120 beats per minute, 48000 samples are 1 second,
    // times 2 beats per second, which gives 2.
    mContext.projectTimeMusic =
        static_cast<double>(mContext.projectTimeSamples) / mConfig.sampleRate * (mContext.tempo / 60.0);
    return result == kResultOk;
}

// The reverse of WriteInput, with the same index rule and the same duty on the caller. Without a
// block the buffer is left untouched.
void PluginSession::ReadOutput(double* interleaved, int frames) const noexcept {
    const auto read = [&](const auto& block) {
        const int channels = block.Channels();
        for (int c = 0; c < channels; ++c) {
            const auto* in = block.out[c].data();
            for (int i = 0; i < frames; ++i) {
                interleaved[i * channels + c] = static_cast<double>(in[i]);
            }
        }
    };
    if (mBlock64) {
        read(*mBlock64);
    } else if (mBlock32) {
        read(*mBlock32);
    }
}

// Asks the component first and turns to the controller only when the component answers "not
// implemented"; any other failure is final. The output vector changes only on success.
bool PluginSession::SaveState(std::vector<uint8_t>& bytes, std::string& error) {
    auto stream = vst3::RefPtr<MemoryStream>::adopt(new MemoryStream());
    vst3::tresult result = mEffect.component->getState(stream.get());
    if (result == vst3::kNotImplemented) {
        // Drops anything the component wrote before declining, which would otherwise precede the
        // controller's bytes.
        stream->Clear();
        result = mEffect.controller->getEditorState(stream.get());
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
    // The effect reads as many bytes as the state it is given has: one of its current length, or a
    // shorter one of an earlier release, whose version the effect knows. A state longer than its own is
    // none of its states, and one it reads only in part (a state cut short, or of another length) is
    // not one either.
    std::vector<uint8_t> current;
    // The present state is fetched just for its length, so an effect that cannot save its state
    // cannot load one either.
    if (!SaveState(current, error)) {
        return false;
    }
    // With an own state of 40 bytes, 48 bytes are refused here before the effect sees them, while
    // 32 bytes go on to the effect.
    if (bytes.size() > current.size()) {
        error = "the state holds " + std::to_string(bytes.size()) + " bytes, but this effect's state has " +
                std::to_string(current.size());
        return false;
    }
    auto stream = vst3::RefPtr<MemoryStream>::adopt(new MemoryStream(bytes));
    vst3::tresult result = mEffect.component->setState(stream.get());
    if (result == vst3::kNotImplemented) {
        // The component may have read some bytes before declining; the controller has to start
        // from the first one.
        stream->Rewind();
        result = mEffect.controller->setEditorState(stream.get());
    }
    if (result != kResultOk) {
        error = "the effect refused the state (" + ResultText(result) + ")";
        return false;
    }
    // Acceptance alone is not enough: of 36 bytes given, an effect that knows a 32-byte state may
    // read 32 and answer ok, and the 4 left over show that the length was wrong.
    if (stream->Position() != static_cast<int64_t>(bytes.size())) {
        error = "the effect read " + std::to_string(stream->Position()) + " of the state's " +
                std::to_string(bytes.size()) + " bytes; its own state has " + std::to_string(current.size());
        return false;
    }
    return true;
}

} // namespace cindermill::hostkit
