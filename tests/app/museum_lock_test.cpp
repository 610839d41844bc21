// A museum kiosk without a menu bar is an exhibit its visitors cannot edit:
// each key of the accelerator table, the map's right button and each drag
// that would write a file leave every file of the run folder as it was and
// open no window; with the menu bar on, staff get each of them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <filesystem>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/floating_legend.h"
#include "app/layout.h"
#include "app/menus.h"
#include "map/label_box.h"
#include "platform/sys/files.h"
#include "platform/ui/menu.h"
#include "tests/app/app_fixture.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace hl = platform::headless;
using apptest::AppTest;

namespace {

fs::path DataDir() { return fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data"); }

enum class Kind { Key, Char, RightClick, LabelDrag, ScaleDrag, LegendDrag };

struct Input {
    std::string name;
    Kind kind;
    int key = 0;  // virtual key or character
    std::uint32_t modifiers = 0;
    int id = 0;                // the accelerator's command
    std::string file;          // label drags: the file of the label
    bool staffRewrites = false;  // with the menu bar the drop rewrites that file
};

// Every row of the registered table, so a key added there is covered here too.
std::vector<Input> AcceleratorInputs() {
    RegisterQuorviewResources();
    std::vector<Input> rows;
    const auto table = ui::LoadAccelerators(kAcceleratorTable);
    if (!table) return rows;
    for (const auto& e : table->entries()) {
        const bool character = e.trigger == ui::AcceleratorTable::Trigger::Character;
        Input in;
        in.name = (character ? "Char" : "Key") + std::to_string(e.key) + "_" + std::to_string(e.id);
        in.kind = character ? Kind::Char : Kind::Key;
        in.key = e.key;
        in.modifiers = e.modifiers;
        in.id = e.id;
        rows.push_back(in);
    }
    return rows;
}

std::vector<Input> AllInputs() {
    std::vector<Input> rows = AcceleratorInputs();
    rows.push_back({"RightClick", Kind::RightClick, 0, 0, 0, "", false});
    rows.push_back({"CountryLabel", Kind::LabelDrag, 0, 0, 0, "WORLD.country.txt", true});
    rows.push_back({"LocationLabel", Kind::LabelDrag, 0, 0, 0, "WORLD.location.txt", true});
    // City and plant labels are taken by the press but stay at their places.
    rows.push_back({"CityLabel", Kind::LabelDrag, 0, 0, 0, "WORLD.CAF", false});
    rows.push_back({"PlantLabel", Kind::LabelDrag, 0, 0, 0, "WORLD.npp.txt", false});
    rows.push_back({"ScaleBox", Kind::ScaleDrag, 0, 0, 0, "", false});
    rows.push_back({"FloatingLegend", Kind::LegendDrag, 0, 0, 0, "WORLD", true});
    return rows;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = TempDir::Read(e.path().string());
    return files;
}

std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) names.push_back(name);
    return names;
}

// The kinds of the shown windows under w, sorted.
void ShownWindows(const ui::Window& w, std::vector<std::string>* kinds) {
    if (w.destroying() || !w.visible()) return;
    kinds->push_back(typeid(w).name());
    for (const ui::Window* c : w.children()) ShownWindows(*c, kinds);
}

// What the frame asked of the user: boxes, dialogs, pop-ups and the manual.
struct Asked {
    std::size_t boxes, dialogs, files, fonts, popups;
    bool manual;
    bool operator==(const Asked&) const = default;
};
Asked AskedSoFar() {
    return {hl::MessageBoxCalls().size(), hl::DialogCalls().size(), hl::FileDialogCalls().size(),
            hl::FontDialogCalls().size(),  hl::PopupCalls().size(),  hl::HelpViewerOpen()};
}

struct Case {
    Input input;
    bool menuBar;
};

void PrintTo(const Case& c, std::ostream* os) { *os << (c.menuBar ? "with the menu bar: " : "locked: ") << c.input.name; }

class VisitorLock : public AppTest, public testing::WithParamInterface<Case> {
protected:
    VisitorLock() {
        for (const auto& e : fs::directory_iterator(DataDir()))
            if (e.is_regular_file()) fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
        // A location label beside the bundled ones, far out at sea.
        TempDir::Write("WORLD.location.txt",
                       "color: white\nvertical justify: center\nhorizontal justify: center\n"
                       "-40.000 -120.000 KIOSK BUOY\n");
        TempDir::Write("WORLD", TempDir::Read("WORLD") + "TEXT FILE: WORLD.location.txt\n");
        // The bundled plant file is empty: one plant, so that it has a label.
        TempDir::Write("WORLD.npp.txt", " 10.000 -150.000 KIOSK PLANT /d20 /o1\n");
        // The kiosk's settings as the technician's guide gives them.
        std::string ini = TempDir::Read("QUORVEL.INI");
        auto set = [&](const std::string& key, const std::string& value) {
            const std::size_t at = ini.find("\n" + key + ":");
            ASSERT_NE(at, std::string::npos) << key;
            ini.replace(at + 1, ini.find('\n', at + 1) - at - 1, key + ": " + value);
        };
        set("MUSEUM MODE", "YES");
        set("MENU BAR", GetParam().menuBar ? "YES" : "NO");
        set("CAN EXIT", "NO");
        set("TIMEOUT", "8");
        set("QMX LEGEND", "YES");  // the floating legend, which can be dragged
        TempDir::Write("QUORVEL.INI", ini);
        EXPECT_EQ(ReadConfigFile(), 0);
        gControls[kControlWelcomeScreen] = 0;
        gControls[kControlStartScreen] = 0;
        gCurrentDirectory = platform::CurrentDir();
        gProgramDir = gCurrentDirectory;
        frame_ = Start();
        if (!frame_) return;
        frame_->OpenView("WORLD");
        hl::PaintAll();
        if (frame_->layout()) pane_ = frame_->layout()->mapPane();
    }

