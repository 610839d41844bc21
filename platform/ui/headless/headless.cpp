/*
 * Provides the UI backend with no display, for tests. All state lives in one function-static
 * State, which test code scripts and inspects through the headless functions. Time is virtual: a
 * ManualClock plus a millisecond counter that only Advance moves, firing timers in due order as it
 * goes. Posted messages carry a tick, and PeekMessage hands out the first one whose tick has been
 * reached. Message boxes, modal dialogs and popups take answers from scripted queues and record
 * each call. List peers mirror list-box rows to check incremental updates, and a stack models
 * which windows are on screen. Reset restores everything between tests.
 */
#include "platform/ui/headless/headless.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <memory>

#include "platform/gfx/font.h"
#include "platform/sys/process.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless/headless_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace platform::headless {
namespace {

// A posted message together with the clock tick from which PeekMessage may return it.
struct Timed {
    std::uint32_t due;
    ui::Message msg;
};

// order breaks ties between timers due at the same time. firing keeps the timer out of NextDue
// while its own handler runs.
struct Timer {
    ui::Window* window;
    int id;
    int interval;
    std::int64_t due;  // virtual ms
    std::uint64_t order;
    bool firing;
};

// pending stops the descriptor being polled again while its ready message is still queued, so each
// watch has at most one message waiting.
struct Watch {
    int fd;
    ui::Window* window;
    std::uint32_t id;
    std::uint32_t events;
    bool pending;  // its message waits in the queue
};

struct State {
    ManualClock clock;
    std::int64_t now = 0;  // virtual ms since Reset, moved only by Advance
    std::uint64_t timerOrder = 0;
    std::vector<Timer> timers;
    ui::Size screen{1920, 1080};
    bool display = true;
    // Consumed front first by MessageBox. Once the queue is empty, boxes answer with their first
    // button.
    std::deque<std::function<int()>> answers;
    std::vector<MessageBoxCall> boxes;
    std::vector<ui::BeepKind> beeps;
    // One queue of scripts per template id; each RunModal round consumes one.
    std::map<int, std::deque<std::function<int(ui::Dialog&)>>> dialogScripts;
    std::vector<DialogCall> dialogs;
    std::deque<int> popupAnswers;
    std::vector<PopupCall> popups;
    std::vector<CommandCall> commands;
    std::vector<Timed> queue;  // in posting order
    std::vector<ui::Message> dispatched;
    std::vector<ui::Window*> windows;  // every window with a peer
    std::map<const ui::Window*, ui::Rect> presented;
    std::map<const ui::Window*, std::vector<ui::Rect>> presentedRects;
    bool keepScreens = false;
    std::map<const ui::Window*, std::unique_ptr<gfx::Surface>> screens;
    int quitCode = 0;
    std::vector<Watch> watches;
    // Negative means real socket waits are not capped below the virtual step.
    int pollLimitMs = -1;
    std::set<const ui::Window*> screenSaverHolders;
    std::map<const ui::Window*, NativeList> lists;  // list and combo boxes with a peer
    // owner is stored as its top-level window, and is cleared when that window's peer goes away.
    struct OnScreen {
        Stacked shows;
        const ui::Window* owner;  // a top-level window, or none
    };
    std::vector<OnScreen> stack;  // bottom first
    std::vector<const ui::Window*> raised;
};

State& S() {
    // A function-local static, so every caller shares one instance and it exists on first use.
    static State s;
    return s;
}

// Tick comparison that survives the 32-bit wrap.
bool Reached(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

int FirstButton(ui::Buttons b) {
    // The answer an unscripted box gives: the first button of its set.
    switch (b) {
        case ui::Buttons::Ok:
        case ui::Buttons::OkCancel: return ui::IdOk;
        case ui::Buttons::AbortRetryIgnore: return ui::IdAbort;
        case ui::Buttons::YesNoCancel:
        case ui::Buttons::YesNo: return ui::IdYes;
        case ui::Buttons::RetryCancel: return ui::IdRetry;
    }
    return ui::IdOk;
}

Timer* FindTimer(ui::Window* w, int id) {
    for (Timer& t : S().timers) {
        if (t.window == w && t.id == id) return &t;
    }
    return nullptr;
}

// The timer to fire next at or before the limit: soonest, then first set.
Timer* NextDue(std::int64_t limit) {
    Timer* best = nullptr;
    for (Timer& t : S().timers) {
        // Timers whose handler is still running are skipped, so a nested wait inside that handler
        // cannot fire them again.
        if (t.firing || t.due > limit) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    return best;
}

void MoveClockTo(std::int64_t when) {
    State& s = S();
    // The virtual time never moves backwards. The clock is advanced by the difference so its tick
    // count follows now.
    if (when <= s.now) return;
    s.clock.Advance(when - s.now);
    s.now = when;
}

void CollectEnabled(const ui::Menu& menu, std::vector<int>& out) {
    for (int i = 0; i < menu.count(); ++i) {
        const ui::MenuItem& it = menu.item(i);
        // Recurses into submenus. The submenu entries themselves, separators and disabled items
        // are never collected.
        if (it.popup) CollectEnabled(*it.popup, out);
        else if (!it.separator && it.enabled) out.push_back(it.id);
    }
}

std::uint32_t ReadyBits(short revents) {
    std::uint32_t bits = 0;
    // A hang-up counts as readable, so the reader sees end of file. Errors and invalid descriptors
    // are reported as errors.
    if (revents & (POLLIN | POLLHUP)) bits |= ui::kWatchRead;
    if (revents & POLLOUT) bits |= ui::kWatchWrite;
    if (revents & (POLLERR | POLLNVAL)) bits |= ui::kWatchError;
    return bits;
}

// Posts a message for each watched descriptor that is ready; true when one was.
bool PollWatches(int timeoutMs) {
    State& s = S();
    std::vector<pollfd> fds;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < s.watches.size(); ++i) {
        const Watch& w = s.watches[i];
        // Watches with a queued message are left out of this poll, so one ready descriptor never
        // queues twice.
        if (w.pending) continue;
        short ev = 0;
        if (w.events & ui::kWatchRead) ev |= POLLIN;
        if (w.events & ui::kWatchWrite) ev |= POLLOUT;
        fds.push_back({w.fd, ev, 0});
        which.push_back(i);
    }
    // A negative timeout is clamped to zero, so this poll never blocks without limit.
    if (fds.empty() || ::poll(fds.data(), fds.size(), std::max(timeoutMs, 0)) <= 0) return false;
    bool posted = false;
    for (std::size_t k = 0; k < fds.size(); ++k) {
        Watch& w = s.watches[which[k]];
        // Error bits are reported even when the watch did not ask for them.
        const std::uint32_t bits = ReadyBits(fds[k].revents) & (w.events | ui::kWatchError);
        if (!bits) continue;
        ui::Message m;
        m.target = w.window;
        m.kind = ui::MessageKind::Custom;
        // code holds the watch id and wparam holds the descriptor. PeekMessage and
        // UnwatchDescriptor match queued messages on exactly these fields.
        m.code = w.id;
        m.wparam = static_cast<std::uint64_t>(w.fd);
        m.param = bits;
        w.pending = true;
        // Stamped with the current tick, so the message is due at once.
        s.queue.push_back({s.clock.TickCount(), m});
        posted = true;
    }
    return posted;
}

// The window that stands on the screen for w: a dialog, a popup or a window without a parent.
const ui::Window* TopLevelOf(const ui::Window* w) {
    for (; w; w = w->parent()) {
        // A window counts as top-level if it has no parent, has the popup style or is a dialog.
        if (!w->parent() || (w->style() & ui::style::kPopup) || dynamic_cast<const ui::Dialog*>(w)) return w;
    }
    return nullptr;
}

void Unstack(const Stacked& s) {
    // Removes every stack entry equal to s.
    std::erase_if(S().stack, [&](const State::OnScreen& o) { return o.shows == s; });
}

void OnTop(const Stacked& s, const ui::Window* owner) {
    // Removing first keeps a single entry for each shown thing, now at the top.
    Unstack(s);
    S().stack.push_back({s, TopLevelOf(owner)});
}

// As the real backend: it comes forward, the windows it owns above it.
void Raise(const ui::Window& w) {
    std::vector<State::OnScreen>& stack = S().stack;
    int raised = -1;
    std::vector<int> owners;
    // For each entry, finds the stack index of its owner, or -1 if it has none or the owner is not
    // on the stack. The last matching entry wins. The backend's OrderAfterRaise then computes the
    // new order from these indexes.
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].shows.window == &w) raised = static_cast<int>(i);
        int owner = -1;
        for (std::size_t k = 0; k < stack.size(); ++k)
            if (stack[i].owner && stack[k].shows.window == stack[i].owner) owner = static_cast<int>(k);
        owners.push_back(owner);
    }
    // A window that is not on the stack is neither recorded nor reordered.
    if (raised < 0) return;
    S().raised.push_back(&w);
    std::vector<State::OnScreen> now;
    for (int i : ui::backend::OrderAfterRaise(owners, raised)) now.push_back(stack[static_cast<std::size_t>(i)]);
    stack = std::move(now);
}

