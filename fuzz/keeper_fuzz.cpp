// quorkeeper's load and save of QUORVEL.INI through its frame and menu. The
// input is the file. Contracts: a file the keeper cannot read is never
// written over (a message says so); one it can read is saved as it reads it,
// and loading that save and saving again gives the same bytes; no temporary
// file is left.
#include <cstdint>
#include <memory>
#include <string>

#include "core/config.h"
#include "fuzz/fuzz_support.h"
#include "keeper/keeper.h"
#include "platform/ui/headless/headless.h"

namespace hl = platform::headless;

namespace {

constexpr const char* kIni = "QUORVEL.INI";

// Loads the folder's file as the keeper starts, then chooses File > Save.
void LoadAndSave() {
    ResetConfigValues();
    ReadKeeperConfiguration();
    TMyApp app;
    FUZZ_CHECK(app.Run() == 0, "the keeper's loop");
    auto* frame = dynamic_cast<smFrame*>(app.mainWindow());
    FUZZ_CHECK(frame != nullptr, "the keeper's frame");
    FUZZ_CHECK(hl::ChooseMenuCommand(*frame, kKeeperCmFileSave), "File > Save is on the menu");
}

void NothingLeft() {
    for (const std::string& n : fuzz::FolderNames())
        FUZZ_CHECK(n == kIni || n == "alert_criteria.txt" || n == "Debug.txt" || n == std::string(kIni) + ".bak",
                   "left behind: " + n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::EnterCleanFolder();
    hl::Reset();
    fuzz::WriteFile(kIni, input);

    LoadAndSave();
    const std::string saved = fuzz::ReadFile(kIni);
    const bool refused = !hl::MessageBoxCalls().empty();
    if (refused) {
        FUZZ_CHECK(saved == input, "a file the keeper could not read is left as it was");
        FUZZ_CHECK(hl::MessageBoxCalls().front().text.find("could not be read") != std::string::npos,
                   "the refusal says why: " + hl::MessageBoxCalls().front().text);
    } else {
        hl::Reset();
        LoadAndSave();
        FUZZ_CHECK(hl::MessageBoxCalls().empty(), "the keeper's own save reads back: " +
                                                      (hl::MessageBoxCalls().empty() ? std::string()
                                                                                     : hl::MessageBoxCalls().front().text));
        FUZZ_CHECK(fuzz::ReadFile(kIni) == saved, "loaded and saved unchanged:\n" + saved + "\n----\n" +
                                                      fuzz::ReadFile(kIni));
    }
    NothingLeft();
    hl::Reset();
    ResetConfigValues();
    return 0;
}
