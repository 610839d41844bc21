// A view file and its ".hyp" target event. Contract: a view that is written,
// read back and written again comes out the same; a file the writer refuses
// holds no view and is left as it was.
#include <cstdint>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "core/view_parts.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kView = "FUZZ";

// Nullopt when the writer refused the file, which it does only to one that
// holds no view, and leaves as it was.
std::optional<std::string> ReadAndWrite() {
    FUZZ_CHECK(ReadViewFile(kView) == 0, "the view is there");
    const std::string before = fuzz::ReadFile(kView);
    if (!WriteViewFile()) {
        FUZZ_CHECK(!view_parts::MayHoldAView(kView), "a writable folder");
        FUZZ_CHECK(fuzz::ReadFile(kView) == before, "a refused file left as it was");
        return std::nullopt;
    }
    return fuzz::ReadFile(kView);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::Split(input, kFuzzPartSeparator, 2);
    fuzz::EnterCleanFolder();
    fuzz::WriteFile(kView, parts[0]);
    if (parts.size() > 1) fuzz::WriteFile(std::string(kView) + ".hyp", parts[1]);

    ResetViewSettings();
    const std::optional<std::string> first = ReadAndWrite();
    if (!first) {
        ResetViewSettings();
        return 0;
    }
    // What the map and the information box make of the target event and the labels.
    if (gAlertEvent) {
        (void)FormatQuakeListLine(*gAlertEvent, false);
        (void)FormatQuakeLabel(*gAlertEvent);
    }
    for (const auto& label : gEventLabels)
        if (label) (void)label->IsInView();
    const std::optional<std::string> second = ReadAndWrite();
    FUZZ_CHECK(second.has_value(), "a view it wrote is a view");
    FUZZ_CHECK(*first == *second, "written, read back and written again: " + fuzz::FirstDifferingLine(*first, *second));
    for (const std::string& n : fuzz::FolderNames())
        FUZZ_CHECK(n == kView || n == std::string(kView) + ".hyp", "left behind: " + n);
    ResetViewSettings();
    return 0;
}
