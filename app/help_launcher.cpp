/*
 * Maps help topics to manual pages found among the data files and shows them in the help window,
 * and starts an editor on a file without blocking the window's thread. OpenInNotepad builds a
 * Launch holding the absolute path and an ordered list of commands, and hands it to the one
 * LaunchWatcher, a hidden child of the main frame. The watcher starts commands until one starts
 * and its exit-status descriptor is watched. When that descriptor signals through the message
 * loop, a non-zero status moves on to the next command, and a list with none left ends in a
 * "Problem opening" box.
 */
#include "app/help.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/globals.h"
#include "core/helpers.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;

namespace {

struct TopicPage {
    int topic;
    const char* page;
    const char* anchor;
};

// Looked up by topic value; the first entry is the fallback for unknown topics and also the
// contents page given to the help window. Both keeper topics share one page; the settings topic
// lands on its "controls" anchor.
constexpr TopicPage kTopicPages[] = {
    {help_topic::kContents, "manual-index.html", ""},
    {help_topic::kEventEditor, "manual-event-editor.html", ""},
    {help_topic::kFileLists, "manual-file-lists.html", ""},
    {help_topic::kInteractive3D, "manual-interactive-3d.html", ""},
    {help_topic::kMapLimits, "manual-map-limits.html", ""},
    {help_topic::kKeeperSettings, "manual-keeper.html", "controls"},
    {help_topic::kKeeper, "manual-keeper.html", ""},
    {help_topic::kMapColors, "manual-map-colors.html", ""},
    {help_topic::kDates, "manual-dates.html", ""},
    {help_topic::kEventSizes, "manual-event-sizes.html", ""},
    {help_topic::kMapScale, "manual-map-scale.html", ""},
    {help_topic::kCrossSection, "manual-cross-section.html", ""},
    {help_topic::kElevationModels, "manual-elevation-models.html", ""},
};

const TopicPage& TopicOf(int topic) {
    for (const TopicPage& t : kTopicPages)
        if (t.topic == topic) return t;
    // An unknown topic such as 9999 gives "manual-index.html" with anchor "", the top of the
    // contents.
    return kTopicPages[0];
}

ui::Window* OwnerOr(ui::Window* owner) { return owner ? owner : gMainFrame; }

// Absolute, so that no other program takes a name beginning with "-" for an
// option, and none needs our current folder.
std::string Absolute(const std::string& path) {
    // Example: "views/a.txt" with current folder "/home/u/work" becomes
    // "/home/u/work/views/a.txt"; "/x" is returned unchanged.
    if (!path.empty() && path[0] == '/') return path;
    return platform::CurrentDir() + "/" + path;
}

// $VISUAL and $EDITOR may carry options ("emacs -nw"): split at blanks, no shell.
std::vector<std::string> SplitCommand(const char* text) {
    std::vector<std::string> words;
    std::string word;
    // The loop also visits the terminating '\0' so the last word is flushed; runs of blanks give
    // no empty words, and an unset variable (null) gives an empty list. Example: "emacs  -nw"
    // gives {"emacs", "-nw"}.
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\0') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

void ProblemOpening(ui::Window* owner, const std::string& shown) {
    ui::MessageBox(OwnerOr(owner), "Problem opening " + shown, "", ui::Buttons::Ok, ui::Icon::None);
}

// One file on its way to an editor: the commands to try in order. A command
// has opened the file only when it ends with status 0.
struct Launch {
    std::string path;
    std::vector<std::vector<std::string>> commands;
    // Index of the next command to try; once one runs it points one past it, which EvLaunchEnded
    // uses to name the command that failed.
    std::size_t next = 0;
    int fd = -1;  // the running command's exit-status descriptor
};

constexpr const char* kLaunchEnded = "KestruneLaunchEnded";

// Hears, through the message loop, that a started editor has ended; the
// window's thread never waits for one. A hidden child of the main frame.
class LaunchWatcher final : public ui::Window {
public:
    explicit LaunchWatcher(ui::Window* parent) : ui::Window(parent) { SetStyle(parent ? ui::style::kChild : 0); }
    ~LaunchWatcher() override;
    KESTRUNE_RESPONSE_TABLE(LaunchWatcher);

    // Starts the next command that can start; false when none is left.
    bool Advance(std::unique_ptr<Launch> launch);

private:
    ui::Result EvLaunchEnded(ui::WParam fd, ui::LParam);

    std::vector<std::unique_ptr<Launch>> running_;
};

LaunchWatcher* gWatcher = nullptr;

const ui::ResponseTable& LaunchWatcher::Table() {
    using R = ui::ResponseTableOf<LaunchWatcher, ui::Window>;
    static const ui::ResponseTable table = R::Build({
        R::Registered(kLaunchEnded, &LaunchWatcher::EvLaunchEnded),
    });
    return table;
}

// Commands still running are dropped: their descriptors are unwatched and closed, and gWatcher is
// cleared only if it still points here.
LaunchWatcher::~LaunchWatcher() {
    for (const auto& launch : running_) {
        ui::UnwatchDescriptor(launch->fd);
        ::close(launch->fd);
    }
    if (gWatcher == this) gWatcher = nullptr;
}

// Each command that cannot start or cannot be watched is used up and the next tried. running_
// takes ownership only after the descriptor is watched; on false the Launch is destroyed when this
// returns.
bool LaunchWatcher::Advance(std::unique_ptr<Launch> launch) {
    while (launch->next < launch->commands.size()) {
        const auto& command = launch->commands[launch->next++];
        std::string why;
        const int fd = platform::StartWatchedProcess(command, &why);
        if (fd < 0) {
            DebugLog("Could not start %s: %s", command[0].c_str(), why.c_str());
            continue;
        }
        if (!ui::WatchDescriptor(fd, *this, ui::RegisterMessage(kLaunchEnded), ui::kWatchRead | ui::kWatchError)) {
            ::close(fd);
            continue;
        }
        launch->fd = fd;
        running_.push_back(std::move(launch));
        return true;
    }
    DebugLog("Nothing could open %s", launch->path.c_str());
    return false;
}

// An unknown descriptor, such as one already handled, is ignored. The descriptor is unwatched
// before its status is read and closed; status 0 means the file was opened and the Launch is
// simply discarded.
ui::Result LaunchWatcher::EvLaunchEnded(ui::WParam fd, ui::LParam) {
    const auto it = std::find_if(running_.begin(), running_.end(),
                                 [fd](const auto& l) { return l->fd == static_cast<int>(fd); });
    if (it == running_.end()) return 0;
    std::unique_ptr<Launch> launch = std::move(*it);
    running_.erase(it);
    ui::UnwatchDescriptor(launch->fd);
    const int status = platform::ReadExitStatus(launch->fd);
    ::close(launch->fd);
    launch->fd = -1;
    if (status == 0) return 0;
    DebugLog("%s ended with status %d on %s", launch->commands[launch->next - 1][0].c_str(), status,
             launch->path.c_str());
    // Copied first, because Advance takes the Launch and destroys it when nothing is left.
    const std::string path = launch->path;
    if (!Advance(std::move(launch))) ProblemOpening(nullptr, path);
    return 0;
}

// A watcher whose parent is no longer gMainFrame is forgotten and a new one made under the current
// frame; it is created at once only when there is no frame or the frame already exists.
LaunchWatcher& Watcher() {
    if (gWatcher && gWatcher->parent() != gMainFrame) gWatcher = nullptr;  // its frame has gone or changed
    if (!gWatcher) {
        gWatcher = new LaunchWatcher(gMainFrame);
        if (!gMainFrame || gMainFrame->created()) gWatcher->Create();
    }
    return *gWatcher;
}

// Whether a terminal emulator is installed, for an editor that needs one.
bool HasTerminal() { return !platform::FindProgram("x-terminal-emulator").empty(); }

}  // namespace

std::string HelpTopicPage(int topic) { return TopicOf(topic).page; }

std::string HelpTopicAnchor(int topic) { return TopicOf(topic).anchor; }

// kNone answers false with no box. The contents page is passed empty when it is not found; why
// stays "not found" unless ShowHelpPage sets it, and the box names the bare page when it was not
// found, else its absolute path.
bool ShowHelp(int topic, ui::Window* owner) {
    if (topic == help_topic::kNone) return false;
    const TopicPage& t = TopicOf(topic);
    const std::string found = FindDataFile(t.page);
    std::string why = "not found";
    if (!found.empty()) {
        const std::string contents = FindDataFile(kTopicPages[0].page);
        const ui::HelpPage page{contents.empty() ? std::string() : Absolute(contents), Absolute(found), t.anchor};
        if (ui::ShowHelpPage(owner, page, &why)) return true;
    }
    const std::string shown = found.empty() ? t.page : Absolute(found);
    DebugLog("Problem opening %s: %s", shown.c_str(), why.c_str());
    ProblemOpening(owner, shown);
    return false;
}

// A data-file name opens the found copy, otherwise the resolved path. xdg-open is always tried
// first; with a terminal, EDITOR="vi" becomes {"x-terminal-emulator", "-e", "vi", path}. True
// means only that a command started: a later failure shows its box on the main frame.
bool OpenInNotepad(std::string_view file, ui::Window* owner) {
    const std::string name = Trimmed(file);
    if (name.empty()) return false;
    // Only the first 60 characters of the too-long name are shown, followed by "...".
    if (name.size() > kMaxEditFileName) {
        ui::MessageBox(OwnerOr(owner),
                       "The name is too long to be a file name (more than " + std::to_string(kMaxEditFileName) +
                           " characters):\n" + name.substr(0, 60) + "...",
                       "Edit File", ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    const std::string found = FindDataFile(name);
    auto launch = std::make_unique<Launch>();
    launch->path = Absolute(found.empty() ? platform::ResolvePath(name) : found);
    launch->commands.push_back({"xdg-open", launch->path});
    const bool terminal = HasTerminal();
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        std::vector<std::string> command = SplitCommand(std::getenv(variable));
        if (command.empty()) continue;
        if (terminal) command.insert(command.begin(), {"x-terminal-emulator", "-e"});
        command.push_back(launch->path);
        launch->commands.push_back(std::move(command));
    }
    const std::string path = launch->path;
    if (Watcher().Advance(std::move(launch))) return true;
    ProblemOpening(owner, path);
    return false;
}
