#pragma once
// Audio file formats the tool reads and writes (WAV, FLAC, AIFF) and their sample encodings, named
// as on the command line, and the choice of the output format.

#include <optional>
#include <string>
#include <string_view>

namespace cindermill::render {

/// A libsndfile format: container (major) and sample encoding (subtype) parts.
struct AudioFileFormat {
    int container = 0;
    int encoding = 0;

    [[nodiscard]] int Combined() const { return container | encoding; }
    friend bool operator==(const AudioFileFormat&, const AudioFileFormat&) = default;
};

/// "wav", "flac", "aiff" (also "aif"), case-insensitive.
[[nodiscard]] std::optional<int> ContainerFromName(std::string_view name);
/// "pcm16", "pcm24", "pcm32", "float", "double", case-insensitive.
[[nodiscard]] std::optional<int> EncodingFromName(std::string_view name);
/// The container a file name's extension stands for (.wav, .flac, .aif, .aiff).
[[nodiscard]] std::optional<int> ContainerFromPath(std::string_view path);
/// Whether the file name has an extension ("-" has none).
[[nodiscard]] bool HasExtension(std::string_view path);

/// Whether the tool accepts a file of this container as input.
[[nodiscard]] bool IsSupportedContainer(int container);
/// True for floating-point encodings (no clipping at full scale).
[[nodiscard]] bool IsFloatEncoding(int encoding);
/// "WAV", "FLAC", "AIFF" ...
[[nodiscard]] std::string ContainerName(int container);
/// "wav", "flac" or "aiff": the extension of a container's files.
[[nodiscard]] std::string ContainerExtension(int container);
/// "16-bit PCM", "32-bit float", "u-law" ...
[[nodiscard]] std::string EncodingName(int encoding);
[[nodiscard]] std::string Describe(const AudioFileFormat& format);

/// What the command line asked for; empty parts are chosen by ChooseOutputFormat.
struct OutputFormatRequest {
    std::optional<int> container;
    std::optional<int> encoding;
};

/// The output format: the requested container, else the one of the output file's extension (an
/// unknown extension is an error), else the input's (WAV for a generated input); the requested encoding, else
/// the input's when the container can hold it, else 24-bit PCM (FLAC) or 32-bit float. input is empty for a
/// generated input. False with a reason when the combination cannot be written; note receives a remark when
/// an encoding had to be changed.
bool ChooseOutputFormat(const std::optional<AudioFileFormat>& input, const OutputFormatRequest& request,
                        std::string_view outputPath, int channels, double sampleRate, AudioFileFormat& chosen,
                        std::string& error, std::string& note);

} // namespace cindermill::render
