// A template view ("TEMPLAT1" to "TEMPLAT9") applied over the current view
// and catalogue. The input is a byte choosing the template, then the
// template file, the catalogue and the current view file, parted by
// separator lines. Contracts: the catalogue is never written; a template
// that cannot be applied says so and leaves the current view's settings
// exactly as they were; one that is applied keeps the current catalogue,
// centres its box on an event of it, and reads back as it was saved.
#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/helpers.h"
#include "core/quake.h"
#include "core/view.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_support.h"
#include "map/template_view.h"
#include "platform/ui/headless/headless.h"

namespace hl = platform::headless;

namespace {

constexpr const char* kCatalogue = "FUZZ.HY4";
constexpr const char* kCurrent = "CURRENT";

// The view settings as a view file holds them, written under another name.
std::string SettingsText() {
    const std::string name = gMapName;
    gMapName = "SETTINGS";
    FUZZ_CHECK(WriteViewFile(), "a writable folder");
    gMapName = name;
    std::string text = fuzz::ReadFile("SETTINGS");
    std::remove("SETTINGS");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepareMap();
    fuzz::Taker take(data, size);
    const int n = 1 + take.Byte() % 9;
    const auto parts = fuzz::Split(take.Rest(), kFuzzPartSeparator, 3);
    fuzz::EnterCleanFolder();
    hl::Reset();
    fuzz::ResetClock().SetUtc({2014, 9, 20, 0, 0, 0, 0});
    const std::string name = TemplateViewName(n);
    fuzz::WriteFile(name, parts[0]);
    if (parts.size() > 1) fuzz::WriteFile(kCatalogue, parts[1]);
    fuzz::WriteFile(kCurrent, parts.size() > 2 ? parts[2] : std::string_view("EVENT FILE: FUZZ.HY4\n"));
    const std::string catalogueBytes = fuzz::ReadFile(kCatalogue);

    ResetConfigValues();
    ResetViewSettings();
    FUZZ_CHECK(ReadViewFile(kCurrent) == 0, "the current view is there");
    gEventFileName = kCatalogue;
    (void)OpenQuakeCatalogue(false);
    const std::string before = SettingsText();

    const std::string opened = ApplyTemplateView(n, nullptr);
    CloseQuakeCatalogue();
    FUZZ_CHECK(fuzz::ReadFile(kCatalogue) == catalogueBytes, "the catalogue is never written");
    if (opened.empty()) {
        FUZZ_CHECK(!hl::MessageBoxCalls().empty(), "a template not applied says why");
        const std::string after = SettingsText();
        FUZZ_CHECK(after == before, "a template not applied leaves the view as it was: " +
                                        fuzz::FirstDifferingLine(before, after));
    } else {
        FUZZ_CHECK(opened == name, "the template's own name: " + opened);
        FUZZ_CHECK(gEventFileName == kCatalogue, "the current catalogue is kept: " + gEventFileName);
        FUZZ_CHECK(gMapSouth <= gMapNorth, "a box the right way up");
        const std::string saved = SettingsText();
        ResetViewSettings();
        FUZZ_CHECK(ReadViewFile(name) == 0, "the template is saved");
        const std::string read = SettingsText();
        FUZZ_CHECK(read == saved, "the saved template reads back as it was: " + fuzz::FirstDifferingLine(saved, read));
    }
    hl::Reset();
    ResetViewSettings();
    ResetConfigValues();
    return 0;
}
