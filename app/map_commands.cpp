// The frame's commands that change what a view's map is drawn from: fonts,
// colours, the map and template boxes, titles, the scale bar, the overlays,
// the terrain models, the catalogue files, and an image of the window.
#include "app/map_commands.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/display_commands.h"
#include "app/display_dialogs.h"
#include "app/control_panel.h"
#include "app/dialog_conventions.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/layout.h"
#include "app/prompt_dialogs.h"
#include "app/region_dialogs.h"
#include "core/config.h"
#include "core/eruption.h"
#include "core/helpers.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/eruption_symbols.h"
#include "map/window_helpers.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/gfx/image.h"
#include "platform/sys/files.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

// The longest map title, in characters, that the Edit Map Title dialog accepts.
constexpr std::size_t kTitleRoom = 144;  // characters
// The limit, in characters, that EditConfigText gives the dialog for both the logo and the
// information text.
constexpr std::size_t kLogoRoom = 47;  // characters

// Ties a menu command id to the gFonts slot it edits and to the caption of its font dialog.
struct FontCommand {
    int id, slot;
    const char* title;
};
constexpr FontCommand kFontCommands[] = {
    {kCmFontTitle, kFontTitle, "Title Font"},       {kCmFontLogo, kFontLogo, "Logo Font"},
    {kCmFontText, kFontInfo, "Information Font"},   {kCmFontCity, kFontCity, "City Font"},
    {kCmFontState, kFontState, "State Font"},       {kCmFontCountry, kFontCountry, "Country Font"},
    {kCmFontOcean, kFontOcean, "Ocean Font"},
};

}  // namespace

// ---- the steps, apart from the frame

const ColorCommand* FindColorCommand(int id) {
    // The follower copies the edited colour into a second class: choosing Coast edits
    // gSegmentColors[1] and then copies it into gSegmentColors[5], and River copies class 7 into
    // class 6; a follower of 0 copies nothing.
    static constexpr ColorCommand kColors[] = {
        {kCmColorCoast, 1, "Coast", 5},      {kCmColorCountry, 2, "Country", 0},
        {kCmColorRiver, 7, "River", 6},      {kCmColorState, 4, "State", 0},
        {kCmColorHighway, 8, "Highway", 0},  {kCmColorRidge, 9, "Ridge", 0},
        {kCmColorConvergent, 10, "Convergent", 0}, {kCmColorTransform, 11, "Transform", 0},
        {kCmColorDiffuse, 12, "Diffuse", 0},
    };
    // Linear search that returns the first entry with the id, pointing into the static table, so
    // the pointer never dangles.
    for (const ColorCommand& c : kColors)
        if (c.id == id) return &c;
    return nullptr;
}

std::string CatalogueNameToKeep(const std::string& chosen, const std::string& currentDir, const std::string& programDir) {
    const fs::path path(chosen);
    std::error_code ec;
    // A bare file name has no parent, so it is compared as the folder ".", which is the current
    // folder; if canonicalising fails, ec is set and the whole path is kept.
    const fs::path folder = fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec);
    // An empty folder never matches, and neither does one whose canonical form cannot be worked
    // out.
    auto same = [&](const std::string& dir) {
        if (dir.empty()) return false;
        std::error_code e;
        return fs::weakly_canonical(dir, e) == folder && !e;
    };
    // Found where the catalogues are looked for: its name alone, as views hold it.
    if (!ec && (same(currentDir) || same(programDir) || same(fs::current_path(ec).string())))
        return path.filename().string();
    // Chosen elsewhere: "../cat/X.ERB" picked while running in /app becomes "/cat/X.ERB", so it no
    // longer depends on the current folder.
    return fs::absolute(path, ec).lexically_normal().string();
}

std::string ScreenImageFolder() {
    // Only a set HOMEPATH names the desktop; otherwise the dialog opens where the program runs.
    const char* home = std::getenv("HOMEPATH");
    if (!home || !*home) return {};
    const fs::path desktop = fs::path(platform::NativePath(home)) / "Desktop";
    std::error_code ec;
    // Empty also when HOMEPATH holds no Desktop folder or the check fails, which lets the dialog
    // fall back to its default.
    return fs::is_directory(desktop, ec) ? desktop.string() : std::string();
}

