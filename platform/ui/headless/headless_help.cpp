// The manual window of the headless backend: a record of the pages asked for.
#include <filesystem>
#include <utility>

#include "platform/ui/headless/headless.h"

namespace platform::ui {

namespace {

struct HelpRecord {
    std::vector<HelpPage> shown;
    bool open = false;
};

HelpRecord& Record() {
    static HelpRecord record;
    return record;
}

}  // namespace

bool ShowHelpPage(Window*, const HelpPage& page, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page.page, ec)) {
        if (why) *why = "not found";
        return false;
    }
    Record().shown.push_back(page);
    Record().open = true;
    return true;
}

void CloseHelpViewer() { Record().open = false; }

}  // namespace platform::ui

namespace platform::headless {

std::vector<ui::HelpPage> TakeHelpPagesShown() { return std::exchange(ui::Record().shown, {}); }

bool HelpViewerOpen() { return ui::Record().open; }

}  // namespace platform::headless
