// The hue editor's save: values typed into a hue text, written back in place.
// Input: a byte giving the number of edits, five bytes per edit (the group,
// the field, the value), then the text. Contracts: every group is still there,
// as many on every line, each one left alone byte for byte, the edited ones
// reading back as typed; what follows the last group stays as it was; edits
// undone and done again over and over settle on the same bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "map/hue.h"

namespace {

int LineOf(std::string_view text, std::size_t at) {
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Groups beginning on each line, line by line.
std::vector<int> GroupsPerLine(std::string_view text, const std::vector<HueGroup>& groups) {
    std::vector<int> perLine(static_cast<std::size_t>(LineOf(text, text.size())) + 1, 0);
    for (const HueGroup& g : groups) ++perLine[static_cast<std::size_t>(LineOf(text, g.begin))];
    return perLine;
}

std::string_view Bytes(std::string_view text, const HueGroup& g) { return text.substr(g.begin, g.end - g.begin); }

std::vector<HueLine> ValuesOf(const std::vector<HueGroup>& groups) {
    std::vector<HueLine> lines;
    for (const HueGroup& g : groups) lines.push_back(g.values);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Taker take(data, size);
    const int edits = take.Byte() % 8;
    struct Edit {
        std::uint32_t group;
        std::uint8_t field;
        std::uint32_t value;
    };
    std::vector<Edit> wanted;
    for (int i = 0; i < edits; ++i) {
        Edit e{};
        e.group = take.Byte();
        e.field = take.Byte();
        e.value = take.U32();
        wanted.push_back(e);
    }
    const std::string_view text = take.Rest();
    const HueScan before = ScanHueText(text);
    if (before.groups.empty()) return 0;

    const std::vector<HueLine> read = ValuesOf(before.groups);
    std::vector<HueLine> lines = read;
    for (const Edit& e : wanted) {
        HueLine& l = lines[e.group % lines.size()];
        // What the editor takes is 0..255; the writer is held to any whole number.
        const int value = (e.value & 0x80000000u) ? static_cast<int>(e.value << 1) : static_cast<int>(e.value % 256);
        l[e.field % l.size()] = value;
    }

    const std::string saved = HueTextWith(text, before.groups, lines);
    const HueScan after = ScanHueText(saved);
    FUZZ_CHECK(after.groups.size() == before.groups.size(),
               "groups: " + std::to_string(after.groups.size()) + " of " + std::to_string(before.groups.size()) +
                   "\n" + fuzz::FirstDifferingLine(text, saved));
    FUZZ_CHECK(ValuesOf(after.groups) == lines, "the values read back\n" + fuzz::FirstDifferingLine(text, saved));
    FUZZ_CHECK(GroupsPerLine(saved, after.groups) == GroupsPerLine(text, before.groups),
               "groups on every line\n" + fuzz::FirstDifferingLine(text, saved));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != read[i]) continue;
        FUZZ_CHECK(Bytes(saved, after.groups[i]) == Bytes(text, before.groups[i]),
                   "group " + std::to_string(i) + " left alone\n" + fuzz::FirstDifferingLine(text, saved));
    }
    FUZZ_CHECK(saved.substr(after.groups.back().end) == text.substr(before.groups.back().end),
               "the text after the last group\n" + fuzz::FirstDifferingLine(text, saved));
    FUZZ_CHECK(after.stopLine == before.stopLine, "where reading stops");

    // Edits undone and done again, twice: the second round gives the first one's
    // bytes, so a line edited over and over does not creep.
    std::string undone, redone, text2 = saved;
    for (int round = 0; round < 2; ++round) {
        const std::string undoneNow = HueTextWith(text2, ScanHueText(text2).groups, read);
        const HueScan undoneScan = ScanHueText(undoneNow);
        FUZZ_CHECK(ValuesOf(undoneScan.groups) == read, "undone\n" + fuzz::FirstDifferingLine(text, undoneNow));
        const std::string redoneNow = HueTextWith(undoneNow, undoneScan.groups, lines);
        FUZZ_CHECK(ValuesOf(ScanHueText(redoneNow).groups) == lines,
                   "done again\n" + fuzz::FirstDifferingLine(saved, redoneNow));
        if (round == 1) {
            FUZZ_CHECK(undoneNow == undone, "undone again\n" + fuzz::FirstDifferingLine(undone, undoneNow));
            FUZZ_CHECK(redoneNow == redone, "done once more\n" + fuzz::FirstDifferingLine(redone, redoneNow));
        }
        undone = undoneNow;
        redone = redoneNow;
        text2 = redoneNow;
    }
    return 0;
}
