// Hue files the reader cannot wholly take: the editor shows what it reads and
// gives every other byte back, and the palette takes the same bands it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/view.h"
#include "map/hue.h"
#include "map/hue_editor.h"
#include "platform/ui/headless/headless.h"
#include "tests/support/temp_dir.h"

namespace ui = platform::ui;
namespace headless = platform::headless;

namespace {

// The bundled file's shape: 7 water bands, then 12 land bands.
std::string NineteenLines(const char* eol = "\n") {
    // Each line holds six numbers, so each line is one group, and line i starts with i*10. eol
    // lets the same shape be built with CRLF.
    std::string text;
    for (int i = 0; i < 19; ++i) text += std::to_string(i * 10) + " 200 10 20 30 40" + eol;
    return text;
}

std::string WithLineBefore(int line, const std::string& inserted) {
    std::string text = NineteenLines();
    std::size_t at = 0;
    for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
    return text.insert(at, inserted);
}

// groupsRead is how many six-number groups the reader takes. stopLine is counted from 1.
struct UnreadableCase {
    const char* name;
    std::string text;
    std::size_t groupsRead;
    int stopLine;  // where reading stopped at text; 0: read to the end
};

std::vector<UnreadableCase> Cases() {
    std::string noFinalNewline = NineteenLines();
    noFinalNewline.pop_back();
    std::string mixed = NineteenLines();
    // Only the first line end becomes CRLF; all the others stay LF.
    mixed.replace(mixed.find('\n'), 1, "\r\n");
    return {
        {"comment line before line 7", WithLineBefore(7, "# land from here\n"), 6, 7},
        {"bad number in line 7", WithLineBefore(7, "60 2x0 10 20 30 40\n"), 6, 7},
        {"number and text", WithLineBefore(3, "1e5 0 0 0 0 0\n"), 2, 3},
        {"blank line", WithLineBefore(7, "\n"), 19, 0},
        {"blanks and tabs", WithLineBefore(7, " \t \n"), 19, 0},
        {"CRLF line ends", NineteenLines("\r\n"), 19, 0},
        {"one CRLF among LFs", mixed, 19, 0},
        {"no final newline", noFinalNewline, 19, 0},
        {"group over two lines", "0 255 0\n0 0 0\n", 1, 0},
        {"five numbers at the end", NineteenLines() + "1 2 3 4 5\n", 19, 20},
        {"trailing comment", NineteenLines() + "; end of file\n", 19, 20},
        {"only a comment", "# nothing yet\n", 0, 1},
        {"empty", "", 0, 0},
    };
}

// Same setup as the hue editor tests: reset backend and view, with an owner frame 1000x800.
class HueText : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ResetViewSettings();
        owner_ = std::make_unique<ui::Window>(nullptr, "frame");
        owner_->MoveWindow({0, 0, 1000, 800});
        ASSERT_TRUE(owner_->Create());
    }
    EditHue& Open(const std::string& file) {
        auto* editor = new EditHue(owner_.get(), file);
        EXPECT_TRUE(editor->Create());
        return *editor;
    }

    TempDir dir_;
    std::unique_ptr<ui::Window> owner_;
};

// Okay on an editor where nothing was edited must write back the exact bytes, including text past
// the stop line, CRLF line ends and a missing final newline. A note whose text starts with "Line N
// " appears only when reading stopped, and no message box may appear.
TEST_F(HueText, OkayOnAnUntouchedFileGivesItBackByteForByte) {
    for (const UnreadableCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir::Write("TERRAIN.HUE", c.text);
        EditHue& e = Open("TERRAIN.HUE");
        EXPECT_EQ(e.lines().size(), c.groupsRead);
        EXPECT_EQ(e.note() != nullptr, c.stopLine > 0);
        if (e.note()) {
            EXPECT_EQ(e.note()->text().find("Line " + std::to_string(c.stopLine) + " "), 0u);
        }
        e.CmOkay();
        EXPECT_EQ(TempDir::Read("TERRAIN.HUE"), c.text);
        EXPECT_TRUE(headless::MessageBoxCalls().empty());
    }
}

