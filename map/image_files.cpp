/*
 * Writes the sphere display's output (numbered PNG frames of the sphere surface and a one-time
 * legend image) and reads PNG symbols, telling of trouble once. All state is file-wide and lasts
 * the run: the frame counter, the legend flag, the set of damaged file names, the frame writer and
 * the last write error. A failed write goes through Written, which stores the reason;
 * SphereOutputFailed reads it right after, composes the note's text once and shows a FailureNote
 * over the pane. A later successful frame re-shows that note over the current pane until a click
 * closes it. ResetImageFiles clears every piece of this state.
 */
#include "map/image_files.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <set>

#include "core/helpers.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "map/eruption_symbols.h"
#include "map/window_helpers.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/font.h"
#include "platform/sys/files.h"
#include "platform/ui/ui.h"

namespace gfx = platform::gfx;

// Wraps from INT32_MAX to 1, not to 0 or a negative number, so frame names never get a minus sign.
std::int32_t gSphereFrameCounter = 0;

namespace {

constexpr const char* kLegendFile = "sos\\Legend.png";
const gfx::Color kPureRed{255, 0, 0};

bool sLegendWritten = false;
// insert().second is true only the first time a name is added, which limits each damaged file to
// one message box.
std::set<std::string> sDamagedFiles;  // told once each
// A frame differs from the last by a few dots: the last one is kept compressed.
std::unique_ptr<gfx::RgbaPngFrames> sFrames;
// Callers read this just after a failed write, so Written must set it before they pass it on to
// SphereOutputFailed.
std::string sLastWriteError;  // why the last image was not written

// What a failed sphere output left to say: the note's text, until closed.
struct SphereFailure {
    // Set by the first failure; after it, later failures only re-show the note.
    bool said = false;
    // Set by a click on the note; ShowFailureNote then never brings it back, not even over a new
    // pane.
    bool closed = false;
    // Kept so the note can be rebuilt over a new owner with the same words.
    std::string text;
};
SphereFailure sSphereFailure;

bool Written(bool ok, const std::string& name, const gfx::ImageError& error) {
    if (!ok) {
        DebugLog("Image %s not written: %s", name.c_str(), error.message.c_str());
        // An empty library message becomes "not written", so the note never ends in a bare colon.
        sLastWriteError = error.message.empty() ? "not written" : error.message;
    }
    return ok;
}

// A note over the map that the replay runs under: not modal, closed by a click.
class FailureNote final : public platform::ui::Window {
public:
    FailureNote(platform::ui::Window* owner, std::string text) : Window(owner), text_(std::move(text)) {
        SetStyle(platform::ui::style::kChild | platform::ui::style::kVisible);
        // The text is measured on a 1 x 1 scratch surface; when that cannot be made, a 400 x 20
        // box is used.
        auto measure = gfx::Surface::Create(1, 1, gfx::Color{0, 0, 0});
        gfx::Rect box{0, 0, 400, 20};
        if (measure) {
            gfx::DrawContext dc(*measure);
            box = DrawJustifiedText(dc, 0, 0, nullptr, text_, -1, kNoColor, HJust::Left, VJust::Top);
        }
        // The margin sits outside the box and the padding inside it: a 200 x 30 text box gives the
        // rectangle 8,8 to 220,50.
        MoveWindow({kMargin, kMargin, kMargin + box.width() + 2 * kPad, kMargin + box.height() + 2 * kPad});
        // Only one note is tracked: the last one constructed.
        sNote = this;
    }
    ~FailureNote() override {
        // Cleared only when this is still the tracked note, so destroying an older note cannot
        // forget a newer one.
        if (sNote == this) sNote = nullptr;
    }
    static FailureNote* Shown() { return sNote; }

protected:
    void Paint(platform::ui::BackBuffer& buffer, const platform::ui::Rect&) override {
        gfx::DrawContext dc(buffer);
        dc.SetPen(gfx::Pen::Solid(ColorOf(kWhiteColor)));
        dc.SetBrush(gfx::Brush::Solid(ColorOf(kRedColor)));
        dc.Rectangle(clientRect());
        DrawJustifiedText(dc, kPad, kPad, nullptr, text_, kWhiteColor, kNoColor, HJust::Left, VJust::Top);
    }
    void EvLButtonDown(platform::ui::Point, std::uint32_t) override {
        // Marked closed before Destroy, so a later ShowFailureNote does not recreate it.
        sSphereFailure.closed = true;
        Destroy();
    }

private:
    static constexpr int kMargin = 8, kPad = 6;
    static inline FailureNote* sNote = nullptr;
    std::string text_;
};

// The note over the owner, while it is not closed: again over a new map pane
// when the one it was over went with the view.
void ShowFailureNote(platform::ui::Window* owner) {
    if (!owner || !sSphereFailure.said || sSphereFailure.closed) return;
    FailureNote* shown = FailureNote::Shown();
    // Already over this owner: nothing to do.
    if (shown && shown->parent() == owner) return;
    // Over another owner (a pane that went with its view), the note is destroyed and made anew
    // over this one.
    if (shown) shown->Destroy();
    auto* note = new FailureNote(owner, sSphereFailure.text);
    // Create is called only when the owner already exists as a window.
    if (owner->created()) note->Create();
}

}  // namespace