    // The centre of the biggest label drawn from the file, in pane pixels.
    std::optional<ui::Point> LabelOf(const std::string& file) const {
        const std::vector<std::string> lines = testsupport::TextLines(TempDir::Read(file));
        const LabelBox* best = nullptr;
        for (const auto& b : gLabelBoxes) {
            if (!b->hasLine || b->text.empty()) continue;
            const bool ours = std::any_of(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(b->line, 0) == 0; });
            if (ours && (!best || b->box.width() * b->box.height() > best->box.width() * best->box.height()))
                best = b.get();
        }
        if (!best) return std::nullopt;
        return ui::Point{(best->box.left + best->box.right) / 2 + gMapRect.left,
                         (best->box.top + best->box.bottom) / 2 + gMapRect.top};
    }

    void Drag(ui::Window& w, ui::Point from, ui::Point to, const std::function<void()>& pressed) {
        hl::Mouse(w, ui::MouseAction::LeftDown, from);
        pressed();
        hl::Mouse(w, ui::MouseAction::Move, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        hl::Mouse(w, ui::MouseAction::Move, to);
        hl::Mouse(w, ui::MouseAction::LeftUp, to);
    }

    std::size_t CommandsSent(int id) const {
        const auto& c = hl::Commands();
        return static_cast<std::size_t>(
            std::count_if(c.begin(), c.end(), [&](const hl::CommandCall& k) { return k.id == id; }));
    }

    myFrame* frame_ = nullptr;
    childMap* pane_ = nullptr;
};

TEST_P(VisitorLock, TheInputEditsOnlyWithTheMenuBar) {
    const Input& in = GetParam().input;
    const bool staff = GetParam().menuBar;
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(pane_, nullptr);
    ASSERT_TRUE(frame_->viewOpen());
    const fs::path folder = dir_.path();
    const auto before = Snapshot(folder);
    std::vector<std::string> windowsBefore;
    ShownWindows(*frame_, &windowsBefore);
    const Asked askedBefore = AskedSoFar();

    switch (in.kind) {
        case Kind::Key:
        case Kind::Char: {
            const bool enabled = frame_->QueryRoute(in.id).enabled();
            const std::size_t sent = CommandsSent(in.id);
            if (in.kind == Kind::Char) hl::Char(*frame_, in.key);
            else hl::KeyDown(*frame_, in.key, in.modifiers);
            ui::Message m;
            m.kind = in.kind == Kind::Char ? ui::MessageKind::Char : ui::MessageKind::KeyDown;
            m.code = static_cast<std::uint32_t>(in.key);
            m.param = in.modifiers;
            EXPECT_EQ(frame_->accelerators().Match(m).has_value(), staff);
            // A key whose command its enablers grey is taken but sends nothing, with or without the lock.
            EXPECT_EQ(CommandsSent(in.id) > sent, staff && enabled);
            break;
        }
        case Kind::RightClick:
            hl::Mouse(*pane_, ui::MouseAction::RightDown, {gMapRect.left + 300, gMapRect.top + 200});
            EXPECT_EQ(hl::PopupCalls().size() > askedBefore.popups, staff);
            break;
        case Kind::LabelDrag: {
            const auto at = LabelOf(in.file);
            ASSERT_TRUE(at) << "no label of " << in.file;
            Drag(*pane_, *at, {at->x + 6, at->y + 4}, [&] { EXPECT_EQ(gDraggedLabel != nullptr, staff); });
            break;
        }
        case Kind::ScaleDrag: {
            ASSERT_TRUE(pane_->scaleBox());
            const ui::Rect& r = pane_->scaleBoxRect();
            const ui::Point at{(r.left + r.right) / 2 + gMapRect.left, (r.top + r.bottom) / 2 + gMapRect.top};
            Drag(*pane_, at, {at.x - 40, at.y - 30},
                 [&] { EXPECT_EQ(pane_->mouseMode() == kMouseScaleDrag, staff); });
            break;
        }
        case Kind::LegendDrag: {
            childQMXControl* legend = FloatingLegendOf(*pane_);
            ASSERT_NE(legend, nullptr);
            const ui::Point at{legend->rect().width() / 2, legend->rect().height() / 2};
            const ui::Point was = legend->rect().topLeft();
            Drag(*legend, at, {at.x + 30, at.y + 20}, [] {});
            EXPECT_EQ(legend->rect().topLeft() != was, staff);
            break;
        }
    }
    if (staff && in.staffRewrites) {
        const auto changed = Changed(before, Snapshot(folder));
        EXPECT_NE(std::find(changed.begin(), changed.end(), in.file), changed.end()) << in.file << " kept";
    }
    if (staff) return;

    // Long enough for the user and opening time-outs to close what they close.
    hl::Advance((static_cast<std::int64_t>(gTimeout) + gInitTimeout + 2) * 1000);
    EXPECT_EQ(Changed(before, Snapshot(folder)), std::vector<std::string>{});
    EXPECT_TRUE(AskedSoFar() == askedBefore) << "a box, dialog, pop-up or the manual was opened";
    std::vector<std::string> windowsAfter;
    ShownWindows(*frame_, &windowsAfter);
    std::sort(windowsBefore.begin(), windowsBefore.end());
    std::sort(windowsAfter.begin(), windowsAfter.end());
    EXPECT_EQ(windowsAfter, windowsBefore);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (bool menuBar : {false, true})
        for (const Input& in : AllInputs()) cases.push_back({in, menuBar});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MuseumKiosk, VisitorLock, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return (info.param.menuBar ? "Staff_" : "Visitor_") + info.param.input.name;
                         });

}  // namespace