class HeadlessPeer final : public ui::backend::Peer {
public:
    explicit HeadlessPeer(ui::Window& w) : window_(w) {
        S().windows.push_back(&w);
        // A list filled before it had a peer is mirrored in full as the peer is created.
        if (List() && List()->count() > 0) ListReset();  // the lines added before the list was shown
    }
    // Removes the window from every record. Entries it owned lose their owner, so no stack entry
    // keeps a dangling pointer.
    ~HeadlessPeer() override {
        std::erase(S().windows, &window_);
        S().presented.erase(&window_);
        S().presentedRects.erase(&window_);
        S().screens.erase(&window_);
        S().screenSaverHolders.erase(&window_);
        S().lists.erase(&window_);
        Unstack({&window_, {}});
        for (State::OnScreen& o : S().stack)
            if (o.owner == &window_) o.owner = nullptr;
    }
    void Show(bool visible) override {
        // Only top-level windows enter the stack; showing or hiding a child is ignored.
        if (TopLevelOf(&window_) != &window_) return;
        if (visible) OnTop({&window_, {}}, window_.parent());
        else Unstack({&window_, {}});
    }
    void Move(const ui::Rect&) override {}
    void SetCaption(std::string_view) override {}
    void Present(const ui::Rect& r) override {
        // presented accumulates the union of presented rectangles; presentedRects keeps each
        // rectangle in call order.
        S().presented[&window_] = S().presented[&window_].united(r);
        S().presentedRects[&window_].push_back(r);
        if (S().keepScreens) CopyToScreen(r);
    }
    void SetFocus() override {
        if (TopLevelOf(&window_) == &window_) Raise(window_);
    }
    void Capture(bool) override {}
    void Enable(bool) override {}
    void HoldOffScreenSaver(bool on) override {
        if (on) S().screenSaverHolders.insert(&window_);
        else S().screenSaverHolders.erase(&window_);
    }
    // A list's rows as a display keeps them, with what it was asked to do.
    void ControlChanged() override {
        // As the real backend: a count that differs takes all rows again.
        if (auto* l = List(); l && static_cast<int>(S().lists[&window_].rows.size()) != l->count()) ListReset();
        PushSelection();
    }
    // The display's own selection, reported as the real backend reports it.
    bool UserSelects(int first, int last) {
        auto* l = List();
        if (!l) return false;
        NativeList& n = S().lists[&window_];
        // The range must lie within the mirrored rows. Without kMultiSelect only the first row is
        // kept: first 2 and last 4 give {2}, or {2, 3, 4} with the style set.
        if (first < 0 || first > last || last >= static_cast<int>(n.rows.size())) return false;
        const bool multi = l->controlStyle() & ui::ctl::kMultiSelect;
        n.selected.clear();
        for (int i = first; i <= (multi ? last : first); ++i) n.selected.push_back(i);
        l->UserSelect(n.selected);
        return true;
    }
    void ListInserted(int first, int count) override {
        auto* l = List();
        if (!l) return;
        NativeList& n = S().lists[&window_];
        ++n.calls;
        // A call is valid only if it fits the mirror and the model's count then equals rows plus
        // count. For example, with 3 rows, inserting 2 needs a model count of 5. Any other call
        // counts as a fault and falls back to a full reset.
        if (first < 0 || count <= 0 || first > static_cast<int>(n.rows.size()) ||
            static_cast<int>(n.rows.size()) + count != l->count()) {
            ++n.faults;
            ListReset();
            return;
        }
        std::vector<std::string> rows;
        for (int i = first; i < first + count; ++i) rows.push_back(l->String(i));
        n.rows.insert(n.rows.begin() + first, rows.begin(), rows.end());
        n.rowsWritten += static_cast<std::size_t>(count);
        // A display's selection stays on its rows as rows go in before them.
        for (int& i : n.selected)
            if (i >= first) i += count;
    }
    void ListDeleted(int index) override {
        auto* l = List();
        if (!l) return;
        NativeList& n = S().lists[&window_];
        ++n.calls;
        // A delete is valid only if the model already holds one row fewer than the mirror.
        if (index < 0 || index >= static_cast<int>(n.rows.size()) ||
            static_cast<int>(n.rows.size()) - 1 != l->count()) {
            ++n.faults;
            ListReset();
            return;
        }
        n.rows.erase(n.rows.begin() + index);
        // The deleted row leaves the selection and the selected rows after it shift down by one.
        std::erase(n.selected, index);
        for (int& i : n.selected)
            if (i > index) --i;
    }
    void ListReset() override {
        auto* l = List();
        if (!l) return;
        NativeList& n = S().lists[&window_];
        ++n.calls;
        n.rows.clear();
        for (int i = 0; i < l->count(); ++i) n.rows.push_back(l->String(i));
        // rowsWritten grows by the whole count on each reset, which lets tests tell full rewrites
        // from incremental inserts.
        n.rowsWritten += n.rows.size();
        // New rows come unselected, as the real backend's do; the model's selection follows.
        n.selected.clear();
        PushSelection();
    }

private:
    ui::ListBox* List() const { return dynamic_cast<ui::ListBox*>(&window_); }
    // The model's selection, when it differs from the display's, in one call.
    void PushSelection() {
        auto* l = List();
        if (!l) return;
        NativeList& n = S().lists[&window_];
        std::vector<int> want = l->selIndexes();
        // selectionCalls counts only syncs that changed something.
        if (want == n.selected) return;
        ++n.selectionCalls;
        n.selected = std::move(want);
    }