namespace {

// The toolkit draws check boxes, edits and labels itself, out of our reach:
// the image gets a plain drawing of each in its place instead.
bool DrawNativeControl(gfx::DrawContext& dc, const ui::Control& c, ui::Point at) {
    using K = ui::ControlKind;
    // Any other kind returns false, so the caller copies that control's back buffer instead.
    if (c.kind() != K::CheckBox && c.kind() != K::RadioButton && c.kind() != K::Edit && c.kind() != K::Static)
        return false;
    // Placed at the offset the image is drawing at, with only the control's size taken from its
    // own rectangle.
    const ui::Rect r = ui::Rect::FromSize(at.x, at.y, c.rect().width(), c.rect().height());
    const gfx::Color dark{96, 96, 96};
    gfx::StateSaver keep(dc);
    // Clipped to the control, so a long label cannot spill onto its neighbours in the image.
    dc.IntersectClip(r);
    // The toolkit's label font is smaller than the system font of the panes.
    static const auto font = gfx::Font::Create("MS Sans Serif", -12);
    // The font is made once for all calls; if it cannot be made, the system font is used.
    dc.SetFont(font ? font : gfx::Font::System());
    dc.SetBackMode(gfx::BackMode::Transparent);
    // Disabled controls get grey text, as the toolkit shows them.
    dc.SetTextColor(c.enabled() ? gfx::kBlack : dark);
    const int textHeight = dc.textMetrics().height;
    // Centres a line of text vertically: a control 20 high with text 14 high puts the text 3
    // pixels below its top.
    const int middle = r.top + (r.height() - textHeight) / 2;
    switch (c.kind()) {
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton: {
            // The box is 13 pixels square, or as tall as the control when that is less: a control
            // 10 high gets a 10 by 10 box.
            const int side = std::min(13, r.height());
            const ui::Rect box = ui::Rect::FromSize(r.left + 1, r.top + (r.height() - side) / 2, side, side);
            dc.FillRect(box, gfx::Brush::Solid(gfx::kWhite));
            dc.SetPen(gfx::Pen::Solid(dark));
            dc.SetBrush(gfx::Brush::Hollow());
            dc.Rectangle(box);
            if (static_cast<const ui::CheckBox&>(c).checked()) {
                dc.SetPen(gfx::Pen::Solid(gfx::kBlack, 2));
                // With side 13, the tick runs from (left+3, top+6) down to (left+5, top+9) and up
                // to (left+10, top+3), all inside the box.
                const ui::Point tick[] = {{box.left + 3, box.top + side / 2}, {box.left + side / 2 - 1, box.bottom - 4},
                                          {box.right - 3, box.top + 3}};
                dc.Polyline(tick);
            }
            // The label starts 4 pixels to the right of the box, centred against it.
            dc.TextOut({box.right + 4, middle}, c.text());
            break;
        }
        case ui::ControlKind::Edit:
            dc.FillRect(r, gfx::Brush::Solid(gfx::kWhite));
            dc.SetPen(gfx::Pen::Solid(dark));
            dc.SetBrush(gfx::Brush::Hollow());
            dc.Rectangle(r);
            // An edit shows its text inset 3 pixels inside a white box with a grey frame.
            dc.TextOut({r.left + 3, middle}, c.text());
            break;
        // A label is drawn from the top-left corner of its rectangle, not centred.
        default: dc.TextOut({r.left, r.top}, c.text()); break;
    }
    return true;
}

}  // namespace

std::unique_ptr<gfx::Surface> WindowImage(const ui::Window& window) {
    const ui::Rect client = window.clientRect();
    // Sized to the client area and black at first, so any part no window paints stays black; null
    // when the surface cannot be made.
    auto image = gfx::Surface::Create(client.width(), client.height(), gfx::kBlack);
    if (!image) return nullptr;
    gfx::DrawContext dc(*image);
    // Each window's own pixels, then its visible children over them.
    auto paint = [&dc](auto& self, const ui::Window& w, ui::Point at) -> void {
        // A control drawn here replaces both its back buffer and its children; any other window
        // falls through to the copy below.
        if (const auto* control = dynamic_cast<const ui::Control*>(&w); control && DrawNativeControl(dc, *control, at))
            return;
        const ui::BackBuffer& b = w.backBuffer();
        // Copies the whole back buffer at the window's offset; the clip of the image cuts off
        // anything beyond its edge.
        dc.Blit(ui::Rect::FromSize(at.x, at.y, b.width(), b.height()), b, {0, 0}, gfx::RasterOp::Copy);
        for (const ui::Window* c : w.children()) {
            // Hidden and popup children are left out, the same ones the layout's Paint leaves out
            // when it works out what the panes cover.
            if (!c->visible() || (c->style() & (ui::style::kPopup)) != 0) continue;
            // Offsets add up down the tree: a child at (10, 20) inside a child at (5, 5) is drawn
            // at (15, 25); self is passed in so the lambda can call itself.
            self(self, *c, {at.x + c->rect().left, at.y + c->rect().top});
        }
    };
    paint(paint, window, {0, 0});
    return image;
}