// Only cases with at least two groups are run. Cell 21 of the second line is field 5, so +3 turns
// its 40 into 43. Both texts are then scanned again, and every other group must keep its values.
// The bytes before g.begin must match, and so must the bytes after g.end, counted back from the
// end because the edited group may change length.
TEST_F(HueText, AnEditedValueChangesItsGroupAloneAndTheRestStays) {
    for (const UnreadableCase& c : Cases()) {
        if (c.groupsRead < 2) continue;
        SCOPED_TRACE(c.name);
        TempDir::Write("TERRAIN.HUE", c.text);
        EditHue& e = Open("TERRAIN.HUE");
        const ui::Rect r = e.CellRect(1, 21);  // end blue of the second line
        headless::Mouse(e, ui::MouseAction::LeftDown, {r.left + 1, r.top + 1});
        ASSERT_NE(e.spin(), nullptr);
        e.spin()->UserSpin(+3);
        e.CmOkay();

        const std::string saved = TempDir::Read("TERRAIN.HUE");
        const HueScan before = ScanHueText(c.text);
        const HueScan after = ScanHueText(saved);
        ASSERT_EQ(after.groups.size(), before.groups.size());
        for (std::size_t i = 0; i < before.groups.size(); ++i) {
            HueLine expected = before.groups[i].values;
            // Only the second group (index 1) gets the +3, in its last value.
            if (i == 1) expected[5] += 3;
            EXPECT_EQ(after.groups[i].values, expected) << i;
        }
        // Everything outside the second group is as it was.
        const HueGroup& g = before.groups[1];
        EXPECT_EQ(saved.substr(0, g.begin), c.text.substr(0, g.begin));
        const std::size_t tail = c.text.size() - g.end;
        EXPECT_EQ(saved.substr(saved.size() - tail), c.text.substr(g.end));
        EXPECT_EQ(after.stopLine, before.stopLine);
    }
}

// A value typed into a cell: line from 0, cell 0..2 the start values, 19..21 the end ones.
struct Typed {
    int line;
    int cell;
    const char* value;
};

// Each inner vector is one editor session that ends with Okay. When said is set, that session's
// Okay is expected to give that message, and the test then closes the editor with Cancel.
struct SaveCase {
    const char* name;
    const char* file;  // as the view names it; "" when it names none
    std::string text;  // TERRAIN.HUE before
    std::vector<std::vector<Typed>> sessions;  // an editor each, closed with Okay
    std::string saved;  // TERRAIN.HUE after the last Okay
    const char* said;   // the message Okay gives; nullptr: none
};

// Traced from the expected files: in "60-1" the reader takes 60 and -1 as two numbers. Writing 100
// for the -1 puts a blank before it so it stays apart from 60. Writing 7 for "60" keeps its width
// as " 7", so "-1" still follows it directly. A wider value uses the blanks before it ("  1"
// becomes "100"). Values that were not edited, or were typed back to what they were, keep their
// written form, such as "0300" and "+1".
std::vector<SaveCase> SaveCases() {
    const std::string bundledLine = "  0 255 100 200  50  60 \n";
    return {
        {"sign right after a digit", "TERRAIN.HUE", "  10  20  30  40  50  60-1 100 100 200 200 250\n",
         {{{1, 0, "100"}}}, "  10  20  30  40  50  60 100 100 100 200 200 250\n", nullptr},
        {"sign right after a digit, the first group edited", "TERRAIN.HUE", "1 2 3 4 5 60-1 2 3 4 5 6\n",
         {{{0, 21, "7"}}}, "1 2 3 4 5  7-1 2 3 4 5 6\n", nullptr},
        {"three edits in a row", "TERRAIN.HUE", bundledLine + bundledLine,
         {{{1, 19, "7"}}, {{1, 19, "200"}}, {{1, 0, "5"}}}, bundledLine + "  5 200 100 200  50  60 \n", nullptr},
        {"edited group keeps its other numbers as written", "TERRAIN.HUE", "0300 +1 -2 7 8 9\r\n",
         {{{0, 2, "20"}}}, "0300 +1 -2 7 20 9\r\n", nullptr},
        {"a wider value takes the blanks before it", "TERRAIN.HUE", "  1\t  2   3 4 5 6\n",
         {{{0, 0, "100"}, {0, 19, "255"}, {0, 1, "99"}}}, "100\t255  99 4 5 6\n", nullptr},
        {"group over two lines", "TERRAIN.HUE", "0 255 0\n0 0 0\n", {{{0, 1, "128"}}}, "0 255 128\n0 0 0\n",
         nullptr},
        {"a value typed back to what it was", "TERRAIN.HUE", "0300 +1 -2 7 8 9\n", {{{0, 19, "5"}, {0, 19, "1"}}},
         "0300 +1 -2 7 8 9\n", nullptr},
        {"view without a hue file", "", bundledLine, {{}}, bundledLine, kNoHueFileText},
    };
}