    // What a display does with a present: the rectangle's pixels go to the screen.
    void CopyToScreen(const ui::Rect& r) {
        const gfx::Surface& b = window_.backBuffer();
        auto& screen = S().screens[&window_];
        // The screen surface is recreated whenever its size differs from the back buffer. If
        // creation fails, nothing is copied.
        if (!screen || screen->size() != b.size()) screen = gfx::Surface::Create(b.width(), b.height());
        if (!screen) return;
        // The rectangle is clipped to the buffer first, so a rectangle partly off it copies only
        // the overlap.
        const ui::Rect c = r.intersected(b.bounds());
        if (c.empty()) return;
        for (int y = c.top; y < c.bottom; ++y)
            std::copy(b.row(y) + c.left, b.row(y) + c.right, screen->row(y) + c.left);
    }

    ui::Window& window_;
};

}  // namespace

namespace {
// calls records every argument list passed to the starter; failing lists the program names that
// are made to fail.
struct ProcessRecord {
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> failing;
};
ProcessRecord& Processes() {
    static ProcessRecord record;
    return record;
}
}  // namespace

const NativeList* NativeListOf(const ui::Window& list) {
    auto it = S().lists.find(&list);
    return it == S().lists.end() ? nullptr : &it->second;
}

bool SelectNativeRows(ui::Window& list, int first, int last) {
    // Only a headless peer can take a display selection; any other peer gives false.
    auto* peer = dynamic_cast<HeadlessPeer*>(list.peer());
    return peer && peer->UserSelects(first, last);
}