void SphereOutputFailed(platform::ui::Window* owner, const std::string& what, const std::string& why) {
    // Only the first failure in a run builds the text and logs it; every call still reaches
    // ShowFailureNote.
    if (!sSphereFailure.said) {
        sSphereFailure.said = true;
        // The writers' own words often name the file already.
        const std::string fault = why.find(what) != std::string::npos ? why : what + ": " + why;
        // "\n" as typed breaks the note's line.
        sSphereFailure.text = "The sphere output stopped: " + fault +
                              ".\\nThe replay goes on; the output is tried again each step. Click to close.";
        // The log and stderr line has no line-break escape and no click hint.
        const std::string line = "sphere output stopped: " + fault + "; the replay goes on";
        DebugLog("%s", line.c_str());
        std::fprintf(stderr, "Quorview: %s\n", line.c_str());
    }
    ShowFailureNote(owner);
}

platform::ui::Window* SphereOutputNote() { return FailureNote::Shown(); }

std::string SphereFrameName(std::int32_t number) {
    char name[32];
    // Four digits at least, more when needed: 7 gives "sos\se0007.png", 12345 gives
    // "sos\se12345.png".
    std::snprintf(name, sizeof name, "sos\\se%04d.png", number);
    return name;
}

void SphereFrameRow(const std::uint32_t* in, int width, gfx::RgbaPixel* out) {
    for (int x = 0; x < width; ++x) {
        const gfx::Color c = gfx::Color::FromValue(in[x]);
        const std::uint8_t r = c.red(), g = c.green(), b = c.blue();
        // Only exact black (0,0,0) becomes fully transparent; (0,0,1) stays opaque.
        if (r == 0 && g == 0 && b == 0) {
            out[x] = {};  // black shows the globe through
            continue;
        }
        // Only exact pure yellow gets alpha 0xB2: (255,255,0) does, (255,255,1) is opaque.
        out[x] = {r, g, b, static_cast<std::uint8_t>(r == 255 && g == 255 && b == 0 ? 0xB2 : 255)};
    }
}

gfx::RgbaImage SphereFrameImage(const gfx::Surface& image) {
    gfx::RgbaImage out;
    out.width = image.width();
    out.height = image.height();
    // The multiplication is done in size_t, so large images do not overflow int.
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) SphereFrameRow(image.row(y), out.width, &out.at(0, y));
    return out;
}

bool WriteRgbaPng(const gfx::Surface& image, const std::string& name) {
    const std::string path = platform::ResolvePath(name);
    gfx::ImageError error;
    // Made on the first frame with SphereFrameRow as its row converter, then reused for every
    // frame until ResetImageFiles drops it.
    if (!sFrames) sFrames = std::make_unique<gfx::RgbaPngFrames>(SphereFrameRow);
    return Written(sFrames->Save(image, path, &error), path, error);
}

bool WriteRgbPng(const gfx::Surface& image, const std::string& name) {
    const std::string path = platform::ResolvePath(name);
    gfx::ImageError error;
    return Written(gfx::SavePng(image, path, &error), path, error);
}

