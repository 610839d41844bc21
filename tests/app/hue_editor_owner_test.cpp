// The hue editor as the program opens it, from the Map menu onto the main
// frame: a value typed into a cell reaches the saved file, and one that is
// no colour value is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "map/hue.h"
#include "map/hue_editor.h"
#include "tests/app/app_fixture.h"
#include "tests/app/map_pane_double.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace hl = platform::headless;
using apptest::AppTest;

namespace {

class HueEditorOnTheFrame : public AppTest {
protected:
    HueEditorOnTheFrame() {
        ResetViewSettings();
        SetMapPaneMaker(&apptest::MakePane<>);
        frame_ = Start();
    }
    ~HueEditorOnTheFrame() override {
        SetMapPaneMaker(nullptr);
        ResetViewSettings();
    }
    EditHue* OpenEditor(const std::string& text) {
        TempDir::Write("T.HUE", text);
        gTopoHueFile = "T.HUE";
        if (!frame_ || !frame_->SendCommand(kCmHueFile)) return nullptr;
        EditHue* found = nullptr;
        for (ui::Window* w : frame_->children())
            if (auto* e = dynamic_cast<EditHue*>(w)) found = e;
        return found;
    }
    static void Click(EditHue& e, int line, int cell) {
        const ui::Rect r = e.CellRect(line, cell);
        hl::Mouse(e, ui::MouseAction::LeftDown, {r.left + 1, r.top + 1});
    }
    std::vector<EditHue*> Editors() const {
        std::vector<EditHue*> found;
        for (ui::Window* w : frame_->children())
            if (auto* e = dynamic_cast<EditHue*>(w); e && !e->destroying()) found.push_back(e);
        return found;
    }

    myFrame* frame_ = nullptr;
};

// Two bands, then a note the reader stops at; CRLF line ends.
constexpr const char* kTwoLines = "0 0 0 64 100 255\r\n0 128 100 228 0 0\r\n# land bands to come\r\n";

TEST_F(HueEditorOnTheFrame, ATypedValueReachesTheSavedFile) {
    struct Case {
        const char* typed;
        int field;  // of line 1
        int cell;
        int stored;
    } cases[] = {
        {"200", 1, 19, 200},  // end red
        {" 7 ", 4, 2, 7},     // start blue, blanks around
        {"0", 3, 20, 0},      // end green
        {"255", 0, 0, 255},   // start red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EditHue* e = OpenEditor(kTwoLines);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->parent(), frame_);
        ASSERT_EQ(e->shownLines(), 2);
        Click(*e, 1, c.cell);
        ASSERT_NE(e->cellEdit(), nullptr);
        e->cellEdit()->UserSetText(c.typed);
        EXPECT_EQ(e->lines()[1][static_cast<std::size_t>(c.field)], c.stored);
        EXPECT_EQ(e->spin()->position(), c.stored);
        e->CmOkay();
        const std::string saved = TempDir::Read("T.HUE");
        // The untouched line and the note stay as they were.
        EXPECT_EQ(saved.substr(0, 18), "0 0 0 64 100 255\r\n");
        EXPECT_TRUE(saved.ends_with("\r\n# land bands to come\r\n")) << saved;
        const std::vector<HueLine> lines = ReadHueLines("T.HUE");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1][static_cast<std::size_t>(c.field)], c.stored);
        EXPECT_EQ(lines[0], (HueLine{0, 0, 0, 64, 100, 255}));
    }
}

TEST_F(HueEditorOnTheFrame, ATypedValueIsTakenWhenAnotherCellIsClicked) {
    EditHue* e = OpenEditor(kTwoLines);
    ASSERT_NE(e, nullptr);
    Click(*e, 0, 21);  // end blue of line 0
    ASSERT_NE(e->cellEdit(), nullptr);
    e->cellEdit()->UserSetText("12");
    Click(*e, 1, 0);
    EXPECT_EQ(e->lines()[0][5], 12);
    e->cellEdit()->UserSetText("34");
    e->CmOkay();
    const std::vector<HueLine> lines = ReadHueLines("T.HUE");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][5], 12);
    EXPECT_EQ(lines[1][0], 34);
    EXPECT_TRUE(TempDir::Read("T.HUE").ends_with("\r\n# land bands to come\r\n"));
}