void Reset() {
    State& s = S();
    s.clock = ManualClock();
    s.now = 0;
    s.timers.clear();
    s.screen = {1920, 1080};
    s.display = true;
    s.answers.clear();
    ui::ForgetModalLoopsEnded();
    s.boxes.clear();
    s.beeps.clear();
    s.dialogScripts.clear();
    s.dialogs.clear();
    s.popupAnswers.clear();
    s.popups.clear();
    s.commands.clear();
    s.queue.clear();
    s.dispatched.clear();
    s.quitCode = 0;
    s.presented.clear();
    s.presentedRects.clear();
    s.keepScreens = false;
    s.screens.clear();
    s.watches.clear();
    s.pollLimitMs = -1;
    ResetCommonDialogs();
    s.screenSaverHolders.clear();
    s.raised.clear();
    std::erase_if(s.stack, [](const State::OnScreen& o) { return o.shows.window == nullptr; });
    // Mirrored lists keep their rows and selection; every other field goes back to zero.
    for (auto& [w, n] : s.lists) n = NativeList{n.rows, 0, 0, 0, n.selected, 0};
    // Installs the virtual clock as the clock the program reads.
    SetClock(&s.clock);
    Processes() = {};
    platform::SetProcessStarter([](const std::vector<std::string>& args, std::string* why) {
        Processes().calls.push_back(args);
        const auto& failing = Processes().failing;
        // Starting succeeds unless the argument list is empty or its first word was scripted to
        // fail.
        if (!args.empty() && std::find(failing.begin(), failing.end(), args[0]) == failing.end()) return true;
        if (why) *why = "No such file or directory";
        return false;
    });
}

