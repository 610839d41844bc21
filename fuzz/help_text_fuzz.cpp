// A help text (the kiosk's help pages and the files information spots
// open) read and shown in its page window, with "More..." followed once.
// The input is the page, then the page its "<more>" tag names, parted by a
// separator line. Contracts: the file reader and the text reader agree;
// every line of the text ends with its line end; the continuation holds at
// most 16 characters and no quote; the window fits its text panel inside
// itself and itself on the screen; Back closes it.
#include <cstdint>
#include <string>

#include "app/help_windows.h"
#include "fuzz/fuzz_support.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"

namespace hl = platform::headless;
namespace ui = platform::ui;

namespace {

constexpr const char* kPage = "FUZZHELP.TXT";

void CheckText(const HelpText& h) {
    FUZZ_CHECK(h.text.empty() || h.text.back() == '\n', "the text ends with a line end");
    FUZZ_CHECK(h.continuation.size() <= kHelpContinuationMax, "a continuation of 16 characters at most");
    FUZZ_CHECK(h.continuation.find('"') == std::string::npos, "a continuation without its quotes");
}

bool Inside(const platform::gfx::Rect& inner, const platform::gfx::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::Split(input, kFuzzPartSeparator, 2);
    fuzz::EnterCleanFolder();
    hl::Reset();
    fuzz::WriteFile(kPage, parts[0]);

    const HelpText parsed = ParseHelpText(parts[0]);
    CheckText(parsed);
    const HelpText read = ReadHelpText(kPage);
    FUZZ_CHECK(read.text == parsed.text && read.continuation == parsed.continuation, "the file and the text agree");
    if (parts.size() > 1 && !parsed.continuation.empty() && parsed.continuation.find('/') == std::string::npos &&
        parsed.continuation.find('\0') == std::string::npos && parsed.continuation != "." &&
        parsed.continuation != ".." && parsed.continuation != kPage)
        fuzz::WriteFile(parsed.continuation, parts[1]);

    auto* owner = new ui::Window(nullptr);
    owner->MoveWindow({0, 0, 800, 600});
    FUZZ_CHECK(owner->Create(), "an owner window");
    bool gone = true;
    if (myHelp* page = OpenHelpWindow(*owner, kPage)) {
        gone = false;
        FUZZ_CHECK(page->text() == read.text, "the window shows the file's text");
        const HelpLayout& l = page->layout();
        FUZZ_CHECK(Inside(l.box, {0, 0, 1920, 1080}), "the window on the screen (the headless one)");
        FUZZ_CHECK(Inside(l.panel, {0, 0, l.box.width(), l.box.height()}), "the text panel inside the window");
        if (page->moreButton()) {
            page->CmMore();
            // A page that is not there says so in a line of its own, without a line end.
            if (myHelp* next = page->followOn(); next && next->text() != "File " + parsed.continuation + " not found")
                CheckText({next->text(), next->continuation()});
        }
        page->SetGoneHandler([&gone] { gone = true; });
        page->CmBack();
        hl::Advance(1);
        FUZZ_CHECK(gone, "Back closes the page");
    }
    delete owner;
    hl::Reset();
    return 0;
}
