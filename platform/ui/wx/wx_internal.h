#pragma once
// What the files of the real backend share: start-up, the message queue, the
// text conversion, the peer base classes and the menu builder.
//
// One thread: all file-scope state of this folder (the queue, the pending
// timer ticks, the watches, the timers, the running loop) is touched only
// from the GUI thread, and none of it is locked. That holds because nothing
// else reaches the layer: timers are toolkit timers that fire in the loop,
// watched descriptors are sources the loop itself dispatches, SIGTERM and
// SIGINT only write a byte to a pipe the loop watches, sound hands its
// end-of-file notice over when the program next asks for its output, and the
// name look-up thread answers only the caller that waits for it. New work on
// another thread must reach the program the same way, through a watched pipe.
#include <wx/wx.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

struct _cairo_surface;

namespace platform::ui {
class Control;
class Dialog;
class Menu;
}  // namespace platform::ui

namespace platform::ui::wxbackend {

// Starts the toolkit on first use; Started() is false when no display could be opened.
void EnsureStarted();
bool Started();

// Queues input for the window layer; Drain delivers what is queued.
void Post(const Message& m);
void Drain();

// The program's strings are Windows-1252, as its files are; the toolkit's are Unicode.
wxString Text(std::string_view s);
std::string Ansi(const wxString& s);
// What a user typed or pasted into a control, in Windows-1252: nullopt when
// it holds a character the code page lacks (the first one in refused), which
// is refused rather than stored as "?".
std::optional<std::string> AnsiFromUser(const wxString& s, char32_t& refused);
// Tells the user, over w's window, that the character cannot be taken.
void RefuseCharacter(wxWindow* w, char32_t c);
inline wxRect ToWx(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }

class WxPeer : public backend::Peer {
public:
    explicit WxPeer(Window& w) : model_(w), alive_(std::make_shared<bool>(true)) {}
    ~WxPeer() override { *alive_ = false; }

    // Where the native windows of the children go.
    virtual wxWindow* container() = 0;
    // What shows, hides and moves.
    virtual wxWindow* native() = 0;

    void Show(bool visible) override { native()->Show(visible); }
    void Move(const Rect& r) override { native()->SetSize(ToWx(r)); }
    void SetCaption(std::string_view) override {}
    void Present(const Rect&) override {}
    void SetFocus() override { container()->SetFocus(); }
    void Capture(bool on) override {
        wxWindow* w = container();
        if (on && !w->HasCapture()) w->CaptureMouse();
        if (!on && w->HasCapture()) w->ReleaseMouse();
    }
    void Enable(bool on) override { native()->Enable(on); }

protected:
    // A handler that does nothing once the peer is gone: natives die later than peers.
    template <class E, class F>
    auto Guard(F f) {
        return [alive = alive_, f](E& e) {
            if (*alive) f(e);
            else e.Skip();
        };
    }
    // Runs f at idle time, unless the peer is gone by then.
    template <class F>
    void Later(F f) {
        wxTheApp->CallAfter([alive = alive_, f] {
            if (*alive) f();
        });
    }
    // Tears the native window down outside whatever wx handler is running.
    static void Retire(wxWindow* w) {
        if (!w) return;
        w->Hide();
        if (w->HasCapture()) w->ReleaseMouse();
        wxTheApp->ScheduleForDestruction(w);
    }

    Window& model_;
    std::shared_ptr<bool> alive_;
};

inline WxPeer* PeerOf(const Window* w) { return w ? dynamic_cast<WxPeer*>(w->peer()) : nullptr; }
wxWindow* ParentContainer(const Window& w);
wxWindow* ParentTopLevel(const Window& w);

// The drawing surface of a window: presents the back buffer, reports input.
class Canvas : public wxWindow {
public:
    Canvas(wxWindow* parent, const Rect& r)
        : wxWindow(parent, wxID_ANY, wxPoint(r.left, r.top), wxSize(std::max(r.width(), 1), std::max(r.height(), 1)),
                   wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
    }
    bool AcceptsFocus() const override { return true; }

    // The window whose back buffer this canvas shows, while its peer lives.
    const Window* shows = nullptr;
};

// A peer that shows its window's back buffer on a canvas and reports its input.
class CanvasPeer : public WxPeer {
public:
    using WxPeer::WxPeer;

    ~CanvasPeer() override;

    void Present(const Rect& r) override {
        if (canvas_) canvas_->RefreshRect(ToWx(r), false);
    }
    void PresentAll(const std::vector<Rect>& parts) override;

protected:
    void BindCanvas(Canvas* c, bool topLevel);
    void Paint();
    // The part of the update region that no child canvas covers.
    wxRegion ShownPart() const;

    Canvas* canvas_ = nullptr;

private:
    // The back buffer as cairo reads it, made again only when the buffer changes.
    _cairo_surface* BufferImage(const BackBuffer& b);
    _cairo_surface* image_ = nullptr;
    const std::uint32_t* imagePixels_ = nullptr;
    Size imageSize_{};
};

// Frame sync of a shown top-level window's paints with the window manager,
// off when no manager could use it.
void NoFrameSyncWithoutManager(WXWidget toplevel);
// A message box over parent (its top-level window, or none), in the toolkit's
// Unicode; the answer as MessageBox gives it.
int ShowBox(wxWindow* parent, const wxString& text, const wxString& caption, Buttons buttons, Icon icon);
// Whether a window manager runs to draw title bars; without one no caption is seen.
bool TitleBarsDrawn();
// The given top-level windows' indices as they stand without a window
// manager, bottom first; empty when one of them is not on the screen.
std::vector<int> StackedBottomFirst(const std::vector<WXWidget>& toplevels);
// The one way a window of ours comes to the front, with the keyboard: every
// window it owns stays above it, as a window manager keeps them. Without one
// the layer restacks them itself, so the main window never covers a dialog,
// a box, the manual or a text window of the program.
void BringForward(wxTopLevelWindow* w);
// From now on, however w comes forward, the windows it owns stay above it.
void KeepOwnedWindowsAbove(wxTopLevelWindow& w);

// The peers of the other kinds of window, for CreatePeer.
std::unique_ptr<WxPeer> MakeTopLevelPeer(Window& w);
std::unique_ptr<WxPeer> MakeDialogPeer(Dialog& d);
std::unique_ptr<WxPeer> MakeControlPeer(Control& c, wxWindow* parent);

// A native menu of a layer menu; items whose ids the toolkit cannot take are left out.
wxMenu* BuildMenu(const Menu& m);
// Copies the enabled and checked states of m's items onto the bar.
void ApplyStates(const Menu& m, wxMenuBar& bar);

}  // namespace platform::ui::wxbackend
