/*
 * Paints the program's own buttons and tracks the mouse on them. The free Draw functions paint
 * bevel, face, caption and hover frame inside a saved drawing state, and each button's DrawItem
 * composes its whole look from them in its back buffer. A press captures the mouse, moves keep the
 * pressed look in step with the pointer, and the release frees it. textButton sends its command on
 * a release inside; myButton sends at the press and may repeat or send again on release;
 * myOnOffButton sends its second id at release. Any drawing that shows a press resets the frame's
 * idle countdown.
 */
#include "app/buttons.h"

#include <algorithm>

#include "app/frame.h"
#include "app/globals.h"
#include "app/sound.h"
#include "core/config.h"
#include "map/draw.h"

namespace gfx = platform::gfx;

namespace ui = platform::ui;
using gfx::Point;
using gfx::Rect;

namespace {

bool HighlightButtons() { return gControls[kControlHighlightButtons] != 0; }
bool Doviredezur() { return gControls[kControlDoviredezur] != 0; }
// The caption colour index handed to ColorOf depends on the Doviredezur switch.
int CaptionColor() { return Doviredezur() ? 0 : 12; }

// A face drawn pressed counts as activity.
void NotePress(bool pressed) {
    if (pressed && gMainFrame) gMainFrame->ResetIdleCountdown();
}

}  // namespace

void DrawButtonBevel(gfx::DrawContext& dc, const Rect& r, bool pressed, int depth) {
    // The bevel goes one pixel inside r, then the black outline on r itself; the saver restores
    // pen and brush.
    gfx::StateSaver saver(dc);
    DrawBevelFrame(dc, r.inflated(-1, -1), kNoColor, pressed, depth, 0);
    dc.SetPen(gfx::Pen::Solid(gfx::kBlack));
    dc.SetBrush(gfx::Brush::Hollow());
    dc.Rectangle(r);
}

void DrawTextButtonFace(gfx::DrawContext& dc, const Rect& r, bool pressed) {
    const int face = Doviredezur() ? kDoviredezurDarkColor : kLightGrayColor;
    dc.FillRect({r.left + 3, r.top + 2, r.right - 3, r.bottom - 2}, gfx::Brush::Solid(ColorOf(face)));
    // Bevel depth is a tenth of the height, at most 4: 25 pixels gives 2, 60 gives 4.
    DrawButtonBevel(dc, r, pressed, std::min(r.height() / 10, 4));
}

void DrawButtonCaption(gfx::DrawContext& dc, const Rect& r, std::string_view text, bool pressed, bool highlighted) {
    gfx::StateSaver saver(dc);
    const int p = pressed ? 1 : 0;
    const gfx::Color color = ColorOf(CaptionColor());
    dc.SetTextAlign(gfx::HAlign::Center, gfx::VAlign::Baseline);
    dc.SetBackMode(gfx::BackMode::Transparent);
    dc.SetTextColor(color);
    const int ascent = dc.textMetrics().ascent;
    // The baseline centres the ascent: 30 pixels high with ascent 12 puts it 21 below the top; a
    // press moves the text one pixel right and down.
    dc.TextOut({r.left + r.width() / 2 + p - 2, r.top + (r.height() + ascent) / 2 + p}, text);
    if (highlighted && HighlightButtons()) {
        const gfx::Size extent = dc.TextExtent(text);
        // The dotted frame is the text's extent plus 8 by 4, centred on the button and not moved
        // by a press.
        const int w = extent.width + 8;
        const int h = extent.height + 4;
        const int cx = r.left + r.width() / 2;
        const int cy = r.top + r.height() / 2;
        dc.SetPen(gfx::Pen::Dotted(color));
        dc.SetBrush(gfx::Brush::Hollow());
        dc.Rectangle(Rect::FromSize(cx - w / 2, cy - h / 2, w, h));
    }
}