void childMap::SaveSphereFrame() {
    if (!sphereDisplaySurface_) return;
    gSphereFrameCounter = gSphereFrameCounter == INT32_MAX ? 1 : gSphereFrameCounter + 1;
    const std::string name = SphereFrameName(gSphereFrameCounter);
    // A successful write re-shows a note that is not yet closed over this pane; a failure reports
    // the platform's native form of the name.
    if (WriteRgbaPng(*sphereDisplaySurface_, name)) ShowFailureNote(this);
    else SphereOutputFailed(this, platform::NativePath(name), sLastWriteError);
}

std::unique_ptr<gfx::Surface> DrawSphereLegend() {
    auto legend = gfx::Surface::Create(512, 225, gfx::Color{64, 64, 64});
    if (!legend) return nullptr;
    gfx::DrawContext dc(*legend);
    const auto font = gfx::Font::Create("Arial", 24, 400);
    auto text = [&](int x, int y, const std::string& s) {
        DrawJustifiedText(dc, x, y, font, s, kWhiteColor, kNoColor, HJust::Center, VJust::Bottom);
    };
    for (int i = 1; i <= 5; ++i) {
        // Five 102-pixel columns across the 512-pixel width, text centred in each: i = 1 gives x =
        // 51, i = 5 gives x = 459.
        const int x = 102 * i - 51;
        text(x, 64, std::to_string(i));
        DrawEruptionSymbol(dc, x, 84, i, kPureRed, kPureRed);
    }
    text(256, 34, "Volcanic Eruption Magnitude");
    for (int m = 5; m <= 9; ++m) {
        // The same five columns: magnitude 5 in the first, 9 in the last; the size passed to
        // DrawDot grows from 4 to 20.
        const int x = 102 * (m - 4) - 51;
        text(x, 176, std::to_string(m));
        DrawDot(dc, nullptr, x, 196, 4 * (m - 4), ColorOf(kWhiteColor), ColorOf(kWhiteColor), 2);
    }
    text(256, 146, "Earthquake Magnitude");
    return legend;
}

// The legend never changes within a run: once written it is not written again each tick.
void WriteSphereLegend(platform::ui::Window* owner) {
    if (sLegendWritten) return;
    const std::unique_ptr<gfx::Surface> legend = DrawSphereLegend();
    // The flag is set only by a successful write, so a failed write or a surface that could not be
    // made is tried again on the next call.
    sLegendWritten = legend && WriteRgbPng(*legend, kLegendFile);
    // A surface that could not be created is not reported, only retried.
    if (legend && !sLegendWritten) SphereOutputFailed(owner, platform::NativePath(kLegendFile), sLastWriteError);
}

void PngErrorBox(const char* format, ...) {
    char text[80];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates longer text to fit the 80-byte buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform::ui::MessageBox(nullptr, text, "Write PNG error", platform::ui::Buttons::Ok,
                             platform::ui::Icon::Exclamation);
}

std::optional<gfx::RgbaImage> ReadPngBitmap(const std::string& name) {
    gfx::ImageError error;
    std::optional<gfx::RgbaImage> image = gfx::LoadPng(name, &error);
    if (image) return image;
    // Only these four faults count as damage; any other fault, such as a missing file, returns
    // nothing without a message.
    const bool header = error.fault == gfx::ImageFault::BadHeader || error.fault == gfx::ImageFault::TooLarge;
    const bool data = error.fault == gfx::ImageFault::BadData || error.fault == gfx::ImageFault::OutOfMemory;
    // The log line and the box both appear only for a name not yet in the set.
    if ((header || data) && sDamagedFiles.insert(name).second) {
        DebugLog("PNG %s refused: %s", name.c_str(), error.message.c_str());
        PngErrorBox("%s", header ? "png error" : "Error reading file");
    }
    return std::nullopt;
}

void ResetImageFiles() {
    gSphereFrameCounter = 0;
    sLegendWritten = false;
    sDamagedFiles.clear();
    sFrames.reset();
    if (FailureNote* note = FailureNote::Shown()) note->Destroy();
    sSphereFailure = {};
}
