#pragma once
// "Event Sizes": the magnitude range that scales the dots, the depth range
// that colours them, and the dot sizes at both ends.
#include <array>
#include <optional>
#include <string>

#include "platform/ui/dialog.h"

inline constexpr int kEventSizesTemplate = 4;

// The depths (km) the depth spins step through.
inline constexpr std::array<int, 11> kDepthSteps = {-5, -2, 0, 5, 10, 25, 50, 100, 250, 500, 750};
// The first step not below the depth; the last step for a depth beyond it.
int DepthStepIndex(double depthKm);
// The largest dot size, in the dialog's unit (radius in pixels on a 480-line
// screen), whose dot drawn at the screen's scale still fits the map's height.
// Before a map has been drawn, three quarters of the screen stand for it: the
// menu, title and control panel take the rest.
constexpr int DotSizeLimit(int mapHeight, int screenHeight) {
    const int screen = screenHeight > 0 ? screenHeight : 480;
    const int map = mapHeight > 0 ? mapHeight : screen * 3 / 4;
    // Diameter 2r + 1 of the drawn radius r = trunc(size x screen / 480) within the map.
    const long long largest = static_cast<long long>(map - 1) * 240 / screen;
    return largest > 1 ? static_cast<int>(largest) : 1;
}
// The same for the map and screen of now.
int DotSizeLimit();
// The dialog's template, registered once.
void RegisterEventSizesTemplate();

class dsDialog : public platform::ui::Dialog {
public:
    dsDialog(platform::ui::Window* parent, int templateId);
    KESTRUNE_RESPONSE_TABLE(dsDialog);

protected:
    void SetupWindow() override;
    void CmOk() override;

private:
    void EvSpinMinMagnitude(platform::ui::Notification& n) { Spin(n, 103, 101, false); }
    void EvSpinMaxMagnitude(platform::ui::Notification& n) { Spin(n, 104, 102, false); }
    void EvSpinMinDepth(platform::ui::Notification& n) { Spin(n, 107, 105, true); }
    void EvSpinMaxDepth(platform::ui::Notification& n) { Spin(n, 108, 106, true); }
    void Spin(platform::ui::Notification& n, int spinId, int editId, bool depth);
    void CmHelp();
    // The field's whole number; nullopt, after saying why, when it is none or out of range.
    std::optional<int> ReadWhole(int editId);
    void RefuseField(const std::string& text);
    void Refuse(const char* caption);
};