void DrawBitmapButtonFace(gfx::DrawContext& dc, const Rect& r, const gfx::Surface* bitmap, bool pressed,
                          bool hovered) {
    const int p = pressed ? 1 : 0;
    dc.FillRect(r, gfx::Brush::Solid(ColorOf(kLightGrayColor)));
    if (bitmap) {
        // Centred and moved one pixel by a press; a null bitmap leaves only the grey fill.
        const int x = r.left + (r.width() - bitmap->width()) / 2 + p;
        const int y = r.top + (r.height() - bitmap->height()) / 2 + p;
        dc.Blit(Rect::FromSize(x, y, bitmap->width(), bitmap->height()), *bitmap, {0, 0}, gfx::RasterOp::Copy);
    }
    DrawButtonBevel(dc, r, pressed, 3);
    if (hovered && HighlightButtons()) {
        gfx::StateSaver saver(dc);
        dc.SetPen(gfx::Pen::Dotted(gfx::kBlack));
        dc.SetBrush(gfx::Brush::Hollow());
        dc.Rectangle(r.inflated(-4, -4));
    }
}

// ---- textButton -------------------------------------------------------------------

textButton::textButton(ui::Window* parent, int id, std::string_view caption, int x, int y, int width, int height,
                       int tag)
    : Window(parent), text_(caption.substr(0, kTextButtonCaptionMax)), tag_(tag) {
    // The caption was cut to kTextButtonCaptionMax characters.
    SetId(id);
    SetCaption(text_);
    MoveWindow(Rect::FromSize(x, y, width, height));
}

void textButton::SetupWindow() {
    Window::SetupWindow();
    pressed_ = false;
}

void textButton::DrawItem() {
    // Each whole drawing overwrites pressed_ with the current look, which is why SetDown and
    // UnhighlightTextButton set it again afterwards.
    pressed_ = down_;
    NotePress(pressed_);
    gfx::DrawContext dc(backBuffer());
    // The erased background of a button, under the inset face.
    dc.FillRect(clientRect(), gfx::Brush::Solid(ColorOf(kLightGrayColor)));
    DrawTextButtonFace(dc, clientRect(), down_);
    DrawButtonCaption(dc, clientRect(), text_, down_, highlighted_);
}

void textButton::Paint(ui::BackBuffer&, const Rect&) { DrawItem(); }

void textButton::SetDown(bool on) {
    if (down_ == on) return;
    down_ = on;
    DrawItem();
    pressed_ = true;  // a selection change leaves the flag set
}

void textButton::EvLButtonDown(Point, std::uint32_t) {
    AllNotesOff();
    PlayClick();
    tracking_ = true;
    // Capture keeps the release and moves coming here after the pointer leaves the button; a
    // double-click takes this same path.
    SetCapture();
    SetDown(true);
}

void textButton::EvLButtonDblClk(Point p, std::uint32_t m) { EvLButtonDown(p, m); }

void textButton::EvMouseMove(Point p, std::uint32_t) {
    const bool inside = clientRect().contains(p);
    // While a press is held the look follows the pointer. The highlight is raised only on the
    // first arrival and stays until the parent calls UnhighlightTextButton; the parent gets the
    // tag as wparam and the id as lparam.
    if (tracking_) SetDown(inside);
    if (!inside || !HighlightButtons() || highlighted_) return;
    highlighted_ = true;
    DrawItem();
    if (parent()) parent()->SendMessage(WmButtonHighlighted, static_cast<ui::WParam>(tag_), id());
}

void textButton::EvLButtonUp(Point p, std::uint32_t) {
    if (!tracking_) return;  // a release without a press here sends nothing
    tracking_ = false;
    ReleaseCapture();
    SetDown(false);
    // SetDown left pressed_ true; a release inside keeps it so for the button menu.
    if (!clientRect().contains(p)) {
        pressed_ = false;  // dragged off: this button was not chosen
        return;
    }
    if (parent()) parent()->SendCommand(id());
}

void UnhighlightTextButton(ui::Window*, textButton* button) {
    if (!button || !button->highlighted_) return;
    button->highlighted_ = false;
    // Kept across DrawItem, which would reset it to the down look; the owner argument is unused.
    const bool keep = button->pressed_;
    button->DrawItem();
    button->pressed_ = keep;
}

// ---- myButton ---------------------------------------------------------------------

myButton::myButton(ui::Window* parent, int id, int bitmapId, std::string_view caption, int repeatMode, int x, int y,
                   int width, int height)
    : Window(parent),
      bitmap_(LoadBitmapResource(bitmapId)),
      text_(caption.substr(0, kMyButtonCaptionMax)),
      repeatMode_(repeatMode) {
    // The bitmap may be null for an unknown id, and then only the grey face is drawn.
    SetId(id);
    SetCaption(text_);
    MoveWindow(Rect::FromSize(x, y, width, height));
}

