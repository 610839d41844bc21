#pragma once
// Between the files of the headless backend.
#include <string>

namespace platform::ui {
class Window;
}

namespace platform::headless {
// A window of ours without a layer window (the manual) comes on top, owned by
// owner's top-level window, or goes.
void StandInShown(const std::string& what, const ui::Window* owner, bool shown);
// Empties the common dialogs' scripts and records (their fault reporter stays).
void ResetCommonDialogs();
}  // namespace platform::headless