// The headless state is not reset between cases, so message boxes are counted from boxesBefore.
// Each session opens a fresh editor on the file that the previous Okay wrote.
TEST_F(HueText, OkaySavesWhatWasTypedAndEveryOtherByteAsItWas) {
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = headless::MessageBoxCalls().size();
        TempDir::Write("TERRAIN.HUE", c.text);
        for (const std::vector<Typed>& session : c.sessions) {
            EditHue& e = Open(c.file);
            for (const Typed& t : session) {
                const ui::Rect r = e.CellRect(t.line, t.cell);
                ASSERT_FALSE(r.empty());
                headless::Mouse(e, ui::MouseAction::LeftDown, {r.left + 1, r.top + 1});
                ASSERT_NE(e.cellEdit(), nullptr);
                e.cellEdit()->UserSetText(t.value);
            }
            e.CmOkay();
            if (c.said) e.CmCancel();
        }
        EXPECT_EQ(TempDir::Read("TERRAIN.HUE"), c.saved);
        // Each Okay says nothing, or the one thing the case expects; no other file appears.
        const auto& boxes = headless::MessageBoxCalls();
        // When said is set, there is one message per session; otherwise there are none.
        ASSERT_EQ(boxes.size() - boxesBefore, c.said ? c.sessions.size() : 0u);
        for (std::size_t i = boxesBefore; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].text, c.said);
        // Only TERRAIN.HUE may be left in the folder, so Okay must leave no temporary or extra
        // file behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    }
}

// An empty file name gives no lines, a note with kNoHueFileText, and a disabled Okay button.
TEST_F(HueText, AViewWithoutAHueFileGivesAnEditorWithOkayOff) {
    EditHue& e = Open("");
    EXPECT_TRUE(e.lines().empty());
    ASSERT_NE(e.note(), nullptr);
    EXPECT_EQ(e.note()->text(), kNoHueFileText);
    EXPECT_FALSE(e.okayButton()->enabled());
}

// For every case, the palette reader's band count and the editor's line reader must both equal
// groupsRead. ReadHueFile must return non-null even for an empty file or a file with only a
// comment.
TEST_F(HueText, ThePaletteTakesTheBandsTheEditorShows) {
    for (const UnreadableCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir::Write("TERRAIN.HUE", c.text);
        int bands = -1;
        ASSERT_NE(ReadHueFile("TERRAIN.HUE", &bands), nullptr);
        EXPECT_EQ(bands, static_cast<int>(c.groupsRead));
        EXPECT_EQ(ReadHueLines("TERRAIN.HUE").size(), c.groupsRead);
    }
}

// "+1" reads as 1 and "0300" as 300, not octal. Vertical tab and form feed separate numbers as
// blanks do. The oversized number still counts as one of the second group's six numbers, and
// stopLine 0 means the whole text was read.
TEST_F(HueText, NumbersReadAsTheCReaderReadsThem) {
    const HueScan s = ScanHueText("+1 -2 0300 \t7\v8\f9 99999999999999999999 1 2 3 4 5");
    ASSERT_EQ(s.groups.size(), 2u);
    EXPECT_EQ(s.groups[0].values, (HueLine{1, -2, 300, 7, 8, 9}));
    EXPECT_EQ(s.groups[0].begin, 0u);
    EXPECT_EQ(s.stopLine, 0);
}

TEST_F(HueText, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A folder by the file's name opens but cannot be read, even by root.
    std::filesystem::create_directory("LOCKED.HUE");
    // The folder holds a file, so the test can show that Okay leaves the folder's contents
    // untouched.
    TempDir::Write("LOCKED.HUE/inside", "kept");
    EditHue& e = Open("LOCKED.HUE");
    EXPECT_TRUE(e.lines().empty());
    ASSERT_NE(e.note(), nullptr);
    // Okay gives one message, and the folder stays a folder. ReadHueFile on it returns null.
    e.CmOkay();
    EXPECT_TRUE(std::filesystem::is_directory("LOCKED.HUE"));
    EXPECT_EQ(TempDir::Read("LOCKED.HUE/inside"), "kept");
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(ReadHueFile("LOCKED.HUE", nullptr), nullptr);
}

}  // namespace
