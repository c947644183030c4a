// A host that records everything a module answers, so that two builds of it (Linux and Windows) can be
// compared: the factory and class information, every parameter's description, conversions and texts,
// units and programs, buses, state chunks, and the audio of several sessions with automation, bypass,
// program changes, mono buses and both sample sizes.
//
//   cindermill_platform_transcript BUNDLE OUTPUT    writes OUTPUT.txt (answers) and OUTPUT.f64 (audio)
//   cindermill_platform_transcript --compare A B [--tolerance T]
//        compares two transcripts: the answers must be equal, the audio equal within T (default 0)
//
// Nothing here depends on the system: the result codes are written by name, numbers in a form that
// rounds exactly, and the test signal uses only additions, multiplications and square roots, which
// give the same bits everywhere.
#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/MemoryStream.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/ParameterChanges.h"
#include "vst3/sdk/Vst3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vst3;
using cindermill::hostkit::ToUtf16;
using cindermill::hostkit::ToUtf8;

// Neither id belongs to the run 0 to 4 of ordinary parameters: the automation session sends both
// through the same change queue, and RunSession reads both back from the controller at its end.
constexpr ParamID kHostBypassId = 0x62706173;    // 'bpas'
constexpr ParamID kProgramChangeId = 0x70727374; // 'prst'

// Names stand in for numbers because VST 3 gives these codes other values on Windows, where they
// follow COM. The first match wins, so kResultTrue, which shares its value with kResultOk, is
// written as kResultOk.
std::string ResultName(tresult result) {
    const struct {
        tresult code;
        const char* name;
    } names[] = {{kResultOk, "kResultOk"},
                 {kResultFalse, "kResultFalse"},
                 {kNoInterface, "kNoInterface"},
                 {kInvalidArgument, "kInvalidArgument"},
                 {kNotImplemented, "kNotImplemented"},
                 {kInternalError, "kInternalError"},
                 {kNotInitialized, "kNotInitialized"},
                 {kOutOfMemory, "kOutOfMemory"}};
    for (const auto& entry : names) {
        if (entry.code == result) {
            return entry.name;
        }
    }
    // A code outside the table keeps its number, so two builds that answer with different unlisted
    // codes still differ in the comparison.
    return "unknown result " + std::to_string(result);
}

// Seventeen significant digits identify a double exactly: 0.1 becomes 0.10000000000000001 and
// reads back as the same bits. The longest result, such as -1.7976931348623157e+308, has 24
// characters and fits the buffer.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