void ScriptProcessFailure(std::string program) { Processes().failing.push_back(std::move(program)); }
const std::vector<std::vector<std::string>>& ProcessCalls() { return Processes().calls; }

ManualClock& VirtualClock() { return S().clock; }

void Advance(std::int64_t ms) {
    State& s = S();
    // A negative ms is treated as zero.
    const std::int64_t target = s.now + std::max<std::int64_t>(ms, 0);
    // Timers A (interval 10) and B (interval 25) under Advance(30) fire at 10 (A), 20 (A), 25 (B)
    // and 30 (A).
    while (Timer* t = NextDue(target)) {
        MoveClockTo(t->due);
        ui::Window* w = t->window;
        const int id = t->id;
        // The timer is rescheduled before delivery, so a StartTimer or StopTimer in the handler
        // takes effect.
        t->due = s.now + t->interval;
        t->firing = true;  // a nested wait in its handler must not fire it again
        ui::Message m;
        m.target = w;
        m.kind = ui::MessageKind::Timer;
        m.code = static_cast<std::uint32_t>(id);
        ui::Window::Deliver(m);
        // The timer is looked up again after delivery because the handler may have stopped it or
        // grown the vector, which would leave t dangling.
        if (Timer* again = FindTimer(w, id)) again->firing = false;
    }
    MoveClockTo(target);
}

