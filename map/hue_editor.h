#pragma once
// The hue editor: every ramp of a hue file as a row of colour cells; a click
// on a start or end value opens an up-down on it, Okay writes the file. What
// it does not show (comments, text it cannot read, groups past 32) goes back
// to the file byte for byte.
#include <string>
#include <vector>

#include "map/hue.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

inline constexpr int kHueSpinId = 73194;

class EditHue : public platform::ui::Window {
public:
    EditHue(platform::ui::Window* parent, const std::string& hueFile);
    KESTRUNE_RESPONSE_TABLE(EditHue);

    // The file read, as the view names it.
    const std::string& hueFile() const { return hueFile_; }

    const std::vector<HueLine>& lines() const { return lines_; }
    int selectedLine() const { return selectedLine_; }
    int selectedField() const { return selectedField_; }
    platform::ui::UpDown* spin() const { return spin_; }
    platform::ui::Edit* cellEdit() const { return cellEdit_; }
    platform::ui::Edit* fileNameEdit() const { return fileName_; }
    // The note naming the line where reading stopped; null when all was read.
    platform::ui::Static* note() const { return note_; }
    platform::ui::Button* okayButton() const { return okay_; }
    // The rows shown (the first 32 lines); the rest are kept and written back.
    int shownLines() const;
    // The cell rectangle of a shown line's field, in client pixels; empty when none.
    platform::ui::Rect CellRect(int line, int cell) const;

    void CmOkay();
    void CmCancel();
    void EvDeltaPos(platform::ui::Notification& n);
    void EvCellChange(platform::ui::Notification& n);

protected:
    void SetupWindow() override;
    void Paint(platform::ui::BackBuffer& buffer, const platform::ui::Rect& damaged) override;
    void EvLButtonDown(platform::ui::Point p, std::uint32_t modifiers) override;
    void EvRButtonDown(platform::ui::Point p, std::uint32_t modifiers) override;

private:
    struct Grid {
        int left = 0, top = 0, rowHeight = 0, cellWidth = 0;
    };
    Grid GridOf() const;
    void CloseCellEditor();
    void SetSelectedValue(int value);
    // False (and said) when the open cell holds no whole number of 0..255.
    bool TakeTypedValue();
    // False (and said) when the file is no longer the text read: written, it
    // would undo what another editor or program did to it.
    bool FileAsRead();

    platform::ui::Button* okay_ = nullptr;
    platform::ui::Button* cancel_ = nullptr;
    platform::ui::Edit* fileName_ = nullptr;
    platform::ui::UpDown* spin_ = nullptr;
    platform::ui::Edit* cellEdit_ = nullptr;
    platform::ui::Static* note_ = nullptr;
    std::string hueFile_;
    std::string text_;               // the file as read
    std::vector<HueGroup> groups_;   // where each line lies in it
    bool unreadable_ = false;        // the file exists but could not be read
    bool existed_ = false;           // the file was there when read
    std::vector<HueLine> lines_;  // in file order, every one
    int selectedLine_ = -1;
    int selectedField_ = 0;
};

// What a view without a hue file says when its hue is to be edited.
inline constexpr const char* kNoHueFileText =
    "This view has no hue file. Name one as its Hue file under Map > Colors > Shaded Terrain > Digital Elevation "
    "Models, then edit it here.";
// The hue editor of the owner's on this file, brought forward, or a new one; none
// (and said so) when the view names no hue file.
EditHue* OpenHueEditor(platform::ui::Window* owner, const std::string& hueFile);
