/*
 * Starts other programs from argument lists with posix_spawnp, keeping track of children so they
 * are reaped. StartProcess records each pid in a static list that ReapEnded prunes at every start;
 * StartWatchedProcess instead hands the child to a detached thread that waits for it and writes
 * its status into one end of a socket pair, and the caller reads the other end with
 * ReadExitStatus. A starter set by SetProcessStarter replaces every spawn. FindProgram searches
 * PATH, and ProgramRunsIn scans /proc.
 */
#include "platform/sys/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

// Passed to the spawn so the child gets this program's environment.
extern char** environ;

namespace platform {

namespace {

// Pids from StartProcess that have not been reaped yet.
std::vector<pid_t>& Started() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapEnded() {
    std::erase_if(Started(), [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // An entry goes once it is reaped, or when it is no longer our child (ECHILD); a child
        // still running (0) stays.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

ProcessStarter& Starter() {
    static ProcessStarter starter;
    return starter;
}

}  // namespace

void SetProcessStarter(ProcessStarter starter) { Starter() = std::move(starter); }

namespace {

// The child reads nothing of ours: an editor without a terminal must not wait on our input.
pid_t Spawn(const std::vector<std::string>& args, std::string* why) {
    if (args.empty() || args[0].empty()) {
        if (why) *why = "no program named";
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The spawn call takes non-const pointers; args outlives the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(error) below.
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (why) *why = std::strerror(error);
        return -1;
    }
    return pid;
}

// MSG_NOSIGNAL: a reader that has gone must not end the program.
void SendStatus(int fd, int status) {
    (void)::send(fd, &status, sizeof status, MSG_NOSIGNAL);
    ::close(fd);
}

}  // namespace

bool StartProcess(const std::vector<std::string>& args, std::string* why) {
    // The starter takes the call whole: nothing is spawned, tracked or reaped.
    if (Starter()) return Starter()(args, why);
    ReapEnded();
    const pid_t pid = Spawn(args, why);
    if (pid < 0) return false;
    Started().push_back(pid);
    return true;
}

int StartWatchedProcess(const std::vector<std::string>& args, std::string* why) {
    int ends[2];
    // Close-on-exec keeps both ends out of this child and of any other program started later.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    if (Starter()) {
        if (!Starter()(args, why)) {
            ::close(ends[0]);
            ::close(ends[1]);
            return -1;
        }
        // Status 0 is written at once, so the descriptor is readable immediately.
        SendStatus(ends[1], 0);
        return ends[0];
    }
    ReapEnded();
    const pid_t pid = Spawn(args, why);
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    // The pid is not added to the started list; only this thread waits on it, and it owns the
    // write end.
    std::thread([pid, fd = ends[1]] {
        int status = 0;
        pid_t r;
        do r = ::waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        int code = -1;
        // A child ended by signal 15 gives 128 + 15 = 143; any other outcome leaves -1.
        if (r == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
        else if (r == pid && WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
        SendStatus(fd, code);
    }).detach();
    return ends[0];
}

int ReadExitStatus(int fd) {
    int status = -1;
    ssize_t n;
    // MSG_WAITALL waits for all four bytes; a peer that closed without writing gives 0 bytes, and
    // so -1.
    do n = ::recv(fd, &status, sizeof status, MSG_WAITALL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof status) ? status : -1;
}

std::string FindProgram(std::string_view program) {
    if (program.empty()) return {};
    // A name with a slash is checked as a path as it stands, with no PATH search.
    if (program.find('/') != std::string_view::npos)
        return ::access(std::string(program).c_str(), X_OK) == 0 ? std::string(program) : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty PATH entry means the current folder: with PATH ":/bin", "./prog" is tried
        // first.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + std::string(program);
        std::error_code ec;
        // The regular-file check keeps an executable directory of that name from matching.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

bool ProgramRunsIn(std::string_view program, const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    std::vector<fs::path> wanted;
    for (const std::string& f : folders) {
        std::error_code ec;
        // Folders are resolved like the cwd links so they compare equal; a folder that cannot be
        // resolved is dropped.
        const fs::path p = fs::weakly_canonical(f, ec);
        if (!ec) wanted.push_back(p);
    }
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        // Only numeric entries of /proc are processes.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code lost;  // the process may end while it is looked at, or belong to another user
        std::string exe = fs::read_symlink(it->path() / "exe", lost).filename().string();
        if (lost) continue;
        // The kernel adds " (deleted)" to the link of a program whose file was replaced; it is cut
        // off before the name is compared.
        if (const std::size_t gone = exe.find(" (deleted)"); gone != std::string::npos) exe.resize(gone);
        if (exe != program) continue;
        const fs::path cwd = fs::read_symlink(it->path() / "cwd", lost);
        if (lost) continue;
        // Paths are compared whole, so a subfolder of a wanted folder does not match.
        if (std::find(wanted.begin(), wanted.end(), cwd) != wanted.end()) return true;
    }
    return false;
}

}  // namespace platform