bool SaveWindowImage(const ui::Window& window, const std::string& fileName) {
    const auto image = WindowImage(window);
    // False both when the image cannot be made and when SaveJpeg fails.
    return image && gfx::SaveJpeg(*image, fileName);
}

// ---- the frame's commands

void myFrame::CmFont(int id) {
    const FontCommand* command = nullptr;
    // The loop keeps the last entry that matches the id; an id with no entry does nothing.
    for (const FontCommand& c : kFontCommands)
        if (c.id == id) command = &c;
    if (!command) return;
    PauseForDialog hold;
    ui::FontDescription font;
    // The dialog starts from the slot's current face, height and weight when the slot is set;
    // italic is always off.
    if (const auto& slot = gFonts[command->slot]) font = {slot->face, slot->height, slot->weight, false};
    if (!ui::ExecuteFontDialog(this, command->title, font)) return;
    // Only face, height and weight are stored, so an italic chosen in the dialog is not kept.
    gFonts[command->slot] = ConfigFont{font.face, font.height, font.weight};
    // The open view is drawn again in the new font before the configuration is saved.
    if (viewOpen_) CmRepeat();
    SaveConfigurationSetting();
}

void myFrame::CmColor(int id) {
    const ColorCommand* command = FindColorCommand(id);
    if (!command) return;
    // The dialog edits the class's colour number in place through the pointer.
    colorDialog(this, kColorDialogTemplate, &gSegmentColors[command->segmentClass], command->name).Execute();
    // Runs after the dialog has closed, so the follower always ends equal to the edited class.
    if (command->follower) gSegmentColors[command->follower] = gSegmentColors[command->segmentClass];
}

void myFrame::CmLatitudeLongitude() {
    {
        // The braces end the hold as soon as the dialog closes, before the view setting is
        // written.
        PauseForDialog hold;
        latlonDialog(this, kLatLonDialogTemplate).Execute();
    }
    WriteViewSetting();
}

void myFrame::CmTemplate() {
    {
        PauseForDialog hold;
        TlatlonDialog(this, kTemplateBoxDialogTemplate).Execute();
    }
    WriteViewSetting();
}

void myFrame::CmScale() {
    {
        PauseForDialog hold;
        scaleDialog(this, kScaleDialogTemplate).Execute();
    }
    // Redrawn only when a view is open, so the new scale shows at once.
    if (viewOpen_) CmRepeat();
}

void myFrame::CmTitle() {
    // A copy is edited, so a cancelled dialog leaves gViewTitle as it was.
    std::string title = gViewTitle;
    bool ok = false;
    {
        PauseForDialog hold;
        ok = inputDialog(this, kInputDialogTemplate, title, "Edit Map Title", "Enter new map title", kTitleRoom)
                 .Storing(TextReach::Line)
                 .Execute() == ui::IdOk;
    }
    if (!ok) return;
    gViewTitle = title;
    // Only marked: the file takes it, with every other unsaved change, when the user saves.
    MarkViewChanged();
    // When there is a title pane, only that pane repaints; otherwise the whole open view is drawn
    // again.
    if (layout_ && layout_->title()) {
        layout_->title()->Invalidate();
    } else if (viewOpen_) {
        CmRepeat();
    }
}

// The text is edited in place, and the configuration is saved however the dialog closes.
void myFrame::EditConfigText(std::string& text, const char* caption, const char* prompt) {
    {
        PauseForDialog hold;
        inputDialog(this, kInputDialogTemplate, text, caption, prompt, kLogoRoom).Storing(TextReach::Line).Execute();
    }
    SaveConfigurationSetting();
    if (viewOpen_) CmRepeat();
}

void myFrame::CmLogo() { EditConfigText(gLogoText, "Edit Logo", "Enter new Logo"); }
void myFrame::CmText() { EditConfigText(gInfoText, "Edit Information text", "Enter new text"); }

void myFrame::CmHighways() {
    gShowHighways = !gShowHighways;
    CheckItem(kCmHighways, gShowHighways);
    MarkViewChanged();
    if (viewOpen_) CmRepeat();
}