std::vector<TimerInfo> Timers() {
    std::vector<Timer> sorted = S().timers;
    std::sort(sorted.begin(), sorted.end(),
              [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    std::vector<TimerInfo> out;
    // The last field is the time left from now, not the absolute due time.
    for (const Timer& t : sorted) out.push_back({t.window, t.id, t.interval, t.due - S().now});
    return out;
}

void SetScreenSize(ui::Size size) { S().screen = size; }
void SetDisplayAvailable(bool on) { S().display = on; }

void ScriptMessageBoxAnswer(int id) {
    S().answers.push_back([id] { return id; });
}
void ScriptMessageBox(std::function<int()> script) { S().answers.push_back(std::move(script)); }
const std::vector<MessageBoxCall>& MessageBoxCalls() { return S().boxes; }
const std::vector<ui::BeepKind>& Beeps() { return S().beeps; }

void ScriptDialog(int templateId, std::function<int(ui::Dialog&)> script) {
    S().dialogScripts[templateId].push_back(std::move(script));
}
void ScriptDialogAnswer(int templateId, int buttonId) {
    // Shorthand for a script that leaves the dialog untouched and presses buttonId.
    ScriptDialog(templateId, [buttonId](ui::Dialog&) { return buttonId; });
}
const std::vector<DialogCall>& DialogCalls() { return S().dialogs; }

void ScriptPopupAnswer(int id) { S().popupAnswers.push_back(id); }
const std::vector<PopupCall>& PopupCalls() { return S().popups; }

bool ChooseMenuCommand(ui::Frame& frame, int id) {
    // The menu bar is updated first so the enabled flags are current. Unknown or disabled ids give
    // false, and the command is dispatched at once rather than queued.
    frame.UpdateMenuBar();
    const ui::Menu* bar = frame.menu();
    const ui::MenuItem* item = bar ? bar->Find(id) : nullptr;
    if (!item || !item->enabled) return false;
    ui::Message m;
    m.target = &frame;
    m.kind = ui::MessageKind::Command;
    m.code = static_cast<std::uint32_t>(id);
    ui::DispatchMessage(m);
    return true;
}

namespace {
// Dispatched directly, so the input runs now and shows up in Dispatched.
void Input(ui::Window& target, ui::MessageKind kind, std::uint32_t code, std::uint32_t mods, ui::Point p = {}) {
    ui::Message m;
    m.target = &target;
    m.kind = kind;
    m.code = code;
    m.param = mods;
    m.point = p;
    ui::DispatchMessage(m);
}
}  // namespace

void KeyDown(ui::Window& target, int virtualKey, std::uint32_t modifiers) {
    Input(target, ui::MessageKind::KeyDown, static_cast<std::uint32_t>(virtualKey), modifiers);
}
void Char(ui::Window& target, int character) {
    Input(target, ui::MessageKind::Char, static_cast<std::uint32_t>(character), 0);
}
void Mouse(ui::Window& target, ui::MouseAction action, ui::Point p, std::uint32_t modifiers) {
    Input(target, ui::MessageKind::Mouse, static_cast<std::uint32_t>(action), modifiers, p);
}
void CloseBox(ui::Window& target) { Input(target, ui::MessageKind::Close, 0, 0); }
void Activate(ui::Window& target, bool active) { Input(target, ui::MessageKind::Activate, active ? 1u : 0u, 0); }

void PaintAll() {
    // Iterates over a copy because Update may create or destroy windows. A window destroyed along
    // the way is skipped.
    std::vector<ui::Window*> windows = S().windows;
    for (ui::Window* w : windows) {
        if (std::find(S().windows.begin(), S().windows.end(), w) != S().windows.end() && w->visible()) w->Update();
    }
}

// Returns the accumulated union and forgets it, so the next call sees only later presents.
ui::Rect TakePresented(const ui::Window& w) {
    auto it = S().presented.find(&w);
    if (it == S().presented.end()) return {};
    const ui::Rect r = it->second;
    S().presented.erase(it);
    return r;
}

std::vector<ui::Rect> TakePresentedRects(const ui::Window& w) {
    auto it = S().presentedRects.find(&w);
    if (it == S().presentedRects.end()) return {};
    std::vector<ui::Rect> r = std::move(it->second);
    S().presentedRects.erase(it);
    return r;
}

void ForgetPresented() {
    S().presented.clear();
    S().presentedRects.clear();
}

bool ScreenSaverHeldOffBy(const ui::Window& w) { return S().screenSaverHolders.count(&w) != 0; }
std::size_t ScreenSaverHolders() { return S().screenSaverHolders.size(); }

void KeepScreenImages(bool on) {
    S().keepScreens = on;
    // Turning the feature off also discards the images already kept.
    if (!on) S().screens.clear();
}

const gfx::Surface* ScreenImage(const ui::Window& w) {
    auto it = S().screens.find(&w);
    return it == S().screens.end() ? nullptr : it->second.get();
}

const std::vector<CommandCall>& Commands() { return S().commands; }

// Stamped with the current tick, so the message is due at the next PeekMessage.
void PostMessage(const ui::Message& msg) { PostMessageAt(S().clock.TickCount(), msg); }
void PostMessageAt(std::uint32_t tick, const ui::Message& msg) { S().queue.push_back({tick, msg}); }
std::size_t PendingMessageCount() { return S().queue.size(); }
const std::vector<ui::Message>& Dispatched() { return S().dispatched; }

void SetSocketPollLimit(int ms) { S().pollLimitMs = ms; }

std::vector<Stacked> Stacking() {
    std::vector<Stacked> out;
    for (const State::OnScreen& o : S().stack) out.push_back(o.shows);
    return out;
}

const std::vector<const ui::Window*>& Raised() { return S().raised; }

void StandInShown(const std::string& what, const ui::Window* owner, bool shown) {
    if (shown) OnTop({nullptr, what}, owner);
    else Unstack({nullptr, what});
}

}  // namespace platform::headless

namespace platform::ui {
namespace hl = platform::headless;

int MessageBox(Window* owner, std::string_view text, std::string_view caption, Buttons buttons, Icon icon) {
    hl::State& s = hl::S();
    // Once the program ends no box shows: each answers as if cancelled.
    if (ModalLoopsEnded()) return EndedBoxAnswer(buttons);
    s.boxes.push_back({owner, std::string(text), std::string(caption), buttons, icon});
    // The call is recorded before the answer is chosen, so unscripted boxes appear in
    // MessageBoxCalls too.
    if (s.answers.empty()) return hl::FirstButton(buttons);
    std::function<int()> script = std::move(s.answers.front());
    s.answers.pop_front();
    bool ended = false;
    // If the ModalRun callback fires while the script runs, ended is set and the script's answer
    // is replaced.
    const ModalRun run([&ended] { ended = true; });
    hl::StandInShown("box", owner, true);
    const int id = script();
    hl::StandInShown("box", owner, false);
    return ended ? EndedBoxAnswer(buttons) : id;
}

void Beep(BeepKind kind) { hl::S().beeps.push_back(kind); }

Size ScreenSize() { return hl::S().screen; }

// A 13-pixel box with a 4-pixel gap before the caption in the system font.
Size CheckBoxSize(std::string_view caption) {
    const auto font = gfx::Font::System();
    // Without a system font the box alone is used: 17 by 13 pixels.
    if (!font) return {17, 13};
    return {17 + font->Width(caption), std::max(13, font->metrics().height)};
}

// The text in the system font inside a 3-pixel frame and margin.
Size EditSize(std::string_view text) {
    const auto font = gfx::Font::System();
    // Without a font each character counts 8 pixels, so "abc" gives 30 by 19.
    if (!font) return {6 + 8 * static_cast<int>(text.size()), 19};
    return {6 + font->Width(text), 6 + font->metrics().height};
}

// Here an up-down takes the rectangle it is given.
Size UpDownSize() { return {0, 0}; }

bool DisplayAvailable(std::string* why) {
    // why is filled only when there is no display and the caller passed a string.
    if (!hl::S().display && why) *why = "no display (headless test)";
    return hl::S().display;
}

bool PeekMessage(Message& out) {
    hl::State& s = hl::S();
    // Polling with zero timeout first lets ready descriptors be queued without blocking.
    hl::PollWatches(0);
    std::uint32_t now = s.clock.TickCount();
    // Takes the first due message in posting order. A message posted later but already due can
    // therefore pass an earlier one that is not yet due.
    auto it = std::find_if(s.queue.begin(), s.queue.end(), [&](const hl::Timed& t) { return hl::Reached(now, t.due); });
    if (it == s.queue.end()) return false;
    out = it->msg;
    s.queue.erase(it);
    if (out.kind == MessageKind::Custom) {
        // Clears the pending flag of the matching watch, so its descriptor is polled again.
        for (hl::Watch& w : s.watches)
            if (w.pending && w.window == out.target && w.id == out.code &&
                static_cast<std::uint64_t>(w.fd) == out.wparam)
                w.pending = false;
    }
    return true;
}

void DispatchMessage(const Message& msg) {
    hl::S().dispatched.push_back(msg);
    Window::Deliver(msg);
}

void WaitForMessage(int timeoutMs) {
    hl::State& s = hl::S();
    // A non-positive timeout returns at once, with neither time nor sockets moving.
    if (timeoutMs <= 0) return;
    std::uint32_t now = s.clock.TickCount();
    std::int64_t step = timeoutMs;
    for (const hl::Timed& t : s.queue) {
        // Casting to 32 bits survives the tick wrap in the same way Reached does.
        std::int64_t until = static_cast<std::int32_t>(t.due - now);
        if (until <= 0) return;  // something is already waiting
        step = std::min(step, until);
    }
    for (const hl::Timer& t : s.timers) {
        // The step is the smallest of the timeout, the time to the earliest queued message and the
        // time to the next timer that is not firing. For example, a timeout of 100, a message due
        // in 30 and a timer due in 50 give a step of 30.
        if (!t.firing) step = std::min(step, std::max<std::int64_t>(t.due - s.now, 0));
    }
    // Sockets answer in real time while the virtual clock jumps: wait on them
    // for real, up to the test's limit, then move the clock on all the same.
    const std::int64_t real = s.pollLimitMs < 0 ? step : std::min<std::int64_t>(step, s.pollLimitMs);
    hl::PollWatches(static_cast<int>(real));
    hl::Advance(step);
}

void PostMessage(const Message& msg) { hl::PostMessage(msg); }

bool WatchDescriptor(int fd, Window& target, std::uint32_t id, std::uint32_t events) {
    if (fd < 0) return false;
    // A second watch on the same descriptor replaces the first, along with its queued message.
    UnwatchDescriptor(fd);
    hl::S().watches.push_back({fd, &target, id, events, false});
    return true;
}

void UnwatchDescriptor(int fd) {
    hl::State& s = hl::S();
    for (const hl::Watch& w : s.watches) {
        // Only a watch with a queued message has anything to drop from the queue.
        if (w.fd != fd || !w.pending) continue;
        std::erase_if(s.queue, [&](const hl::Timed& t) {
            return t.msg.kind == MessageKind::Custom && t.msg.target == w.window && t.msg.code == w.id &&
                   t.msg.wparam == static_cast<std::uint64_t>(fd);
        });
    }
    std::erase_if(s.watches, [&](const hl::Watch& w) { return w.fd == fd; });
}

namespace backend {

std::unique_ptr<Peer> CreatePeer(Window& w) { return std::make_unique<hl::HeadlessPeer>(w); }

void Forget(Window& w) {
    hl::State& s = hl::S();
    // Drops the window's queued messages, timers and watches.
    std::erase_if(s.queue, [&](const hl::Timed& t) { return t.msg.target == &w; });
    std::erase_if(s.timers, [&](const hl::Timer& t) { return t.window == &w; });
    std::erase_if(s.watches, [&](const hl::Watch& x) { return x.window == &w; });
}

bool StartTimer(Window& w, int id, int ms) {
    hl::State& s = hl::S();
    // The interval is at least 1 ms, so Advance always progresses instead of firing the same timer
    // forever.
    const int interval = std::max(ms, 1);
    if (hl::Timer* t = hl::FindTimer(&w, id)) {
        t->interval = interval;
        t->due = s.now + interval;
        // A restarted timer gets a new order, so among timers due at once it now fires last.
        t->order = ++s.timerOrder;
        return true;
    }
    s.timers.push_back({&w, id, interval, s.now + interval, ++s.timerOrder, false});
    return true;
}

void StopTimer(Window& w, int id) {
    std::erase_if(hl::S().timers, [&](const hl::Timer& t) { return t.window == &w && t.id == id; });
}

int RunModal(Dialog& d) {
    hl::State& s = hl::S();
    // If modal loops have already ended, the dialog is cancelled before any script runs.
    if (ModalLoopsEnded() && d.running()) d.EndDialog(IdCancel);
    const ModalRun run([&d] {
        if (d.running()) d.EndDialog(IdCancel);
    });
    // The round limit of 100 bounds scripts that keep the dialog running without ever ending it.
    for (int round = 0; d.running() && round < 100; ++round) {
        // operator[] creates an empty queue for a template with no scripts, which ends the rounds
        // at once.
        auto& scripts = s.dialogScripts[d.templateId()];
        if (scripts.empty()) break;
        auto script = std::move(scripts.front());
        scripts.pop_front();
        const int button = script(d);
        // A script that returns 0, or that ended the dialog itself, presses nothing.
        if (button == 0 || !d.running()) continue;
        // A Button control is clicked as the user would. Any other id is sent as a control
        // command.
        if (auto* b = d.Item<Button>(button)) b->Click();
        else d.ControlCommand(button);
    }
    // With the scripts used up, cancel is sent first, so a Cancel handler can still run. The
    // dialog is ended outright only if it is still running after that.
    if (d.running()) d.ControlCommand(IdCancel);
    if (d.running()) d.EndDialog(IdCancel);
    s.dialogs.push_back({d.templateId(), d.caption(), d.result()});
    return d.result();
}

// Nothing to do here: RunModal's rounds stop as soon as running() turns false.
void EndModal(Dialog&, int) {}

int TrackPopup(Window& owner, const Menu& menu, Point screen) {
    hl::State& s = hl::S();
    hl::PopupCall call{&owner, screen, {}, 0};
    hl::CollectEnabled(menu, call.enabledIds);
    if (!s.popupAnswers.empty()) {
        const int want = s.popupAnswers.front();
        s.popupAnswers.pop_front();
        // The answer is consumed even when it is not an enabled id, in which case the popup
        // returns 0.
        if (std::find(call.enabledIds.begin(), call.enabledIds.end(), want) != call.enabledIds.end()) call.chosen = want;
    }
    s.popups.push_back(call);
    return call.chosen;
}

int RunLoop(Application& app) {
    hl::S().quitCode = 0;
    Message m;
    while (app.mainWindow() && PeekMessage(m)) DispatchMessage(m);
    return hl::S().quitCode;
}

void QuitLoop(int code) { hl::S().quitCode = code; }

// Fixed base units for every font, so a dialog 100 units wide is 150 pixels wide.
Size DialogBaseUnits(std::string_view, int) { return {6, 13}; }

void NoteCommand(const Window& target, int id, bool handled) { hl::S().commands.push_back({&target, id, handled}); }

}  // namespace backend
}  // namespace platform::ui
