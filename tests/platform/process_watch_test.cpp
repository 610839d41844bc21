// A watched program: its exit status reaches the caller through a descriptor
// once it has ended, and it is reaped.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/process.h"

namespace {

// Waits for the status as the message loop would: readable, then read.
int StatusOf(const std::vector<std::string>& args) {
    std::string why;
    const int fd = platform::StartWatchedProcess(args, &why);
    if (fd < 0) return -2;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 10000);
    const int status = ready == 1 ? platform::ReadExitStatus(fd) : -3;
    ::close(fd);
    return status;
}

TEST(WatchedProcess, TheStatusIsTheExitCodeOr128PlusTheSignal) {
    platform::SetProcessStarter({});  // real starts
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"true"}, 0},
        {{"sh", "-c", "exit 3"}, 3},
        {{"sh", "-c", "exit 4"}, 4},
        {{"sh", "-c", "kill -9 $$"}, 128 + 9},
        {{"sh", "-c", "read x; exit $?"}, 1},  // reads no input of ours: end of file at once
        {{"kestrune-no-such-program"}, -2},
        {{}, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusOf(c.args), c.status) << (c.args.empty() ? "(none)" : c.args.back());
}

TEST(WatchedProcess, AnEndedProgramLeavesNoZombie) {
    platform::SetProcessStarter({});
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }  // what earlier tests left ended
    std::string why;
    const int fd = platform::StartWatchedProcess({"sh", "-c", "echo $$ > /dev/null"}, &why);
    ASSERT_GE(fd, 0) << why;
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_EQ(platform::ReadExitStatus(fd), 0);
    ::close(fd);
    // The watching thread reaped it: no child of ours is left to wait for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

// Whether an ended child of ours waits to be reaped, left as it is.
bool ZombieChildLeft() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Whether any child of ours is left, running or ended.
bool ChildLeft() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// The screen saver's tool is started this way and its status never read: a
// stand-in that ends at once is still reaped, not left defunct for the
// program's life.
TEST(WatchedProcess, AProgramWhoseStatusNobodyReadsIsReapedToo) {
    platform::SetProcessStarter({});
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }  // what earlier tests left ended
    char dir[] = "/tmp/kestrune-saver-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string tool = std::string(dir) + "/xdg-screensaver", ran = std::string(dir) + "/ran";
    if (std::FILE* f = std::fopen(tool.c_str(), "w")) {
        std::fprintf(f, "#!/bin/sh\necho \"$@\" > '%s'\n", ran.c_str());
        std::fclose(f);
    }
    ::chmod(tool.c_str(), 0755);
    const char* old = std::getenv("PATH");
    const std::string kept = old ? old : "";
    ::setenv("PATH", (std::string(dir) + ":" + kept).c_str(), 1);
    std::string why;
    const int fd = platform::StartWatchedProcess({"xdg-screensaver", "suspend", "0x1"}, &why);
    ::setenv("PATH", kept.c_str(), 1);
    ASSERT_GE(fd, 0) << why;
    ::close(fd);
    // It ran and ended, and then nothing of it is left to reap; a bound, not a measure.
    for (int i = 0; i < 1000 && (!std::filesystem::exists(ran) || ChildLeft()); ++i) ::usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(ran));
    EXPECT_FALSE(ZombieChildLeft());
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    std::remove(ran.c_str());
    std::remove(tool.c_str());
    ::rmdir(dir);
}

TEST(WatchedProcess, AStarterStandsInAndEndsAtOnce) {
    std::vector<std::vector<std::string>> seen;
    platform::SetProcessStarter([&](const std::vector<std::string>& args, std::string*) {
        seen.push_back(args);
        return args[0] != "missing";
    });
    EXPECT_EQ(StatusOf({"editor", "/tmp/-n.txt"}), 0);
    EXPECT_EQ(StatusOf({"missing"}), -2);
    platform::SetProcessStarter({});
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"editor", "/tmp/-n.txt"}, {"missing"}}));
}

TEST(FindProgram, FindsExecutablesOnPathOnly) {
    EXPECT_FALSE(platform::FindProgram("sh").empty());
    EXPECT_EQ(platform::FindProgram("kestrune-no-such-program"), "");
    EXPECT_EQ(platform::FindProgram(""), "");
    EXPECT_EQ(platform::FindProgram("/bin/sh"), "/bin/sh");
    // A file that may not be run is no program, on PATH or named by its path.
    char dir[] = "/tmp/kestrune-path-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string plain = std::string(dir) + "/x-terminal-emulator";
    if (std::FILE* f = std::fopen(plain.c_str(), "w")) std::fclose(f);
    ::chmod(plain.c_str(), 0644);
    EXPECT_EQ(platform::FindProgram(plain), "");
    const char* old = std::getenv("PATH");
    const std::string kept = old ? old : "";
    ::setenv("PATH", dir, 1);
    EXPECT_EQ(platform::FindProgram("x-terminal-emulator"), "");
    ::chmod(plain.c_str(), 0755);
    EXPECT_EQ(platform::FindProgram("x-terminal-emulator"), plain);
    ::setenv("PATH", kept.c_str(), 1);
    std::remove(plain.c_str());
    ::rmdir(dir);
}

}  // namespace
