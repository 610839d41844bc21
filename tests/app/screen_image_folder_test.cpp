/*
 * Checks which folder ScreenImageFolder names for the screen-image dialog. It names HOMEPATH's
 * Desktop only when HOMEPATH names an existing folder that has a Desktop; in every other case it
 * gives an empty string, meaning the folder the program runs in. ScopedVariable sets or unsets an
 * environment variable for one scope and restores the earlier state when it ends, so no case leaks
 * into the next or into other tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/map_commands.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for a scope, or unsets it, and puts it back.
class ScopedVariable {
public:
    // The old value is saved before the variable is changed, so the destructor can restore it, or
    // unset the variable if it had none.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // Copying is deleted, so exactly one object restores each variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// HOME is no stand-in for HOMEPATH: without HOMEPATH the dialog opens where the program runs.
TEST(ScreenImageFolder, OnlyASetHomePathWithADesktopMovesTheDialogFromTheFolderTheProgramRunsIn) {
    TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "user" / "Desktop");
    fs::create_directories(fs::path(dir.path()) / "bare");
    const std::string user = (fs::path(dir.path()) / "user").string();
    const std::string bare = (fs::path(dir.path()) / "bare").string();
    struct Case {
        const char* what;
        std::optional<std::string> homePath;
        std::string want;
    };
    const Case cases[] = {
        {"unset", std::nullopt, ""},
        {"empty", std::string(), ""},
        {"with a Desktop", user, user + "/Desktop"},
        {"without a Desktop", bare, ""},
        {"a folder that is gone", user + "/gone", ""},
    };
    // HOME names a folder that has a Desktop in every case, so each empty result shows HOME was
    // not used.
    const ScopedVariable home("HOME", user);  // a desktop there changes nothing
    for (const Case& c : cases) {
        // Declared inside the loop, so HOMEPATH is restored after each case.
        const ScopedVariable homePath("HOMEPATH", c.homePath);
        EXPECT_EQ(ScreenImageFolder(), c.want) << "HOMEPATH " << c.what;
    }
}
