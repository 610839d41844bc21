#pragma once
// The program's own manual window: HTML pages from the data folder with a
// contents page, Back and Forward. It opens no browser and follows no link
// that leaves the manual, so a kiosk keeps its visitors.
#include <string>

namespace platform::ui {

class Window;

struct HelpPage {
    std::string contents;  // absolute path of the contents page
    std::string page;      // absolute path of the page to show
    std::string anchor;    // without "#"; empty: the top of the page
};

// Shows the page in the manual window, opening the window the first time and
// raising it after; owner (or null) only says where the call came from. False,
// with the reason in *why, when the page cannot be shown.
bool ShowHelpPage(Window* owner, const HelpPage& page, std::string* why = nullptr);
// Closes the manual window if it is open.
void CloseHelpViewer();

}  // namespace platform::ui
