// A hue file, as the terrain palette and the hue editor read it. Contracts:
// the editor's lines written and read back are the same lines, written
// again the same bytes; the palette takes the same bands, 30 at most.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "map/hue.h"
#include "platform/gfx/color.h"

namespace {

constexpr const char* kHue = "FUZZ.HUE";
constexpr const char* kWritten = "WRITTEN.HUE";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::EnterCleanFolder();
    fuzz::WriteFile(kHue, input);

    bool opened = false;
    const std::vector<HueLine> lines = ReadHueLines(kHue, &opened);
    FUZZ_CHECK(opened, "the file opens");
    int bands = -1;
    const auto palette = ReadHueFile(kHue, &bands);
    FUZZ_CHECK(palette != nullptr, "a palette");
    FUZZ_CHECK(bands == static_cast<int>(std::min<std::size_t>(lines.size(), kHueBandsMax)),
               "the palette takes the lines the editor reads: " + std::to_string(bands) + " of " +
                   std::to_string(lines.size()));
    FUZZ_CHECK(palette->size() == kTerrainPaletteSize, "the palette's size");
    for (std::size_t b = 0; b < std::min<std::size_t>(lines.size(), kHueBandsMax); ++b)
        for (int i = 0; i < kShadesPerBand; ++i)
            FUZZ_CHECK((*palette)[static_cast<int>(b) * kShadesPerBand + i] == HueRampColor(lines[b], i),
                       "band " + std::to_string(b) + " shade " + std::to_string(i));

    FUZZ_CHECK(WriteHueLines(kWritten, lines), "a writable folder");
    const std::string first = fuzz::ReadFile(kWritten);
    const std::vector<HueLine> again = ReadHueLines(kWritten);
    FUZZ_CHECK(again == lines, "written and read back:\n" + first);
    FUZZ_CHECK(WriteHueLines(kWritten, again), "a writable folder");
    FUZZ_CHECK(fuzz::ReadFile(kWritten) == first, "written, read back and written again");
    for (const std::string& n : fuzz::FolderNames())
        FUZZ_CHECK(n == kHue || n == kWritten, "left behind: " + n);
    return 0;
}
