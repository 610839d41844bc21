// How our top-level windows stand when one comes forward: owned windows stay
// above their owner, and nothing under a modal run comes over it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless/headless.h"

namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

// owners[i] is the index of window i's owner or -1, bottom first. Example: owners {-1, -1, 0} with
// 0 raised moves 0 above 1 and then 2, which 0 owns, above it, giving {1, 0, 2}.
TEST(Stacking, TheRaisedWindowComesForwardUnderTheWindowsItOwns) {
    struct Case {
        const char* what;
        std::vector<int> owners;  // index of each window's owner, bottom first
        int raised;
        std::vector<int> order;
    } cases[] = {
        {"the frame under a text window and a dialog stays under them", {-1, 0, 0}, 0, {0, 1, 2}},
        {"the frame that stood over its text window and dialog goes under them", {2, 2, -1}, 2, {2, 0, 1}},
        {"a dialog under its box, over the frame and a text window", {-1, 0, 0, 2}, 2, {0, 1, 2, 3}},
        {"a box and its dialog that stood under the frame come above it, the box over its dialog",
         {1, 2, -1},
         2,
         {2, 1, 0}},
        {"the manual above a dialog and its box stays above them", {-1, 0, 1, 0}, 0, {0, 1, 2, 3}},
        {"a box over the manual stays over it, and over its dialog", {-1, 0, 0, 1}, 0, {0, 1, 2, 3}},
        {"a text window comes over a dialog it does not own", {-1, 0, 0}, 1, {0, 2, 1}},
        {"a window of another owner keeps its place", {-1, -1, 0}, 0, {1, 0, 2}},
        {"alone", {-1}, 0, {0}},
        {"owners that point at each other do not hang it", {1, 0, -1}, 2, {0, 1, 2}},
        {"nor do they when the raised window is one of them", {1, 0}, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::backend::OrderAfterRaise(c.owners, c.raised), c.order);
    }
}

constexpr int kTemplate = 7301;

// An owned, visible top-level popup; it is the "text window" the focus cases put over the frame.
class Popup : public ui::Window {
public:
    explicit Popup(ui::Window* owner) : Window(owner, "popup") {
        SetStyle(ui::style::kPopup | ui::style::kVisible);
        MoveWindow(ui::Rect::FromSize(10, 10, 100, 80));
    }
};

class StackingOfWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the headless records, so the stacking and raise lists start empty for each test.
        hl::Reset();
        ui::RegisterDialogTemplate({kTemplate, "Set Initial Time", "MS Sans Serif", 8, {0, 0, 268, 20}, 0, {}});
        frame_ = new ui::Frame(nullptr, "Kestrune");
        frame_->MoveWindow(ui::Rect::FromSize(0, 0, 640, 480));
        frame_->SetStyle(ui::style::kVisible);
        ASSERT_TRUE(frame_->Create());
    }
    void TearDown() override {
        delete frame_;
        // Templates and the frame are set up again for each test, so nothing carries over between
        // tests.
        ui::ClearDialogTemplates();
    }
    static std::string Names(const std::vector<hl::Stacked>& stack, const ui::Window* frame, const ui::Window* popup) {
        std::string out;
        for (const hl::Stacked& s : stack) {
            std::string name = s.standIn;
            if (s.window == frame) name = "frame";
            else if (s.window && s.window == popup) name = "popup";
            else if (dynamic_cast<const ui::Dialog*>(s.window)) name = "dialog";
            out += (out.empty() ? "" : " < ") + name;
        }
        return out;
    }

    ui::Frame* frame_ = nullptr;
};

// The hand-back of the focus to the frame at every depth: a window of ours
// over the frame, then a dialog over them, then a box over the dialog.
TEST_F(StackingOfWindows, TheFrameAskedForTheFocusNeverComesOverAWindowOfOurs) {
    struct Case {
        const char* what;
        std::function<void(ui::Frame&, ui::Window*&)> open;  // a window of ours over the frame
        const char* over;
    } cases[] = {
        {"a text window",
         [](ui::Frame& f, ui::Window*& popup) {
             // Handed back through the reference so Names can name it and the case can destroy it
             // afterwards.
             popup = new Popup(&f);
             popup->Create();
         },
         "popup"},
        {"the manual",
         [](ui::Frame& f, ui::Window*&) {
             // An empty page file is enough: only whether the manual stands in the stack is
             // checked.
             const std::string page = ::testing::TempDir() + "stacking_manual.html";
             FILE* file = std::fopen(page.c_str(), "w");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
             ASSERT_TRUE(ui::ShowHelpPage(&f, {page, page, ""}));
         },
         "manual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Window* popup = nullptr;
        c.open(*frame_, popup);
        const std::string alone = std::string("frame < ") + c.over;
        EXPECT_EQ(Names(hl::Stacking(), frame_, popup), alone);
        // With nothing modal the frame takes the focus and comes forward, under its own windows.
        frame_->SetFocus();
        EXPECT_TRUE(frame_->hasFocus());
        EXPECT_EQ(Names(hl::Stacking(), frame_, popup), alone);

        std::string inDialog, inBox;
        bool focusInDialog = false, focusInBox = false;
        // Inside the run the frame asks for the focus: it must stay under the dialog, and the
        // dialog keeps the focus.
        hl::ScriptDialog(kTemplate, [&](ui::Dialog& d) {
            d.SetFocus();
            frame_->SetFocus();
            inDialog = Names(hl::Stacking(), frame_, popup);
            focusInDialog = d.hasFocus();
            hl::ScriptMessageBox([&] {
                frame_->SetFocus();
                // Only the text window case has a popup; the manual case passes null.
                if (popup) popup->SetFocus();  // nothing under the run comes over it
                inBox = Names(hl::Stacking(), frame_, popup);
                focusInBox = d.hasFocus();
                return ui::IdOk;
            });
            ui::MessageBox(&d, "Overwrite?", "Question", ui::Buttons::Ok, ui::Icon::Question);
            return ui::IdCancel;
        });
        ui::Dialog dialog(frame_, kTemplate);
        frame_->SetFocus();
        // Raised() records every raise; any entry added during the run that is the frame breaks
        // the rule under test.
        const std::size_t raisedBefore = hl::Raised().size();
        dialog.Execute();
        EXPECT_EQ(inDialog, alone + " < dialog");
        EXPECT_TRUE(focusInDialog);
        EXPECT_EQ(inBox, alone + " < dialog < box");
        EXPECT_TRUE(focusInBox);
        for (std::size_t i = raisedBefore; i < hl::Raised().size(); ++i) EXPECT_NE(hl::Raised()[i], frame_);
        // The run over, the frame takes the focus again, still under its windows.
        frame_->SetFocus();
        EXPECT_TRUE(frame_->hasFocus());
        EXPECT_EQ(Names(hl::Stacking(), frame_, popup), alone);
        if (popup) popup->Destroy();
        // With the popup or manual closed, only the frame is left, so the next case starts from
        // the same stack.
        ui::CloseHelpViewer();
        EXPECT_EQ(Names(hl::Stacking(), frame_, popup), "frame");
    }
}

}  // namespace
