// The hue editor on the headless backend: a click opens the up-down on a
// value, spinning stays within 0..255, Okay writes every line of the file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/view.h"
#include "map/hue.h"
#include "map/hue_editor.h"
#include "platform/gfx/font.h"
#include "platform/ui/headless/headless.h"
#include "tests/support/temp_dir.h"

namespace ui = platform::ui;
namespace headless = platform::headless;

namespace {

// Each test starts from a reset headless backend and reset view settings, with a 1000x800 owner
// frame for the editor. Files are written and read by bare name, so they land in the folder that
// dir_ sets up.
class HueEditor : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ResetViewSettings();
        // The owner must be created before Open, because every editor is parented to it. A failed
        // Create stops the test here, since SetUp returns void and can use ASSERT.
        owner_ = std::make_unique<ui::Window>(nullptr, "frame");
        owner_->MoveWindow({0, 0, 1000, 800});
        ASSERT_TRUE(owner_->Create());
    }
    // The editor is made with new, and the fixture neither keeps nor deletes the pointer. EXPECT
    // is used here rather than ASSERT because gtest's fatal assertions cannot return from a
    // function that returns a value.
    EditHue& Open(const std::string& file) {
        auto* editor = new EditHue(owner_.get(), file);
        EXPECT_TRUE(editor->Create());
        return *editor;
    }
    // Presses one pixel inside the cell's top-left corner, so the hit lands in the cell and not on
    // its edge. An empty rect means the cell is not on screen, for example a line past shownLines,
    // and the test stops there.
    static void Click(EditHue& e, int line, int cell) {
        const ui::Rect r = e.CellRect(line, cell);
        ASSERT_FALSE(r.empty());
        headless::Mouse(e, ui::MouseAction::LeftDown, {r.left + 1, r.top + 1});
    }

    TempDir dir_;
    std::unique_ptr<ui::Window> owner_;
};

std::string ThirtyFiveLines() {
    std::string text;
    for (int i = 0; i < 35; ++i) text += std::to_string(i) + " 200 10 20 30 40\n";
    return text;
}

TEST_F(HueEditor, OkayKeepsEveryLineOfALongFileWithTheSpunValue) {
    TempDir::Write("long.hue", ThirtyFiveLines());
    EditHue& e = Open("long.hue");
    EXPECT_EQ(e.caption(), "long.hue");
    // The editor sits at 100,100 with a size of 700x600, inside the 1000x800 owner.
    EXPECT_EQ(e.rect(), ui::Rect::FromSize(100, 100, 700, 600));
    EXPECT_EQ(e.shownLines(), 32);
    EXPECT_EQ(e.lines().size(), 35u);

    Click(e, 3, 0);  // start red of line 3
    ASSERT_NE(e.spin(), nullptr);
    ASSERT_NE(e.cellEdit(), nullptr);
    EXPECT_EQ(e.spin()->position(), 3);
    // The edit text is padded to three characters, so 3 shows as "  3".
    EXPECT_EQ(e.cellEdit()->text(), "  3");
    e.spin()->UserSpin(+2);
    EXPECT_EQ(e.spin()->position(), 5);
    EXPECT_EQ(e.cellEdit()->text(), "  5");
    e.spin()->UserSpin(-300);
    EXPECT_EQ(e.spin()->position(), 0);
    e.spin()->UserSpin(+7);

    Click(e, 3, 20);  // end green
    EXPECT_EQ(e.selectedField(), 3);
    e.spin()->UserSpin(+1000);
    EXPECT_EQ(e.lines()[3][3], 255);
    Click(e, 3, 10);  // a ramp cell: the editor just closes
    EXPECT_EQ(e.spin(), nullptr);

    e.CmOkay();
    const std::vector<HueLine> saved = ReadHueLines("long.hue");
    ASSERT_EQ(saved.size(), 35u);
    // Fields alternate start and end values: cell c in 0..2 is field 2c and cell 19+c is field
    // 2c+1. So cell 0 edits field 0 (7) and cell 20 edits field 3 (255).
    EXPECT_EQ(saved[3], (HueLine{7, 200, 10, 255, 30, 40}));
    EXPECT_EQ(saved[34], (HueLine{34, 200, 10, 20, 30, 40}));
}

TEST_F(HueEditor, CancelWritesNothingAndAFailedWriteIsSaid) {
    TempDir::Write("h.hue", "0 255 0 0 0 0\n");
    EditHue& e = Open("h.hue");
    // Cell 19 is field 1, which holds 255 on this line. Spinning -5 would make it 250 if Cancel
    // wrote anything.
    Click(e, 0, 19);
    e.spin()->UserSpin(-5);
    e.CmCancel();
    EXPECT_EQ(ReadHueLines("h.hue")[0][1], 255);

    // A second editor opens on the same file. Its file name is pointed at a folder that does not
    // exist inside the temp folder, so Okay's write fails and exactly one message box must appear.
    EditHue& bad = Open("h.hue");
    bad.fileNameEdit()->UserSetText("no/such/folder/h.hue");
    bad.CmOkay();
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text, "File write error");
    EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Can't write file");
}

// For files of 1, 18 and 32 lines, the bottom line's six value cells are checked. The edit box
// must be at least as wide as the edit size for "-000", wider than that text in the system font,
// and at least one font line high. It must also start at the cell and not overlap the up-down. At
// 32 lines, the up-down's bottom-right pixel shows it still fits in the client area.
TEST_F(HueEditor, TheCellBoxShowsAWholeValueAndItsSignBesideItsUpDown) {
    const auto font = platform::gfx::Font::System();
    ASSERT_NE(font, nullptr);
    const int valueWidth = font->Width("-000");
    for (int lines : {1, 18, 32}) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "200 255 188 255 100 110\n";
        TempDir::Write("cells.hue", text);
        EditHue& e = Open("cells.hue");
        for (int cell : {0, 1, 2, 19, 20, 21}) {
            SCOPED_TRACE(std::to_string(lines) + " lines, cell " + std::to_string(cell));
            Click(e, lines - 1, cell);
            ASSERT_NE(e.cellEdit(), nullptr);
            const ui::Rect box = e.cellEdit()->rect();
            EXPECT_GE(box.width(), ui::EditSize("-000").width);
            EXPECT_GT(box.width(), valueWidth);
            EXPECT_GE(box.height(), font->metrics().height);
            EXPECT_TRUE(box.contains({e.CellRect(lines - 1, cell).left, e.CellRect(lines - 1, cell).top}));
            EXPECT_FALSE(box.intersects(e.spin()->rect())) << "the up-down covers the box";
            EXPECT_TRUE(e.clientRect().contains({e.spin()->rect().right - 1, e.spin()->rect().bottom - 1}));
        }
        // Cancel closes each editor before the same file is written again for the next line count.
        e.CmCancel();
    }
}

// A lone newline reads as zero lines. Painting with no rows and a click at 50,50 must both do
// nothing, and no up-down may open.
TEST_F(HueEditor, AnEmptyFileShowsNoRowsAndIgnoresClicks) {
    TempDir::Write("empty.hue", "\n");
    EditHue& e = Open("empty.hue");
    EXPECT_EQ(e.shownLines(), 0);
    e.Invalidate();
    e.Update();
    headless::Mouse(e, ui::MouseAction::LeftDown, {50, 50});
    EXPECT_EQ(e.spin(), nullptr);
}

}  // namespace