void myButton::DrawItem() {
    focus_ = hasFocus();
    // Only a press is activity: a latched face is drawn down at every repaint.
    NotePress(pressed_);
    const bool down = pressed_ || latched_;
    gfx::DrawContext dc(backBuffer());
    DrawBitmapButtonFace(dc, clientRect(), bitmap_.get(), down, hovered_);
    if (!text_.empty()) DrawButtonCaption(dc, clientRect(), text_, down, false);
}

void myButton::SetLatched(bool on) {
    if (latched_ == on) return;
    latched_ = on;
    // Drawn only once the window exists, so a latch set earlier shows at the first paint.
    if (created()) DrawItem();
}

void myButton::Paint(ui::BackBuffer&, const Rect&) { DrawItem(); }

void myButton::SendToParent(int id) {
    if (parent()) parent()->SendCommand(id);
}

void myButton::DefaultDown() {
    tracking_ = true;
    SetCapture();
    if (!pressed_) {
        pressed_ = true;
        DrawItem();
    }
}

void myButton::DefaultUp() {
    tracking_ = false;
    ReleaseCapture();
    if (pressed_) {
        pressed_ = false;
        DrawItem();
    }
}

void myButton::EvLButtonDown(Point p, std::uint32_t) {
    AllNotesOff();
    PlayClick();
    DefaultDown();
    // Any running repeat stops first. The command goes at the press, and only for a press inside;
    // modes 1 and 2 then start the repeat timer.
    KillTimer(ButtonRepeatTimer);
    if (!clientRect().contains(p)) return;
    SendToParent(id());
    if (repeatMode_ == 1 || repeatMode_ == 2) SetTimer(ButtonRepeatTimer, kButtonRepeatMs);
}

void myButton::EvLButtonUp(Point, std::uint32_t) {
    KillTimer(ButtonRepeatTimer);
    // Read before DefaultUp clears it; mode 2 sends once more on release, wherever the pointer is.
    const bool wasPressedHere = tracking_;
    DefaultUp();
    if (repeatMode_ == 2 && wasPressedHere) SendToParent(id());
}

void myButton::EvLButtonDblClk(Point p, std::uint32_t) {
    DefaultDown();
    KillTimer(ButtonRepeatTimer);
    if (!clientRect().contains(p)) return;
    SendToParent(id());
    if (repeatMode_ == 1) SetTimer(ButtonRepeatTimer, kButtonRepeatMs);
    // No click is played here; mode 2 sends its second command at once instead of starting a
    // timer.
    if (repeatMode_ == 2) SendToParent(id());
}

void myButton::EvTimer(int timerId) {
    AllNotesOff();
    // Every tick silences notes; only a mode 1 repeat tick clicks and sends, and any other tick
    // stops the repeat timer.
    if (repeatMode_ == 1 && timerId == ButtonRepeatTimer) {
        PlayClick();
        SendToParent(id());
    } else {
        KillTimer(ButtonRepeatTimer);
    }
}

void myButton::EvMouseMove(Point p, std::uint32_t) {
    const bool inside = clientRect().contains(p);
    // Same tracking and first-arrival report as textButton, with wparam 0.
    if (tracking_ && pressed_ != inside) {
        pressed_ = inside;
        DrawItem();
    }
    if (!inside || hovered_) return;
    hovered_ = true;
    DrawItem();
    if (parent()) parent()->SendMessage(WmButtonHighlighted, 0, id());
}

void UnhighlightMyButton(ui::Window*, myButton* button) {
    if (!button || !button->hovered_) return;
    button->hovered_ = false;
    button->DrawItem();
}

// ---- myOnOffButton ----------------------------------------------------------------

myOnOffButton::myOnOffButton(ui::Window* parent, int onId, int offId, int bitmapId, int repeatMode, int x, int y,
                             int width, int height)
    : myButton(parent, onId, bitmapId, "", repeatMode, x, y, width, height), offId_(offId) {}

// Kills the repeat timer too, so that a repeating on/off button stops at release.
void myOnOffButton::EvLButtonUp(Point, std::uint32_t) {
    KillTimer(ButtonRepeatTimer);
    const bool wasPressedHere = tracking();
    DefaultUp();
    // Sent whenever the press began here, whatever the mode or wherever the release falls; a press
    // inside already sent the on id through myButton.
    if (wasPressedHere) SendToParent(offId_);
}
