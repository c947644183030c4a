/*
 * Translates between format names, file extensions and libsndfile's numeric codes, and settles
 * which container and sample encoding an output gets. Two small tables drive the lookups from
 * names, while switch statements give the texts used in messages. ChooseOutputFormat brings them
 * together: it picks a container first, then an encoding for it, and puts each candidate pair to
 * libsndfile through CanWrite before accepting it. Nothing here opens a file or keeps state.
 */
#include "tools/render/AudioFileFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sndfile.h>

namespace cindermill::render {

namespace {

struct NamedValue {
    std::string_view name;
    int value;
};

// The extensible WAV container has no name here, so a request for "wav" means the plain header.
// ChooseOutputFormat takes the extensible one over from an input.
constexpr std::array kContainers{
    NamedValue{"wav", SF_FORMAT_WAV},
    NamedValue{"flac", SF_FORMAT_FLAC},
    NamedValue{"aiff", SF_FORMAT_AIFF},
    NamedValue{"aif", SF_FORMAT_AIFF},
};

// 8-bit PCM, u-law and A-law are missing here, although EncodingName can describe them: they
// cannot be requested by name but can be carried over from an input.
constexpr std::array kEncodings{
    NamedValue{"pcm16", SF_FORMAT_PCM_16},  NamedValue{"pcm24", SF_FORMAT_PCM_24},
    NamedValue{"pcm32", SF_FORMAT_PCM_32},  NamedValue{"float", SF_FORMAT_FLOAT},
    NamedValue{"double", SF_FORMAT_DOUBLE},
};

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one. The casts matter too: std::tolower is undefined for a negative char.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N>
std::optional<int> Lookup(const std::array<NamedValue, N>& table, std::string_view name) {
    for (const NamedValue& entry : table) {
        if (EqualsIgnoringCase(entry.name, name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Asks libsndfile about the whole combination without creating a file. format must hold both the
// container and the encoding bits, and a fractional sample rate loses its fraction.
bool CanWrite(int format, int channels, double sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = static_cast<int>(sampleRate);
    return sf_format_check(&info) != 0;
}

} // namespace

bool HasExtension(std::string_view path) {
    // An extension includes its dot, so a size of 1 is a name that merely ends in a dot, such as
    // "take.", and counts as having none. The same goes for ".wav", which the filesystem library
    // treats as a bare file name.
    return path != "-" && std::filesystem::path(path).extension().string().size() > 1;
}

std::optional<int> ContainerFromName(std::string_view name) {
    return Lookup(kContainers, name);
}

std::optional<int> EncodingFromName(std::string_view name) {
    return Lookup(kEncodings, name);
}

std::optional<int> ContainerFromPath(std::string_view path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2) {
        return std::nullopt;
    }
    return ContainerFromName(std::string_view(extension).substr(1));
}

bool IsSupportedContainer(int container) {
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_FLAC ||
           container == SF_FORMAT_AIFF;
}

bool IsFloatEncoding(int encoding) {
    return encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

std::string ContainerName(int container) {
    switch (container) {
    case SF_FORMAT_WAV:
        return "WAV";
    case SF_FORMAT_WAVEX:
        return "WAV (extensible)";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_AIFF:
        return "AIFF";
    default:
        break;
    }
    // For a container not listed above, libsndfile's own name is looked up; this query needs no
    // open file, hence the null handle. It lets a message name a format the tool refuses.
    SF_FORMAT_INFO info{};
    info.format = container;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name != nullptr) {
        return info.name;
    }
    return "unknown container";
}

std::string ContainerExtension(int container) {
    switch (container) {
    case SF_FORMAT_FLAC:
        return "flac";
    case SF_FORMAT_AIFF:
        return "aiff";
    // Plain and extensible WAV share this branch, and so does a container without a case of its
    // own.
    default:
        return "wav";
    }
}

std::string EncodingName(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit PCM";
    case SF_FORMAT_PCM_16:
        return "16-bit PCM";
    case SF_FORMAT_PCM_24:
        return "24-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_ULAW:
        return "u-law";
    case SF_FORMAT_ALAW:
        return "A-law";
    default:
        break;
    }
    SF_FORMAT_INFO info{};
    info.format = encoding;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name != nullptr) {
        return info.name;
    }
    return "unknown encoding";
}

std::string Describe(const AudioFileFormat& format) {
    return ContainerName(format.container) + ", " + EncodingName(format.encoding);
}

bool ChooseOutputFormat(const std::optional<AudioFileFormat>& input, const OutputFormatRequest& request,
                        std::string_view outputPath, int channels, double sampleRate, AudioFileFormat& chosen,
                        std::string& error, std::string& note) {
    int container = SF_FORMAT_WAV;
    if (request.container) {
        container = *request.container;
    } else if (const auto fromPath = ContainerFromPath(outputPath)) {
        // A known extension has to be tried before HasExtension. "mix.flac" is settled here,
        // "mix.ogg" falls through to the error, and "mix" or "-" goes on to the input's container
        // or stays WAV.
        container = *fromPath;
    } else if (HasExtension(outputPath)) {
        error = "unknown output extension \"" + std::filesystem::path(outputPath).extension().string() +
                "\": .wav, .flac, .aif or .aiff, or --format wav|flac|aiff";
        return false;
    } else if (input) {
        container = input->container;
    }
    // A WAV file written from an extensible WAV input keeps the extensible header.
    if (container == SF_FORMAT_WAV && input && input->container == SF_FORMAT_WAVEX && !request.container) {
        container = SF_FORMAT_WAVEX;
    }
    // FLAC stores integer samples only, so it cannot fall back to float as the WAV and AIFF
    // containers do.
    const int fallback = container == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;

    // An encoding that was asked for is not replaced by another: if the container cannot hold it,
    // the call fails. chosen then still contains the refused pair, so use it only after a true
    // result.
    if (request.encoding) {
        chosen = {container, *request.encoding};
        if (!CanWrite(chosen.Combined(), channels, sampleRate)) {
            error = "cannot write " + EncodingName(chosen.encoding) + " samples into a " +
                    ContainerName(container) + " file";
            return false;
        }
        return true;
    }
    // A 32-bit float WAV written to "out.flac" gives FLAC with float here, which CanWrite refuses;
    // the note is set and the pair becomes FLAC with 24-bit PCM below. The note can therefore be
    // filled even when the final check fails.
    if (input) {
        chosen = {container, input->encoding};
        if (CanWrite(chosen.Combined(), channels, sampleRate)) {
            return true;
        }
        note = ContainerName(container) + " cannot hold the input's " + EncodingName(input->encoding) +
               " samples; writing " + EncodingName(fallback);
    }
    chosen = {container, fallback};
    if (!CanWrite(chosen.Combined(), channels, sampleRate)) {
        error = "cannot write a " + ContainerName(container) + " file with " + std::to_string(channels) +
                " channels at " + std::to_string(static_cast<long long>(sampleRate)) + " Hz";
        return false;
    }
    return true;
}

} // namespace cindermill::render
