#pragma once
// Hue files: one elevation band per group of six numbers (start and end of
// red, green and blue), stacked into the 496-entry terrain palette.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"

inline constexpr int kHueBandsMax = 30;       // bands the palette takes from a file
inline constexpr int kShadesPerBand = 16;
inline constexpr int kTerrainPaletteSize = 496;
inline constexpr int kHueEditorLinesMax = 32;  // lines the editor shows at once

// start red, end red, start green, end green, start blue, end blue
using HueLine = std::array<int, 6>;

// Shade i (0..15) of the ramp from start to end; only the low byte is kept.
int HueRampComponent(int start, int end, int shade);
platform::gfx::Color HueRampColor(const HueLine& line, int shade);
// The 16 colours that follow the last band read.
extern const platform::gfx::Color kStandardColors[16];

// A group of six numbers and the bytes of the text it was read from.
struct HueGroup {
    HueLine values{};
    std::size_t begin = 0;
    std::size_t end = 0;
};
// The groups a reader takes from a hue text: whole numbers after white space,
// up to the first text that is not one. stop is where reading ended; stopLine
// the 1-based line of that text, 0 when only white space was left.
struct HueScan {
    std::vector<HueGroup> groups;
    std::size_t stop = 0;
    int stopLine = 0;
};
HueScan ScanHueText(std::string_view text);
// The text with each number that lines[i] changes written anew in its place,
// right-aligned in the room the old one took (a wider one takes blanks before
// it) and never run into a digit before it; every other byte (comments, line
// ends, the other numbers, the groups left alone) stays as it was. Lines past
// the groups follow as six "%3d " fields and a newline each.
std::string HueTextWith(std::string_view text, const std::vector<HueGroup>& groups, const std::vector<HueLine>& lines);

// The whole hue file found as a data file; nullopt when there is none or it
// cannot be read (exists tells the two apart).
std::optional<std::string> ReadHueText(std::string_view name, bool* exists = nullptr);
// Every group of six numbers of the file, in order; empty when it cannot be opened.
std::vector<HueLine> ReadHueLines(std::string_view name, bool* opened = nullptr);
// The text as it stands, through the safe writer.
[[nodiscard]] bool WriteHueText(const std::string& name, std::string_view text);
// Each line as six "%3d " fields and a newline, through the safe writer.
[[nodiscard]] bool WriteHueLines(const std::string& name, const std::vector<HueLine>& lines);

// The terrain palette of the file (opened as a data file); null when it
// cannot be opened. bandCount gets the number of bands read (0..30).
std::unique_ptr<platform::gfx::Palette> ReadHueFile(std::string_view name, int* bandCount);
