#pragma once
// Each label of a dialog template measured against its box, in the template's
// font at a screen's resolution (96 dots an inch, or more on a desktop scaled
// up), with the dialog units that font gives: what a label cut on screen looks
// like to a test.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_templates.h"

namespace testsupport {

// Pango and FreeType round a line's advances apart by up to a pixel or two:
// a label must leave that much of its box free.
inline constexpr int kLabelSlack = 2;

// A static text's lines: its own line breaks, then words wrapped at the box's
// width, as the toolkit wraps a label.
inline std::vector<std::string> WrappedLines(const std::vector<std::string>& paragraphs,
                                             const platform::gfx::Font& font, int width) {
    std::vector<std::string> lines;
    for (const std::string& p : paragraphs) {
        std::string line;
        std::size_t at = 0;
        while (at <= p.size()) {
            const std::size_t space = std::min(p.find(' ', at), p.size());
            const std::string word = p.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && font.Width(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> LabelLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;  // the mnemonic's mark
        if (text[i] == '\r') continue;
        if (text[i] == '\n') lines.emplace_back();
        else lines.back() += text[i];
    }
    return lines;
}

// "id "text": width/box" for every label that does not fit; empty when all do.
inline std::vector<std::string> CutLabels(const platform::ui::DialogTemplate& t, int dpi) {
    namespace ui = platform::ui;
    std::vector<std::string> cut;
    const int points = t.fontSize > 0 ? t.fontSize : 8;
    const auto font = platform::gfx::Font::Create(t.fontFace, -((points * dpi + 36) / 72));
    if (!font) return {"no font for " + t.fontFace};
    const int line = font->metrics().height;
    const ui::Size units = ui::DialogBaseUnitsOf(font->Width(ui::kBaseUnitAlphabet), line);
    for (const ui::DialogItem& item : t.items) {
        int indicator = 0;  // a check box's box or a radio button's circle, and the gap after it
        switch (item.kind) {
            case ui::ControlKind::Static:
            case ui::ControlKind::GroupBox: break;
            case ui::ControlKind::CheckBox:
            case ui::ControlKind::RadioButton: indicator = line + 4; break;
            default: continue;
        }
        if (item.text.empty()) continue;
        const ui::Rect box = ui::MapDialogUnits(item.rect, units);
        const int room = box.width() - indicator - kLabelSlack;
        std::vector<std::string> lines = LabelLines(item.text);
        if (item.kind == ui::ControlKind::Static) lines = WrappedLines(lines, *font, room);
        int widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, font->Width(l));
        const bool tallEnough = item.kind == ui::ControlKind::GroupBox ||
                                static_cast<int>(lines.size()) * line <= box.height() + line / 4;
        if (widest > room || !tallEnough)
            cut.push_back(std::to_string(t.id) + " \"" + item.text + "\": " + std::to_string(widest) + " in " +
                          std::to_string(room) + " x " + std::to_string(lines.size()) + " lines in " +
                          std::to_string(box.height()));
    }
    return cut;
}

}  // namespace testsupport