TEST_F(HueEditorOnTheFrame, AValueThatIsNoColourIsRefusedAndTheFileKept) {
    for (const char* typed : {"256", "-1", "abc", "12x", ""}) {
        SCOPED_TRACE(typed);
        EditHue* e = OpenEditor(kTwoLines);
        ASSERT_NE(e, nullptr);
        Click(*e, 1, 0);
        ASSERT_NE(e->cellEdit(), nullptr);
        e->cellEdit()->UserSetText(typed);
        EXPECT_EQ(e->lines()[1][0], 0);
        const std::size_t boxes = hl::MessageBoxCalls().size();
        e->CmOkay();
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
        EXPECT_NE(hl::MessageBoxCalls().back().text.find("0 to 255"), std::string::npos);
        EXPECT_EQ(TempDir::Read("T.HUE"), kTwoLines);
        e->CmCancel();
        EXPECT_EQ(TempDir::Read("T.HUE"), kTwoLines);
    }
}

TEST_F(HueEditorOnTheFrame, TheMenuOnAFileBeingEditedBringsItsEditorForward) {
    EditHue* first = OpenEditor(kTwoLines);
    ASSERT_NE(first, nullptr);
    Click(*first, 1, 0);
    first->cellEdit()->UserSetText("99");
    frame_->SetFocus();
    ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
    ASSERT_EQ(Editors(), std::vector<EditHue*>{first});
    EXPECT_EQ(ui::Window::FocusWindow(), first);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->lines()[1][0], 99) << "the edit so far stays";
    // The file under another spelling of its name is the same file.
    gTopoHueFile = "t.hue";
    ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
    EXPECT_EQ(Editors(), std::vector<EditHue*>{first});
    // Another file gets an editor of its own; once closed, the menu opens a new one.
    TempDir::Write("U.HUE", kTwoLines);
    gTopoHueFile = "U.HUE";
    ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
    ASSERT_EQ(Editors().size(), 2u);
    first->CmOkay();
    EXPECT_EQ(ReadHueLines("T.HUE")[1][0], 99);
    gTopoHueFile = "T.HUE";
    ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
    ASSERT_EQ(Editors().size(), 2u);
    EXPECT_EQ(Editors()[1]->hueFile(), "T.HUE");
    EXPECT_EQ(Editors()[1]->cellEdit(), nullptr);
    EXPECT_EQ(Editors()[1]->lines()[1][0], 99) << "the new editor reads the file as saved";
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
}

// A view may name the file being edited in any spelling that reaches it: the
// menu then brings that one editor forward, whichever spelling opened it; a
// copy of the same text is another file and gets an editor of its own.
TEST_F(HueEditorOnTheFrame, EverySpellingOfTheFileBeingEditedBringsItsOneEditorForward) {
    namespace fs = std::filesystem;
    TempDir::Write("TERRAIN.HUE", kTwoLines);
    TempDir::Write("COPY.HUE", kTwoLines);
    fs::create_symlink(fs::current_path() / "TERRAIN.HUE", "LINKED.HUE");
    fs::create_directory("sub");
    const std::string absolute = (fs::current_path() / "TERRAIN.HUE").string();
    struct Case {
        const char* name;
        std::string spelling;
        bool same;
    } const cases[] = {
        {"dot slash", "./TERRAIN.HUE", true},
        {"another case", "terrain.hue", true},
        {"absolute path", absolute, true},
        {"symbolic link", "LINKED.HUE", true},
        {"through a folder and back", "sub/../TERRAIN.HUE", true},
        {"a copy", "COPY.HUE", false},
    };
    for (const Case& c : cases) {
        for (const bool spellingFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spellingFirst ? ", opened first" : ", opened second"));
            gTopoHueFile = spellingFirst ? c.spelling : "TERRAIN.HUE";
            ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
            ASSERT_EQ(Editors().size(), 1u);
            EditHue* first = Editors()[0];
            gTopoHueFile = spellingFirst ? "TERRAIN.HUE" : c.spelling;
            ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
            if (c.same) {
                EXPECT_EQ(Editors(), std::vector<EditHue*>{first});
                EXPECT_EQ(ui::Window::FocusWindow(), first);
            } else {
                EXPECT_EQ(Editors().size(), 2u);
            }
            for (EditHue* e : Editors()) e->CmCancel();
            ASSERT_TRUE(Editors().empty());
        }
    }
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
}

