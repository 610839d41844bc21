#pragma once
// The dialog templates as a whole and the arithmetic that sizes them from
// their font: what the backends measure with, and what a check of every
// template's labels measures against.
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

// Every registered template's id, in ascending order.
std::vector<int> DialogTemplateIds();

// The text whose width gives a font's average character width for dialog units.
inline constexpr char kBaseUnitAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Base units of a font: the alphabet's width and the font's line height.
Size DialogBaseUnitsOf(int alphabetWidth, int lineHeight);
// Dialog units to pixels, each edge on its own as the dialog places its items.
Rect MapDialogUnits(const Rect& du, Size baseUnits);

}  // namespace platform::ui
