// The manual window of the headless backend: a record of the pages asked for.
#include <filesystem>
#include <utility>

#include "platform/ui/app.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/headless/headless_internal.h"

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

bool ShowHelpPage(Window* asking, const HelpPage& page, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page.page, ec)) {
        if (why) *why = "not found";
        return false;
    }
    Record().shown.push_back(page);
    Record().open = true;
    // Owned by the main window, as the real one is: it comes forward each time.
    const Window* main = asking;
    while (main && main->parent()) main = main->parent();
    if (!main && Application::Instance()) main = Application::Instance()->mainWindow();
    headless::StandInShown("manual", main, true);
    return true;
}

void CloseHelpViewer() {
    Record().open = false;
    headless::StandInShown("manual", nullptr, false);
}

}  // namespace platform::ui

namespace platform::headless {

std::vector<ui::HelpPage> TakeHelpPagesShown() { return std::exchange(ui::Record().shown, {}); }

bool HelpViewerOpen() { return ui::Record().open; }

}  // namespace platform::headless
