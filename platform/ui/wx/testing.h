#pragma once
// For the smoke test of the real backend: what the toolkit itself shows, and
// text put in as a user would type it, both in the toolkit's UTF-8.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace platform::ui::wxtest {

// A frame's or dialog's title, an edit's or combo box's text, any other control's label.
std::string NativeText(const Window& w);
// Types into a native edit; false when the window is none.
bool TypeNative(Window& control, std::string_view utf8);
// A user's click on a native check box or button, as the toolkit reports it.
bool ClickNative(Window& control);
// A click on the up (delta > 0) or down arrow of an up-down's or a date-time
// picker's native spin button, as the toolkit takes it; false without one.
bool ClickNativeSpin(Window& control, int delta);
// Real input through the X server, as a user gives it: a click at a point
// of a shown control (its client coordinates), a named key with or without
// Shift, and text typed one key at a time (ASCII letters, digits, blanks).
// Each returns once the server has the input; the toolkit reads it as its
// loop runs on. False when the control shows nothing.
enum class Key { Left, Right, Home, End, Enter };
bool ClickAt(Window& control, Point p);
bool PressKey(Window& control, Key key, bool shift = false);
bool TypeKeys(Window& control, std::string_view ascii);
// Whether the control has the toolkit's keyboard focus.
bool NativeFocused(const Window& control);
// Whether the toolkit has the keyboard for the top-level window w is in.
bool HasKeyboard(const Window& w);
// Where a control stands in its parent and how big, as the toolkit has it.
Rect NativeRect(const Window& control);
// An edit's caret as the toolkit has it; -1 for no edit.
long NativeCaret(const Window& edit);
// The rows a list box shows selected, ascending, and the pixel height of its rows.
std::vector<int> NativeSelectedRows(const Window& list);
int NativeRowPitch(const Window& list);
// Selects rows first to last of a multiple-selection list as the toolkit's
// own Shift+End does (one change of its selection), then runs what the loop
// would run next. False without such a list.
bool SelectNativeRange(Window& list, int first, int last);
// The whole rows a shown list box has room for, as the toolkit lays them out; -1 when it cannot tell.
int NativeRowsPerPage(const Window& list);
// Where the message that refuses a typed character goes (UTF-8), in place of
// its message box; empty: the box again.
void ReportRefusalsTo(std::function<void(const std::string&)> reporter);
// What the X server shows of a window's client area, as 0x00RRGGBB rows top
// to bottom; empty when the window shows nothing.
std::vector<std::uint32_t> ShownPixels(const Window& w);
// Where the toolkit has a top-level window on the screen (its outer top-left).
Point NativePosition(const Window& w);
// Whether the toolkit asks the window manager to decorate a top-level window.
bool NativeDecorated(const Window& w);
// The modal dialogs shown now: title (UTF-8), outer width, and the title's
// width in a bold face of the toolkit's font.
struct ShownBox {
    std::string caption;
    int width = 0;
    int captionWidth = 0;
    Rect outer;            // on the screen, with any frame the window manager drew
    Rect owner;            // the same of the window it stands over; empty without one
    bool captionInside = false;  // a label in it says the caption
    bool keyboard = false;       // the toolkit has the keyboard for it
};
std::vector<ShownBox> ShownBoxes();
// Ends the innermost shown box as its Escape would; false without one.
bool DismissShownBox();
// Whether a window manager draws title bars on this display.
bool TitleBarsShown();
// The manual window: whether it is shown, and its close as the window manager
// asks for it (the toolkit's own path for it, through any modal grab).
bool HelpWindowShown();
bool AskHelpWindowToClose();

}  // namespace platform::ui::wxtest
