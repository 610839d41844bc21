#pragma once
// The key texts' account of the depth colours, written from the settings the
// program draws with, so that the words and the dots cannot drift apart.
#include <string>
#include <string_view>

// Where a key text says how deep each colour is.
inline constexpr std::string_view kDepthColoursMark = "@DEPTH COLOURS@";

// A colour number of the colour table (0..19) as a reader names it; "" for
// another number.
std::string ColourName(int colourNumber);

// The dots' depth colours in words: colours[0..9] are the colour numbers of
// the ten depth classes, each maxDepth / 10 km deep (the last one also holds
// everything deeper). Neighbouring classes of one colour are told together.
std::string DepthColoursSentence(const int (&colours)[10], double maxDepth);

// The key text with every mark replaced by the sentence.
std::string FillDepthColours(std::string_view text, std::string_view sentence);
