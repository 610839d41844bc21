// The label registry: rectangle rules at their edges, blank boxes, drags held
// inside the pane box, the rewrite of a dropped label's line, and ownership.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/c_numbers.h"
#include "core/helpers.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/label_box.h"
#include "map/proj.h"
#include "tests/support/temp_dir.h"

namespace gfx = platform::gfx;

namespace {

// Builds a label anchored at the rectangle's top-left corner, with no font, white text, left and
// bottom justification and the given source line. The tests below register their boxes through it
// unless they need a font or options of their own.
std::unique_ptr<LabelBox> Box(const gfx::Rect& r, const char* text, const std::string* line) {
    return std::make_unique<LabelBox>(gfx::Point{r.left, r.top}, r, text, nullptr, kWhiteColor, HJust::Left,
                                      VJust::Bottom, line, 0);
}

class LabelRegistry : public ::testing::Test {
protected:
    // Empties the registry so boxes from an earlier test cannot answer hit tests here. The 200 by
    // 100 pane is the box that InsidePaneBox and every drag limit below are measured against.
    void SetUp() override {
        ClearLabelBoxes();
        gPaneWidth = 200;
        gPaneHeight = 100;
    }
    // Clears the registry again and resets the view settings, because these tests write view
    // globals such as gPaneWidth and gWestEdge.
    void TearDown() override {
        ClearLabelBoxes();
        ResetViewSettings();
    }
};

TEST_F(LabelRegistry, RectangleRulesAtTheirEdges) {
    // Rectangles are left, top, right, bottom. The cases show that right and bottom are exclusive:
    // a box ending at 20 does not reach a box starting at 20.
    const gfx::Rect a{10, 10, 20, 20};
    struct { gfx::Rect b; bool overlap; } overlaps[] = {
        {{20, 10, 30, 20}, false},  // shares the right edge
        {{10, 20, 20, 30}, false},  // shares the bottom edge
        {{19, 19, 30, 30}, true},
        {{0, 0, 11, 11}, true},
        {{12, 12, 14, 14}, true},  // inside
    };
    // Each pair is checked in both orders, so the overlap rule must be symmetric.
    for (const auto& c : overlaps) {
        EXPECT_EQ(BoxesOverlap(a, c.b), c.overlap) << c.b.left << "," << c.b.top;
        EXPECT_EQ(BoxesOverlap(c.b, a), c.overlap);
    }
    // (10,10) and (19,19) are inside and 20 on either axis is out, which is the same exclusive
    // right and bottom edge seen in the overlap cases.
    struct { int x, y; bool in; } points[] = {{10, 10, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}};
    for (const auto& c : points) EXPECT_EQ(BoxContains(a, c.x, c.y), c.in) << c.x << "," << c.y;
    // With the 200 by 100 pane, a box may end exactly on gPaneWidth or gPaneHeight. One pixel past
    // either, or a left edge of -1, is outside.
    struct { gfx::Rect r; bool in; } pane[] = {
        {{0, 0, 200, 100}, true}, {{-1, 0, 10, 10}, false}, {{190, 0, 201, 10}, false}, {{0, 90, 10, 101}, false}};
    for (const auto& c : pane) EXPECT_EQ(InsidePaneBox(c.r), c.in) << c.r.right << "," << c.r.bottom;
}

TEST_F(LabelRegistry, BlankBoxesBlockButNeverAnswerThePointer) {
    // A box with empty text still takes up room. The pointer does not find it, but a later box
    // overlapping it does.
    RegisterLabel(Box({10, 10, 40, 20}, "", nullptr));
    EXPECT_EQ(LabelAtPoint({15, 15}), nullptr);
    EXPECT_NE(FirstOverlappingLabel({30, 15, 50, 25}), nullptr);
    const std::string line = "35 139 Tokyo";
    // The same rectangle registered again with text. Its trailing spaces are dropped, and it is
    // the one LabelAtPoint returns even though the blank box came first.
    LabelBox& tokyo = RegisterLabel(Box({10, 10, 40, 20}, "Tokyo  ", &line));
    EXPECT_EQ(LabelAtPoint({15, 15}), &tokyo);
    EXPECT_EQ(tokyo.text, "Tokyo");
    // This probe only touches x = 40, the exclusive right edge of both boxes, so nothing overlaps.
    EXPECT_EQ(FirstOverlappingLabel({40, 10, 60, 20}), nullptr);
}

TEST_F(LabelRegistry, DragsStayInsideThePaneBox) {
    const std::string line = "1 2 X";
    LabelBox& b = RegisterLabel(Box({10, 10, 40, 20}, "X", &line));
    // The press is 10 and 5 pixels inside the box. Each move shifts the box by the pointer's
    // distance from this press, and MovedBox leaves currentBox as it was, so every step is
    // measured from the same start.
    b.BeginDrag(20, 15);
    struct { int x, y; gfx::Rect expect; } steps[] = {
        {30, 25, {20, 20, 50, 30}},   // moves
        {-11, 15, {10, 10, 40, 20}},  // past the left edge: stays
        {180, 15, {170, 10, 200, 20}},  // right edge on gPaneWidth is inside
        {181, 15, {10, 10, 40, 20}},
        {20, 96, {10, 91, 40, 101}},  // computed, then refused below
    };
    // Trace: (30,25) is +10,+10 and gives {20,20,50,30}. (-11,15) is -31 and would put the left
    // edge at -21, so the current box comes back. (181,15) would put the right edge at 201, past
    // gPaneWidth.
    for (const auto& s : steps) {
        const gfx::Rect m = b.MovedBox(s.x, s.y);
        // The step to y = 96 is +81, which gives a bottom of 101 past gPaneHeight 100. MovedBox
        // therefore returns the unchanged current box, and that step's expect value is not used.
        if (s.y == 96) {
            EXPECT_EQ(m, b.currentBox);
        } else {
            EXPECT_EQ(m, s.expect) << s.x << "," << s.y;
        }
    }
    // DragTo commits a +5,+5 move. The box and its anchor both shift from their 10,10 start, and
    // last keeps the pointer position for the next step.
    b.DragTo(25, 20);
    EXPECT_EQ(b.currentBox, (gfx::Rect{15, 15, 45, 25}));
    EXPECT_EQ(b.anchor, (gfx::Point{15, 15}));
    EXPECT_EQ(b.last, (gfx::Point{25, 20}));
}

TEST_F(LabelRegistry, TheRegistryOwnsItsBoxesAndForgetsTheDraggedOne) {
    // A weak_ptr watches when the font is freed without keeping it alive itself.
    std::weak_ptr<const gfx::Font> font;
    {
        // A font of its own: those made by face are kept for the run.
        auto f = gfx::Font::FromFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 12);
        ASSERT_TRUE(f);
        font = f;
        auto b = std::make_unique<LabelBox>(gfx::Point{}, gfx::Rect{0, 0, 5, 5}, "a", f, 15, HJust::Left,
                                            VJust::Bottom, nullptr, 0);
        // RegisterLabel takes the unique_ptr and returns a reference to the stored box.
        // gDraggedLabel then points into the registry.
        gDraggedLabel = &RegisterLabel(std::move(b));
    }
    // The local shared_ptr has gone out of scope, so only the registered box can be keeping the
    // font.
    EXPECT_FALSE(font.expired());  // the box holds its font
    // Clearing must also null gDraggedLabel, or it would be left pointing at a freed box.
    ClearLabelBoxes();
    EXPECT_TRUE(gLabelBoxes.empty());
    EXPECT_EQ(gDraggedLabel, nullptr);
    EXPECT_TRUE(font.expired());  // and frees it with itself
}

