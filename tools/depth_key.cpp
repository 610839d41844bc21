/*
 * Turns the ten depth-class colour numbers into one sentence naming each colour with its depth
 * range, and pastes that sentence over every mark in a key text. DepthColoursSentence groups
 * neighbouring classes into runs, names them through ColourName and prints their bounds through
 * Km.
 */
#include "tools/depth_key.h"

#include <cmath>
#include <cstdio>
#include <vector>

std::string ColourName(int colourNumber) {
    // Twenty names indexed by colour number; numbers 0 and 16 both read black.
    static const char* const kNames[] = {
        "black",       "dark blue", "green",  "teal",   "dark red",   "purple", "olive",
        "light grey",  "dark grey", "blue",   "light green", "cyan",  "red",    "pink",
        "yellow",      "white",     "black",  "sand",   "ochre",      "grey",
    };
    if (colourNumber < 0 || colourNumber >= static_cast<int>(std::size(kNames))) return {};
    return kNames[colourNumber];
}

namespace {

// Depths are whole kilometres in every bundled view; a fraction is kept when not.
std::string Km(double km) {
    char text[32];
    // Rounds to tenths before printing, so 70 prints as "70" and 12.25 as "12.3".
    std::snprintf(text, sizeof text, "%g", std::round(km * 10) / 10);
    return text;
}

}  // namespace

std::string DepthColoursSentence(const int (&colours)[10], double maxDepth) {
    const double step = maxDepth / 10;
    struct Run {
        int colour;
        int first, last;  // classes
    };
    std::vector<Run> runs;
    for (int k = 0; k < 10; ++k) {
        // Each class either widens the last run or starts a new one: {4,4,4,12,12,14,14,14,14,14}
        // with maxDepth 700 gives runs 0–2, 3–4 and 5–9, told as "dark red 0 to 210 km, red 210 to
        // 350 km and yellow deeper than 350 km".
        if (!runs.empty() && runs.back().colour == colours[k]) runs.back().last = k;
        else runs.push_back({colours[k], k, k});
    }
    std::string sentence;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        if (i > 0) sentence += i + 1 == runs.size() ? " and " : ", ";
        sentence += ColourName(r.colour) + " ";
        // A run that reaches the last class has no lower neighbour to bound it, so it is told as
        // open-ended, or as every depth when it is the only run.
        if (r.last == 9 && r.first > 0) sentence += "deeper than " + Km(step * r.first) + " km";
        else if (r.last == 9) sentence += "at every depth";
        else sentence += Km(step * r.first) + " to " + Km(step * (r.last + 1)) + " km";
    }
    return sentence;
}

std::string FillDepthColours(std::string_view text, std::string_view sentence) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t mark = text.find(kDepthColoursMark, at);
        // When no mark is left, the npos length copies the rest of the text, so a text with no
        // mark comes back unchanged.
        out.append(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
        if (mark == std::string_view::npos) return out;
        out.append(sentence);
        at = mark + kDepthColoursMark.size();
    }
}