TEST_F(HueEditorOnTheFrame, OkayOnAFileChangedSinceItWasReadWritesNothingAndSaysSo) {
    constexpr const char* kOtherText = "0 0 0 64 100 255\r\n7 7 7 7 7 7\r\n";
    struct Case {
        const char* name;
        void (*change)();
        const char* left;  // T.HUE as the change left it; nullptr: no file
    } const cases[] = {
        {"rewritten by another program", [] { TempDir::Write("T.HUE", kOtherText); }, kOtherText},
        {"removed", [] { std::filesystem::remove("T.HUE"); }, nullptr},
        {"saved by an editor the menu did not open",
         [] {
             // As a second window on the file would: it raises band 1 and saves.
             auto* other = new EditHue(gMainFrame, "T.HUE");
             ASSERT_TRUE(other->Create());
             Click(*other, 1, 19);
             other->cellEdit()->UserSetText("201");
             other->CmOkay();
         },
         "0 0 0 64 100 255\r\n0 201 100 228 0 0\r\n# land bands to come\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditHue* e = OpenEditor(kTwoLines);
        ASSERT_NE(e, nullptr);
        Click(*e, 0, 21);
        e->cellEdit()->UserSetText("12");
        c.change();
        const std::size_t boxes = hl::MessageBoxCalls().size();
        e->CmOkay();
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
        EXPECT_EQ(hl::MessageBoxCalls().back().text.find("T.HUE has changed since this editor read it."), 0u);
        EXPECT_EQ(hl::MessageBoxCalls().back().owner, e);
        if (c.left) {
            EXPECT_EQ(TempDir::Read("T.HUE"), c.left);
        } else {
            EXPECT_FALSE(std::filesystem::exists("T.HUE"));
        }
        ASSERT_EQ(Editors(), std::vector<EditHue*>{e}) << "the editor stays, with the edit";
        EXPECT_EQ(e->lines()[0][5], 12);
        e->CmCancel();
        EXPECT_TRUE(Editors().empty());
    }
}

TEST_F(HueEditorOnTheFrame, AViewWithoutAHueFileOpensNoEditorAndSaysSo) {
    gTopoHueFile.clear();
    gPaused = false;
    ASSERT_TRUE(frame_->SendCommand(kCmHueFile));
    EXPECT_TRUE(Editors().empty());
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hl::MessageBoxCalls()[0].text, kNoHueFileText);
    EXPECT_EQ(hl::MessageBoxCalls()[0].owner, frame_);
    EXPECT_FALSE(gPaused) << "nothing to edit, so the replay goes on";
}

// White pixels inside a rectangle: the labels' ink, as no cell or ground is painted white.
int WhiteIn(const gfx::Surface& s, ui::Rect r) {
    const std::uint32_t white = ColorOf(kWhiteColor).value();
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, s.width()); ++x) n += s.row(y)[x] == white;
    return n;
}

// The ink of a number drawn alone, with room all round.
int InkOf(int value) {
    const auto s = gfx::Surface::Create(200, 80, ColorOf(kLightGrayColor));
    gfx::DrawContext dc(*s);
    DrawNumberLabel(dc, 100, 20, gLegendFont, value, HJust::Right, VJust::Top, kWhiteColor);
    return WhiteIn(*s, {0, 0, 200, 80});
}

TEST_F(HueEditorOnTheFrame, EveryBandNumberAndValueIsPaintedWholeInItsPlace) {
    // Eighteen bands, as the bundled file holds, of three-digit values, the
    // widest a cell shows; with six water bands the land is numbered 1 to 12.
    std::string text;
    for (int i = 0; i < 18; ++i) text += "255 200 188 255 100 " + std::to_string(110 + i) + "\n";
    // On a shown view, whose layout made the legend font the editor writes in.
    TempDir::Write("PLAIN", "EARTHQUAKES: NO\n");
    frame_->OpenView("PLAIN");
    ASSERT_TRUE(frame_->viewOpen());
    gBathymetryContourLevels = 6;
    EditHue* e = OpenEditor(text);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->shownLines(), 18);
    hl::PaintAll();
    const gfx::Surface& shown = e->backBuffer();
    struct ValueCell {
        int cell, field;
    } const valueCells[] = {{0, 0}, {1, 2}, {2, 4}, {19, 1}, {20, 3}, {21, 5}};
    for (int line = 0; line < 18; ++line) {
        const int band = line + 1 - gBathymetryContourLevels;
        SCOPED_TRACE("band " + std::to_string(band));
        const ui::Rect first = e->CellRect(line, 0);
        EXPECT_EQ(WhiteIn(shown, {0, first.top, first.left, first.bottom}), InkOf(band)) << "the band's number";
        for (const ValueCell& v : valueCells) {
            const int value = e->lines()[static_cast<std::size_t>(line)][static_cast<std::size_t>(v.field)];
            EXPECT_EQ(WhiteIn(shown, e->CellRect(line, v.cell)), InkOf(value)) << "cell " << v.cell << ", " << value;
        }
    }
}

}  // namespace