void myFrame::CmPopulation() {
    // Toggles between 0 and 1, so any other nonzero value becomes 0.
    gControls[kControlPopulation] = gControls[kControlPopulation] ? 0 : 1;
    CheckItem(kCmPopulation, gControls[kControlPopulation] != 0);
    // The overlay is drawn only on a rendering that starts afresh; without
    // this the first one would find no cached overlay and draw none.
    if (gControls[kControlPopulation]) gRedrawMap = true;
    MarkViewChanged();
    if (viewOpen_) CmRepeat();
}

void myFrame::CmShowInfoSpots() {
    gControls[kControlShowInfoSpots] = gControls[kControlShowInfoSpots] ? 0 : 1;
    CheckItem(kCmShowInfoSpots, gControls[kControlShowInfoSpots] != 0);
    if (viewOpen_) CmRepeat();
}

void myFrame::CmElevationModels() {
    PauseForDialog hold;
    demDialog(this, kDemDialogTemplate).Execute();
}

void myFrame::ChooseCatalogue(bool quakes) {
    PauseForDialog hold;
    CloseInfoWindows();
    // A reference, so the assignment below changes the global catalogue name itself.
    std::string& name = quakes ? gEventFileName : gEruptionFileName;
    ui::FileDialogData data;
    data.fileName = name;
    data.filter = quakes ? "All Files (*.*)|*.HY4|" : "All Files (*.*)|*.ERB|";
    data.initialDir = gProgramDir;
    data.flags = ui::file_dialog::kMustExist;
    // The open catalogue is closed before the dialog appears, whether or not a file is then
    // chosen.
    if (quakes) CloseQuakeCatalogue();
    else CloseEruptionCatalogue();
    if (!ui::ExecuteFileDialog(this, ui::FileDialogKind::Open, data)) return;
    const std::string kept = CatalogueNameToKeep(data.fileName, gCurrentDirectory, gProgramDir);
    // A name with a problem is reported and dropped, and the old name is kept.
    if (const std::string problem = ChosenFileNameProblem(kept); !problem.empty()) {
        ui::MessageBox(this, problem, quakes ? "Earthquake file" : "Eruption File", ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return;
    }
    // Choosing the same catalogue again, in any letter case, changes nothing and leaves the view
    // unmarked.
    if (EqualsIgnoringCase(kept, name)) return;
    name = kept;
    if (quakes) {
        CloseQuakeCatalogue();
    } else if (!gDisplayedEruptions.empty()) {
        // The map pane is null when a test pane stands in for it.
        ClearDisplayedEruptions(layout_ ? layout_->mapPane() : nullptr);
    }
    MarkViewChanged();
}

void myFrame::CmEarthquakeFile() { ChooseCatalogue(true); }
void myFrame::CmEruptionFile() { ChooseCatalogue(false); }

void myFrame::CmSaveScreenImage() {
    PauseForDialog hold;
    ui::FileDialogData data;
    data.filter = "Image Files (*.JPG)|*.jpg|";
    data.flags = ui::file_dialog::kOverwritePrompt;
    data.initialDir = ScreenImageFolder();
    if (!ui::ExecuteFileDialog(this, ui::FileDialogKind::Save, data)) return;
    std::string name = data.fileName;
    // "shot" becomes "shot.jpg"; a name that already has any extension is kept as typed.
    if (fs::path(name).extension().empty()) name += ".jpg";
    // The window repaints where the dialog was before it is copied.
    DelayPumping(0);
    if (!SaveWindowImage(*this, name))
        ui::MessageBox(this, "The screen image could not be written to " + name + ".", "Save screen image",
                       ui::Buttons::Ok, ui::Icon::Exclamation);
}

void myFrame::CmSetDates() {
    bool ok = false;
    {
        PauseForDialog hold;
        ok = dateDialog(this, kDateDialogTemplate).Execute() == ui::IdOk;
    }
    if (ok && viewOpen_) {
        // Eruptions already displayed are cleared so that the new period draws its own.
        if (gShowEruptions) ClearDisplayedEruptions(layout_ ? layout_->mapPane() : nullptr);
        viewChanged_ = true;
        // The control panel repaints to show the new dates.
        if (layout_ && layout_->control()) layout_->control()->Invalidate();
    }
    // The catalogues were closed: the clock opens them again at the new time.
    StartAnimationTimer();
}
