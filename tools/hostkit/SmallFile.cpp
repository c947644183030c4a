/*
 * Loads a bounded amount of binary data from a path or standard input into a byte vector. Path
 * checks come first, then one read, whose byte count decides whether the data is empty, too large
 * or accepted.
 */
#include "tools/hostkit/SmallFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace cindermill::hostkit {

bool ReadSmallFile(const std::string& path, bool standardInput, std::string_view what, std::string_view notA,
                   std::vector<uint8_t>& bytes, std::string& error) {
    const std::string named = std::string(what) + " " + path;
    const bool fromInput = standardInput && path == "-";
    std::error_code code;
    // The error_code overloads report failures without throwing; a lookup that fails for another
    // reason also ends as "not found".
    if (!fromInput && !std::filesystem::exists(path, code)) {
        error = std::string(what) + " not found: " + path;
        return false;
    }
    if (!fromInput && std::filesystem::is_directory(path, code)) {
        error = std::string(what) + " is a folder: " + path;
        return false;
    }
    std::ifstream file;
    std::istream* stream = &std::cin;
    if (!fromInput) {
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read " + named;
            return false;
        }
        stream = &file;
    }
    // The extra byte separates a file of exactly 1048576 bytes, which is accepted, from a larger
    // one.
    bytes.resize(kMaxSmallFileBytes + 1);
    stream->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets eofbit and failbit, which is normal here, so badbit alone counts as an
    // error.
    if (stream->bad()) {
        error = "cannot read " + named;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(stream->gcount()));
    if (bytes.empty()) {
        error = std::string(what) + " is empty: " + path;
        return false;
    }
    if (bytes.size() > kMaxSmallFileBytes) {
        error = named + " holds more than " + std::to_string(kMaxSmallFileBytes) + " bytes, which is no " +
                std::string(notA);
        return false;
    }
    return true;
}

} // namespace cindermill::hostkit