std::string Hex(const uint8_t* bytes, std::size_t count) {
    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

// Collects both outputs in memory while a module is exercised; nothing reaches the disk before
// Write, which main calls once the whole recording has succeeded.
class Transcript {
public:
    void Line(const std::string& text) { mText += text + "\n"; }
    void Result(const std::string& what, tresult result) { Line(what + ": " + ResultName(result)); }
    template <class Sample>
    void Audio(const std::vector<Sample>& left, const std::vector<Sample>& right) {
        // Samples are stored interleaved, left then right, and appended session after session.
        // Widening a float to double is exact, so 32-bit and 64-bit sessions share one file
        // format. right must be at least as long as left, whose length drives the loop.
        for (std::size_t i = 0; i < left.size(); ++i) {
            mAudio.push_back(static_cast<double>(left[i]));
            mAudio.push_back(static_cast<double>(right[i]));
        }
    }
    bool Write(const std::string& output) const {
        // Binary mode keeps Windows from turning each line feed into two characters, which would
        // make the text files differ between systems.
        std::FILE* text = std::fopen((output + ".txt").c_str(), "wb");
        std::FILE* audio = std::fopen((output + ".f64").c_str(), "wb");
        bool ok = text != nullptr && audio != nullptr;
        ok = ok && std::fwrite(mText.data(), 1, mText.size(), text) == mText.size();
        ok = ok && std::fwrite(mAudio.data(), sizeof(double), mAudio.size(), audio) == mAudio.size();
        // fclose stands before "&& ok" so that an opened file is closed even after an earlier
        // failure. Its result counts too, because buffered data may be written only then, and a
        // full disk would show up here.
        ok = (text == nullptr || std::fclose(text) == 0) && ok;
        ok = (audio == nullptr || std::fclose(audio) == 0) && ok;
        return ok;
    }

private:
    std::string mText;
    std::vector<double> mAudio;
};

// A stereo test signal: two decaying partials made by a two-term recurrence, plus noise from an integer
// generator, different on each channel.
class TestSignal {
public:
    double Next(int channel) {
        Voice& voice = mVoices[channel];
        // The recurrence y[n] = 2 cos(w) y[n-1] - y[n-2] continues a sine of frequency w without
        // calling sin. The decay is kept apart in level and never fed back, so the recurrence
        // itself keeps its amplitude.
        const double partial = voice.coefficient * voice.y1 - voice.y2;
        voice.y2 = voice.y1;
        voice.y1 = partial;
        voice.level *= 0.99996;
        // Unsigned arithmetic wraps modulo 2^64 by definition, which this generator relies on.
        // Both channels draw from the one state, so the order of calls is part of the signal:
        // asking for channel 1 before channel 0 would swap their noise.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly; scaled by 2^-53 they lie in [0, 1), and the last
        // step maps them to [-1, 1).
        const double noise = static_cast<double>(mState >> 11) * 0x1.0p-53 * 2.0 - 1.0;
        return 0.9 * voice.level * partial + 0.04 * noise;
    }
    // Strikes both voices again at full level.
    void Strike() {
        // Only the level is reset. The recurrence and the noise generator run on, so a strike
        // doesn't restart the signal and later strikes differ from the first.
        for (Voice& voice : mVoices) {
            voice.level = 1.0;
        }
    }

private:
    struct Voice {
        // cosine is cos(w), so the square root is sin(w) and y1 starts at amplitude * sin(w) with
        // y2 at 0. That is a sine begun at phase zero; the first value from Next is its second
        // step, amplitude * sin(2w).
        Voice(double cosine, double amplitude)
            : coefficient(2.0 * cosine), y1(amplitude * std::sqrt(1.0 - cosine * cosine)) {}
        double coefficient;
        double y1;
        double y2 = 0.0;
        double level = 1.0;
    };
    Voice mVoices[2] = {Voice(0.9975, 0.8), Voice(0.9832, 0.6)};
    uint64_t mState = 0x2545F4914F6CDD1Dull;
};

// One running effect with the interfaces used on it, all queried from the same component object.
// The host is held here so that it lives until after terminate: the destructor's body runs before
// any member is released.
struct Instance {
    RefPtr<IComponent> component;
    RefPtr<IAudioProcessor> processor;
    RefPtr<IEditController> controller;
    RefPtr<IUnitInfo> units;
    RefPtr<cindermill::hostkit::HostApplication> host;

    // Undoes RunSession's start in reverse: processing stops before the component is deactivated,
    // and terminate comes last. The checks cover an instance for which Create got no object or no
    // processor interface.
    ~Instance() {
        if (processor) {
            processor->setProcessing(0);
        }
        if (component) {
            component->setActive(0);
            component->terminate();
        }
    }
};

bool Create(IPluginFactory& factory, const char* classId, Instance& instance) {
    void* object = nullptr;
    if (factory.createInstance(classId, IComponent::iid, &object) != kResultOk || object == nullptr) {
        return false;
    }
    // createInstance returns an object that already carries a reference for the caller; adopt
    // takes that one over instead of adding another, which would never be released.
    instance.component = RefPtr<IComponent>::adopt(static_cast<IComponent*>(object));
    instance.processor = queryFace<IAudioProcessor>(instance.component.get());
    // The controller is asked of the component itself, so an effect with a separate controller
    // class is refused here rather than driven halfway.
    instance.controller = queryFace<IEditController>(instance.component.get());
    instance.units = queryFace<IUnitInfo>(instance.component.get());
    instance.host = RefPtr<cindermill::hostkit::HostApplication>::adopt(
        new cindermill::hostkit::HostApplication("Cindermill Platform Transcript"));
    // The && chain keeps initialize from being called unless all three interfaces were found.
    return instance.processor && instance.controller && instance.units &&
           instance.component->initialize(static_cast<IHostApplication*>(instance.host.get())) == kResultOk;
}

void DescribeFactory(IPluginFactory& factory, Transcript& out) {
    // The structures here start zeroed, so a call that fails and writes nothing still yields the
    // same text on each run instead of leftover memory.
    PFactoryInfo info{};
    out.Result("factory info", factory.getFactoryInfo(&info));
    out.Line(std::string("vendor ") + info.vendor + " | url " + info.url + " | email " + info.email +
             " | flags " + std::to_string(info.flags));
    out.Line("classes " + std::to_string(factory.countClasses()));
    PClassInfo basic{};
    out.Result("class info", factory.getClassInfo(0, &basic));
    // 32 hexadecimal digits for the 16 bytes of the id, and the terminating zero.
    char cid[33];
    Uid::fromBytes(basic.cid).toString(cid);
    out.Line(std::string("cid ") + cid + " | cardinality " + std::to_string(basic.cardinality) +
             " | category " + basic.category + " | name " + basic.name);
    // The newer factory interfaces are optional; a module without one simply writes fewer lines,
    // which the comparison sees as a difference if the other build has it.
    if (auto factory2 = queryFace<IPluginFactory2>(&factory)) {
        PClassInfo2 info2{};
        out.Result("class info 2", factory2->getClassInfo2(0, &info2));
        out.Line("flags " + std::to_string(info2.classFlags) + " | sub " + info2.subCategories +
                 " | vendor " + info2.vendor + " | version " + info2.version + " | sdk " + info2.sdkVersion);
    }
    if (auto factory3 = queryFace<IPluginFactory3>(&factory)) {
        PClassInfoW wide{};
        out.Result("class info unicode", factory3->getClassInfoUnicode(0, &wide));
        out.Line("name " + ToUtf8(wide.name, 64) + " | vendor " + ToUtf8(wide.vendor, 64) + " | version " +
                 ToUtf8(wide.version, 64) + " | sdk " + ToUtf8(wide.sdkVersion, 64));
    }
    // Asks for a second class; of the answer, just the result code is recorded. For a factory with
    // a single class this is the first index out of range.
    out.Result("class info 1", factory.getClassInfo(1, &basic));
}

void DescribeController(Instance& instance, Transcript& out) {
    IEditController& controller = *instance.controller;
    const int32 count = controller.getParameterCount();
    out.Line("parameters " + std::to_string(count));
    for (int32 index = 0; index < count; ++index) {
        ParameterInfo info{};
        out.Result("parameter " + std::to_string(index), controller.getParameterInfo(index, info));
        out.Line("id " + std::to_string(info.id) + " | " + ToUtf8(info.title) + " | " +
                 ToUtf8(info.shortTitle) + " | " + ToUtf8(info.units) + " | steps " +
                 std::to_string(info.stepCount) + " | default " + Number(info.defaultNormalizedValue) +
                 " | unit " + std::to_string(info.unitId) + " | flags " + std::to_string(info.flags));
        // Sixteenths are exact in binary, so the 17 points from 0 to 1 are identical on both
        // systems. Each goes to text, to the plain value and from there back to normalized, which
        // shows where a stepped parameter snaps.
        for (int step = 0; step <= 16; ++step) {
            const double normalized = step / 16.0;
            String128 text{};
            const tresult result = controller.getParamStringByValue(info.id, normalized, text);
            const double plain = controller.normalizedParamToPlain(info.id, normalized);
            out.Line("  " + Number(normalized) + " -> " + ResultName(result) + " '" + ToUtf8(text) +
                     "' plain " + Number(plain) + " back " +
                     Number(controller.plainParamToNormalized(info.id, plain)));
        }
        // A mix of inputs: plain numbers, a number with a unit, words a switch might take, a
        // single letter and text that is no number. Every parameter gets all of them, so refusals
        // are recorded as well as conversions.
        for (const char* typed : {"0", "-3.5", "12 dB", "50", "on", "off", "C", "abc", ""}) {
            String128 text{};
            ToUtf16(typed, text);
            // -1 lies outside the normalized range, so it shows in the transcript when a call
            // leaves the value unset.
            ParamValue value = -1.0;
            const tresult result = controller.getParamValueByString(info.id, text, value);
            out.Line(std::string("  typed '") + typed + "' -> " + ResultName(result) + " " + Number(value));
        }
        out.Line("  current " + Number(controller.getParamNormalized(info.id)));
    }
    ParameterInfo outside{};
    // The valid indices end at count - 1, so this records how the controller answers the first one
    // beyond them.
    out.Result("parameter outside", controller.getParameterInfo(count, outside));

    IUnitInfo& units = *instance.units;
    out.Line("units " + std::to_string(units.getUnitCount()) + " | program lists " +
             std::to_string(units.getProgramListCount()));
    UnitInfo unit{};
    out.Result("unit 0", units.getUnitInfo(0, unit));
    out.Line("unit " + std::to_string(unit.id) + " parent " + std::to_string(unit.parentUnitId) + " '" +
             ToUtf8(unit.name) + "' list " + std::to_string(unit.programListId));
    ProgramListInfo list{};
    out.Result("program list 0", units.getProgramListInfo(0, list));
    out.Line("list " + std::to_string(list.id) + " '" + ToUtf8(list.name) + "' programs " +
             std::to_string(list.programCount));
    // If the list query fails and leaves the zeroed structure alone, programCount is 0 and no
    // program is asked for.
    for (int32 program = 0; program < list.programCount; ++program) {
        String128 name{};
        const tresult result = units.getProgramName(list.id, program, name);
        out.Line("  program " + std::to_string(program) + " " + ResultName(result) + " '" + ToUtf8(name) +
                 "'");
    }

    IComponent& component = *instance.component;
    for (BusDirection direction : {kInput, kOutput}) {
        const int32 buses = component.getBusCount(kAudio, direction);
        for (int32 index = 0; index < buses; ++index) {
            BusInfo bus{};
            out.Result("bus", component.getBusInfo(kAudio, direction, index, bus));
            out.Line("  direction " + std::to_string(direction) + " channels " +
                     std::to_string(bus.channelCount) + " '" + ToUtf8(bus.name) + "' type " +
                     std::to_string(bus.busType) + " flags " + std::to_string(bus.flags));
        }
    }
    out.Line("latency " + std::to_string(instance.processor->getLatencySamples()) + " tail " +
             std::to_string(instance.processor->getTailSamples()));
    TUID controllerClass{};
    // The id itself isn't written, just whether the component names a controller class.
    out.Result("controller class", component.getControllerClassId(controllerClass));
    out.Result("can process 64", instance.processor->canProcessSampleSize(kSample64));
}

// The state chunk: the effect's bytes (version code, then a double per parameter, then the host bypass word)
// are shown as their fields so that values compare as numbers; any other chunk as hexadecimal bytes.
std::string StateText(std::span<const uint8_t> bytes) {
    // Four bytes of version, eight per value and four of bypass make 8 + 8n bytes, with n at least
    // 1. A chunk of 48 bytes therefore holds (48 - 8) / 8 = 5 values, while one of 50 fails the
    // test and is dumped whole.
    if (bytes.size() < 16 || (bytes.size() - 8) % 8 != 0) {
        return "bytes " + Hex(bytes.data(), bytes.size());
    }
    const std::size_t values = (bytes.size() - 8) / 8;
    std::string text = "version " + Hex(bytes.data(), 4) + " values";
    for (std::size_t i = 0; i < values; ++i) {
        double value = 0.0;
        // The values begin at byte 4, which needn't be aligned for a double, so they are copied
        // out instead of read through a pointer.
        std::memcpy(&value, bytes.data() + 4 + 8 * i, sizeof(value));
        text += " " + Number(value);
    }
    return text + " bypass " + Hex(bytes.data() + bytes.size() - 4, 4);
}

// Writes the result line itself, so a caller that builds a line from the returned bytes gets "get
// state" first and its own line after. The bytes are copied because the stream ends with this
// function.
std::vector<uint8_t> GetState(Instance& instance, Transcript& out) {
    auto stream = RefPtr<cindermill::hostkit::MemoryStream>::adopt(new cindermill::hostkit::MemoryStream());
    out.Result("get state", instance.component->getState(stream.get()));
    const auto bytes = stream->Bytes();
    return {bytes.begin(), bytes.end()};
}

// One change of a session: at block `block`, parameter `id` gets `value` at `offset` in the block.
struct Change {
    int block;
    ParamID id;
    double value;
    int32 offset = 0;
};

// Describes one run for RunSession. sampleSize must agree with the Sample type the template is
// called with, and blockSizes must not be empty.
struct Session {
    const char* name;
    double sampleRate;
    int32 sampleSize;
    int channels;
    std::vector<int> blockSizes; // repeated until `frames` samples have run
    int frames;
    std::vector<Change> changes;
};

// Takes a freshly created instance from arrangement to the last block and leaves it active and
// processing, so the caller can still read its state; ~Instance shuts it down.
template <class Sample>
void RunSession(Instance& instance, const Session& session, Transcript& out) {
    SpeakerArrangement arrangement = session.channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    // The order of these calls is the one VST 3 prescribes: bus arrangements and setup need an
    // inactive component, and setProcessing comes after setActive.
    out.Result("arrangement", instance.processor->setBusArrangements(&arrangement, 1, &arrangement, 1));
    for (BusDirection direction : {kInput, kOutput}) {
        out.Result("activate", instance.component->activateBus(kAudio, direction, 0, 1));
    }
    // The module is told the largest block it will see, and the buffers below get that size;
    // shorter blocks use their beginning.
    const int maxBlock = *std::max_element(session.blockSizes.begin(), session.blockSizes.end());
    ProcessSetup setup{kRealtime, session.sampleSize, maxBlock, session.sampleRate};
    out.Result("setup", instance.processor->setupProcessing(setup));
    out.Result("active", instance.component->setActive(1));
    out.Result("processing", instance.processor->setProcessing(1));

    // There are always two buffers, also for a mono session, where numChannels of 1 keeps the
    // second from being offered to the module.
    std::vector<Sample> in[2], outBuffer[2];
    Sample* inPointers[2] = {};
    Sample* outPointers[2] = {};
    for (int c = 0; c < 2; ++c) {
        in[c].resize(static_cast<std::size_t>(maxBlock));
        outBuffer[c].resize(static_cast<std::size_t>(maxBlock));
        inPointers[c] = in[c].data();
        outPointers[c] = outBuffer[c].data();
    }
    AudioBusBuffers inBus{};
    AudioBusBuffers outBus{};
    inBus.numChannels = session.channels;
    outBus.numChannels = session.channels;
    // The choice has to be made at compile time: the branch for the other sample type would assign
    // pointers of the wrong type and not compile.
    if constexpr (sizeof(Sample) == 4) {
        inBus.channelBuffers32 = inPointers;
        outBus.channelBuffers32 = outPointers;
    } else {
        inBus.channelBuffers64 = inPointers;
        outBus.channelBuffers64 = outPointers;
    }
    cindermill::hostkit::ParameterChanges changes;
    TestSignal signal;
    std::vector<Sample> left, right;
    int done = 0;
    for (int block = 0; done < session.frames; ++block) {
        // The sizes repeat in turn and the last block is cut to fit. In the mode D session one
        // round is 1233 samples; after 35 rounds and the blocks of 1, 7, 64 and 333, 540 of the
        // 44100 remain, so the block of 700 shrinks to 540.
        const int size =
            std::min(session.blockSizes[static_cast<std::size_t>(block) % session.blockSizes.size()],
                     session.frames - done);
        // Counted in blocks, not in time, so block 0 strikes as well and the spacing in samples
        // depends on the session's block sizes.
        if (block % 40 == 0) {
            signal.Strike();
        }
        for (int i = 0; i < size; ++i) {
            // Both channels are generated even in a mono session, so that the shared noise
            // generator advances equally and the left input stays the same as in stereo.
            for (int c = 0; c < 2; ++c) {
                in[c][static_cast<std::size_t>(i)] = static_cast<Sample>(signal.Next(c));
            }
        }
        // The queue is reused; without clearing it, the changes of earlier blocks would be sent
        // again. Two entries for one parameter in the same block become two points, as in block 2
        // of the automation session.
        changes.Clear();
        for (const Change& change : session.changes) {
            if (change.block == block) {
                changes.AddChange(change.id, change.value, change.offset);
            }
        }
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = session.sampleSize;
        data.numSamples = size;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        const tresult result = instance.processor->process(data);
        // A failing block is noted by its number, but its buffer is still recorded, so the audio
        // keeps its length and later samples stay comparable by position.
        if (result != kResultOk) {
            out.Result("process block " + std::to_string(block), result);
        }
        // A mono session writes its one channel to both sides, so the audio file is stereo
        // throughout.
        const int shown = session.channels == 1 ? 0 : 1;
        left.insert(left.end(), outBuffer[0].begin(), outBuffer[0].begin() + size);
        right.insert(right.end(), outBuffer[shown].begin(), outBuffer[shown].begin() + size);
        done += size;
    }
    out.Audio(left, right);
    out.Line(std::string("session ") + session.name + ": " + std::to_string(left.size()) + " frames");
    // Read after the last block, these values show what the controller holds once the session's
    // changes have been processed.
    for (ParamID id : {0u, 1u, 2u, 3u, 4u, kHostBypassId, kProgramChangeId}) {
        out.Line("  parameter " + std::to_string(id) + " " +
                 Number(instance.controller->getParamNormalized(id)));
    }
}

// False means that the module couldn't be loaded, described or instantiated. Any other failing
// answer is part of the transcript and doesn't stop the recording.
bool Record(const std::string& bundle, Transcript& out) {
    // Declared before every instance so that it is destroyed last: the module's code must stay
    // loaded while its objects are released.
    cindermill::hostkit::ModuleLoader loader;
    if (!loader.Load(bundle)) {
        std::fprintf(stderr, "%s\n", loader.Error().c_str());
        return false;
    }
    IPluginFactory& factory = *loader.Factory();
    DescribeFactory(factory, out);
    PClassInfo basic{};
    if (factory.getClassInfo(0, &basic) != kResultOk) {
        return false;
    }

    // A twentieth of the program range per slot: program n is n / 19.
    const double mode = 1.0 / 3.0;
    // The four modes lie at 0, 1/3, 2/3 and 1, so B is mode and C is 2 * mode. In the same way 3 *
    // programStep is 3 / 19, which a list of 20 programs reads as index 3.
    const double programStep = 1.0 / 19.0;
    // A change lists block, parameter id, normalized value and offset. The offset must fall inside
    // its block: block 33 of the automation session is 33 % 3 = 0 in the size cycle, thus 256
    // samples long, and offset 250 still fits.
    const std::vector<Session> sessions = {
        {"mode A, 44.1 kHz, 32-bit", 44100, kSample32, 2, {512}, 22050, {{0, 2, 0.6}, {0, 0, 0.75}}},
        {"mode B, 48 kHz, 64-bit", 48000, kSample64, 2, {480}, 24000, {{0, 2, 0.8}, {0, 4, mode}}},
        {"mode C, 96 kHz, 32-bit", 96000, kSample32, 2, {1024}, 48000, {{0, 2, 0.5}, {0, 4, 2 * mode}}},
        {"mode D, 88.2 kHz, 64-bit, odd blocks",
         88200,
         kSample64,
         2,
         {1, 7, 64, 333, 700, 128},
         44100,
         {{0, 2, 0.9}, {0, 4, 1.0}, {0, 1, 0.3}}},
        {"automation, 44.1 kHz, 64-bit",
         44100,
         kSample64,
         2,
         {256, 100, 512},
         66150,
         {{2, 2, 0.2},
          {2, 2, 0.7, 90},
          {5, 4, mode, 10},
          {9, 0, 0.9, 0},
          {9, 0, 0.5, 200},
          {14, 3, 1.0, 30},
          {20, 3, 0.0, 60},
          {26, kHostBypassId, 1.0, 5},
          {33, kHostBypassId, 0.0, 250},
          {40, kProgramChangeId, 0.0},
          {47, kProgramChangeId, 3 * programStep},
          {52, 1, 0.1, 17},
          {60, 4, 2 * mode},
          {70, 2, 0.0}}},
        {"mono, 48 kHz, 32-bit", 48000, kSample32, 1, {512, 31}, 24000, {{0, 2, 0.7}, {4, 4, 1.0}}},
    };
    std::vector<uint8_t> lastState;
    for (const Session& session : sessions) {
        // A new instance per session keeps settings and filter contents from leaking into the next
        // one; its destructor runs at the end of each pass.
        Instance instance;
        if (!Create(factory, basic.cid, instance)) {
            std::fprintf(stderr, "cannot create the effect\n");
            return false;
        }
        // The description is taken once, before the first session has changed anything, so the
        // current values and the state shown are the defaults.
        if (&session == &sessions.front()) {
            DescribeController(instance, out);
            out.Line("state at defaults " + StateText(GetState(instance, out)));
        }
        if (session.sampleSize == kSample64) {
            RunSession<double>(instance, session, out);
        } else {
            RunSession<float>(instance, session, out);
        }
        // Each pass overwrites this, so after the loop it holds the state of the mono session,
        // which the restore below uses.
        lastState = GetState(instance, out);
        out.Line("  state " + StateText(lastState));
    }

    // The last session's state restored into a new instance sounds and reads back the same.
    Instance restored;
    if (!Create(factory, basic.cid, restored)) {
        return false;
    }
    auto stream =
        RefPtr<cindermill::hostkit::MemoryStream>::adopt(new cindermill::hostkit::MemoryStream(lastState));
    out.Result("set state", restored.component->setState(stream.get()));
    // setState has read the stream forward; the controller must get the same bytes from the start.
    stream->Rewind();
    out.Result("set component state", restored.controller->setComponentState(stream.get()));
    out.Line("restored state " + StateText(GetState(restored, out)));
    // No changes are sent, so the settings heard here can come from the restored state alone.
    RunSession<double>(restored, {"restored, 44.1 kHz, 64-bit", 44100, kSample64, 2, {512}, 22050, {}}, out);
    return true;
}

bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// A word that is a whole number in text form.
bool ReadNumber(const std::string& word, double& value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// The answers line by line and word by word; numbers may differ by the tolerance (relative to their
// size when above 1).
bool SameAnswers(const std::string& a, const std::string& b, double tolerance) {
    std::istringstream linesA(a);
    std::istringstream linesB(b);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        // Both lines are read before either result is tested, which keeps the two streams in step.
        // If just one has ended, same starts false and the word loop is skipped.
        const bool moreA = static_cast<bool>(std::getline(linesA, lineA));
        const bool moreB = static_cast<bool>(std::getline(linesB, lineB));
        if (!moreA && !moreB) {
            return true;
        }
        bool same = moreA == moreB;
        std::istringstream wordsA(lineA);
        std::istringstream wordsB(lineB);
        std::string wordA, wordB;
        while (same) {
            // Words are split at white space, so the amount of it doesn't count. Lines whose words
            // run out together are equal; an extra word on one side is a difference.
            const bool wordInA = static_cast<bool>(wordsA >> wordA);
            const bool wordInB = static_cast<bool>(wordsB >> wordB);
            if (!wordInA || !wordInB) {
                same = wordInA == wordInB;
                break;
            }
            double x = 0.0;
            double y = 0.0;
            // Equal words need no parsing. Otherwise both must be numbers within the tolerance,
            // scaled by A's value: with 0.000001, 2000 may differ by 0.002, but 0.5 by no more
            // than 0.000001. Ids and counts are words like any other and get the same treatment.
            if (wordA != wordB && !(ReadNumber(wordA, x) && ReadNumber(wordB, y) &&
                                    std::fabs(x - y) <= tolerance * std::max(1.0, std::fabs(x)))) {
                same = false;
            }
        }
        if (!same) {
            std::fprintf(stderr, "the answers differ in line %d:\n  %s\n  %s\n", line, lineA.c_str(),
                         lineB.c_str());
            return false;
        }
    }
}

// Returns the exit code: 0 when answers and audio agree, 1 otherwise. A difference in the answers
// doesn't end the comparison, so one run can report both kinds.
int Compare(const std::string& a, const std::string& b, double tolerance) {
    std::string textA, textB, audioA, audioB;
    if (!ReadFile(a + ".txt", textA) || !ReadFile(b + ".txt", textB) || !ReadFile(a + ".f64", audioA) ||
        !ReadFile(b + ".f64", audioB)) {
        std::fprintf(stderr, "cannot read the transcripts %s and %s\n", a.c_str(), b.c_str());
        return 1;
    }
    int failures = 0;
    if (!SameAnswers(textA, textB, tolerance)) {
        ++failures;
    }
    // The loop below takes its count from A and reads both files at the same positions, so unequal
    // lengths must stop here. The remainder catches a file cut off within a value.
    if (audioA.size() != audioB.size() || audioA.size() % sizeof(double) != 0) {
        std::fprintf(stderr, "the audio differs in length: %zu and %zu bytes\n", audioA.size(),
                     audioB.size());
        return 1;
    }
    const std::size_t count = audioA.size() / sizeof(double);
    std::size_t differing = 0;
    // Starts past the last index so that min can lower it. Indices count interleaved values across
    // all sessions: 101 is the right channel of frame 50.
    std::size_t first = count;
    double largest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        std::memcpy(&x, audioA.data() + i * sizeof(double), sizeof(double));
        std::memcpy(&y, audioB.data() + i * sizeof(double), sizeof(double));
        // Comparing bits counts 0.0 and -0.0 as differing, though with a difference of 0 that
        // passes even at tolerance 0. It also lets identical NaNs pass, which == would not.
        if (std::memcmp(&x, &y, sizeof(double)) != 0) {
            ++differing;
            first = std::min(first, i);
            // If the bits differ and either value isn't finite, subtracting could give NaN, which
            // max would drop silently. Infinity stands in, so such a pair exceeds any finite
            // tolerance.
            const double difference = std::isfinite(x) && std::isfinite(y) ? std::fabs(x - y) : INFINITY;
            largest = std::max(largest, difference);
        }
    }
    std::printf("%zu samples: %zu differ in any bit, largest difference %.3g (tolerance %.3g)\n", count,
                differing, largest, tolerance);
    if (differing > 0 && (largest > tolerance || !(largest == largest))) {
        std::fprintf(stderr, "the audio differs beyond the tolerance, first at sample %zu\n", first);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

// Exits with 0 on success, 1 when recording, writing or comparing fails and 2 for a wrong command
// line, so a script can tell a difference from a misuse.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "--compare") {
        double tolerance = 0.0;
        if (args.size() == 5 && args[3] == "--tolerance") {
            tolerance = std::strtod(args[4].c_str(), nullptr);
        } else if (args.size() != 3) {
            std::fprintf(stderr, "usage: %s --compare A B [--tolerance T]\n", argv[0]);
            return 2;
        }
        return Compare(args[1], args[2], tolerance);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE OUTPUT | --compare A B [--tolerance T]\n", argv[0]);
        return 2;
    }
    Transcript transcript;
    if (!Record(args[0], transcript)) {
        return 1;
    }
    // Reached only after a complete recording, so a module that fails to load leaves the files of
    // an earlier run untouched.
    if (!transcript.Write(args[1])) {
        std::fprintf(stderr, "cannot write %s.txt and %s.f64\n", args[1].c_str(), args[1].c_str());
        return 1;
    }
    return 0;
}
