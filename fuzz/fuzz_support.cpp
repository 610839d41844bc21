/*
 * Implements the helpers every fuzz target shares: one private temporary working folder per
 * process, binary whole-file reads and writes by relative name, contract failures that print and
 * abort, splitting of multi-part inputs, a first-differing-line report for failure messages, and
 * Taker, which consumes values from the input's front. The file helpers work in the current
 * folder, so a target calls EnterCleanFolder before writing or reading its files.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Empty until the first EnterCleanFolder, then the folder's path for the rest of the process.
std::string gFolder;

void RemoveFolder() {
    if (gFolder.empty()) return;
    std::error_code ec;
    // Steps out to the temp directory first so the process is not inside the folder it removes;
    // errors are ignored at exit.
    fs::current_path(fs::temp_directory_path(ec), ec);
    fs::remove_all(gFolder, ec);
}

}  // namespace

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: contract broken: %s\n  %s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

void EnterCleanFolder() {
    std::error_code ec;
    if (gFolder.empty()) {
        std::string pattern = (fs::temp_directory_path(ec) / "kestrune-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, hence the writable buffer.
        if (!::mkdtemp(pattern.data())) Fail(__FILE__, __LINE__, "mkdtemp", std::strerror(errno));
        gFolder = pattern;
        // Registered once, on the first call only.
        std::atexit(RemoveFolder);
    } else {
        // Later calls keep the folder and delete only its entries, ignoring errors.
        for (const auto& entry : fs::directory_iterator(gFolder, ec)) fs::remove_all(entry.path(), ec);
    }
    fs::current_path(gFolder, ec);
    if (ec) Fail(__FILE__, __LINE__, "chdir", ec.message());
}

void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail(__FILE__, __LINE__, "write", name);
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& name) {
    std::error_code ec;
    return fs::exists(name, ec);
}

std::set<std::string> FolderNames() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(".", ec)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string_view> Split(std::string_view input, std::string_view separator, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    // Stops cutting one part short of maxParts, so "a#b#c" with separator "#" and maxParts 2 gives
    // "a" and "b#c"; maxParts 0 or 1 gives the whole input. The rest is always pushed, so a
    // trailing separator yields an empty last part.
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    parts.push_back(input);
    return parts;
}

std::string FirstDifferingLine(std::string_view a, std::string_view b) {
    int number = 1;
    while (true) {
        const std::size_t ea = a.find('\n'), eb = b.find('\n');
        const std::string_view la = a.substr(0, ea), lb = b.substr(0, eb);
        // Also a difference when only one text has a line end here, as "x" against "x\n".
        if (la != lb || (ea == std::string_view::npos) != (eb == std::string_view::npos)) {
            auto shown = [](std::string_view line) {
                std::string out;
                for (unsigned char c : line) {
                    if (c < 32 || c >= 127) {
                        char hex[8];
                        std::snprintf(hex, sizeof hex, "\\x%02x", c);
                        out += hex;
                    } else {
                        out += static_cast<char>(c);
                    }
                }
                return out;
            };
            return "line " + std::to_string(number) + ": \"" + shown(la) + "\" then \"" + shown(lb) + "\"";
        }
        if (ea == std::string_view::npos) return "no difference";
        a.remove_prefix(ea + 1);
        b.remove_prefix(eb + 1);
        ++number;
    }
}

std::uint8_t Taker::Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

std::uint32_t Taker::U32() {
    std::uint32_t v = 0;
    // Little-endian: the first byte taken is the lowest.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{Byte()} << (8 * i);
    return v;
}

// Byte 0 gives low, 255 gives high; an exhausted input gives low.
double Taker::Between(double low, double high) { return low + Byte() / 255.0 * (high - low); }

double Taker::Double() {
    // Low word first, then the high word.
    std::uint64_t bits = U32();
    bits |= std::uint64_t{U32()} << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace fuzz