TEST_F(LabelRegistry, ADroppedLabelRewritesItsLineAndKeepsItsOptions) {
    TempDir dir;
    // Three lines: a header, the Alpha line with an option, and Beta. Only the second line should
    // change.
    TempDir::Write("V.CAF", "symbol: circle\n10 20 Alpha /d6\n11 21 Beta\n");
    Proj proj;  // one pixel per degree, north edge at the equator
    proj.xScale = proj.yScale = 1;
    proj.mercNorth = 0;
    // With both scales at 1 and both edges at 0, one pixel is one unit of longitude and of
    // Mercator distance.
    gWestEdge = 0;
    const std::string line = "10 20 Alpha";
    LabelBox& b = RegisterLabel(Box({0, 0, 10, 10}, "Alpha", &line));
    // These fields give the box the state it has after its source line was found: options to
    // re-append, the file to rewrite, the whole file as a list, and the node of its own line.
    b.options = " /d6";
    b.fileName = "V.CAF";
    int count = 0;
    b.lineList.reset(ReadWholeTextFileLines("V.CAF", &count));
    // The first node is the header, so next is the Alpha line.
    b.lineNode = b.lineList->next;
    b.found = true;
    b.anchor = {30, 10};  // the pixel whose centre is longitude 30.5
    // Pixel row 10 has its centre at 10.5 below the north edge at 0. That gives Mercator -10.5,
    // and the latitude is its inverse. Column 30 gives longitude 30.5.
    EXPECT_TRUE(b.SaveDraggedPosition(proj));
    std::string text;
    StringListNode* lines = ReadWholeTextFileLines("V.CAF", &count);
    for (StringListNode* n = lines; n; n = n->next) text += n->text + "\n";
    FreeStringList(lines);
    char head[64];
    {
        const CNumbersScope numbers;  // the file's numbers, not the locale's
        // The expected numbers are printed with the same widths the rewrite is checked against:
        // %6g for latitude and %7g for longitude.
        std::snprintf(head, sizeof head, "%6g %7g", InverseMercator(-10.5), 30.5);
    }
    // Only the Alpha line is rewritten. It gets the new coordinates, keeps its name and " /d6"
    // option, and leaves the header and Beta as they were.
    EXPECT_EQ(text, "symbol: circle\n" + std::string(head) + " Alpha /d6\n11 21 Beta\n");
    // Saving releases the file's line list it was given.
    EXPECT_EQ(b.lineList, nullptr);
}

TEST(LabelColours, FillColourNames) {
    struct { const char* name; int color; } cases[] = {
        {"BLACK", 0}, {"light blue", 9}, {"Yellow", 14}, {"white", 15}, {"WHITE", 15}, {"PURPLE", 15}, {"", 15}};
    for (const auto& c : cases) EXPECT_EQ(ColorIndexByName(c.name), c.color) << c.name;
}

}  // namespace
