#pragma once
// Other programs started from an argument list, never through a shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts args[0] (looked up on PATH) with the arguments and does not wait for
// it. False, with the reason in *why, when it could not be started. Children
// that have ended are reaped at each call.
bool StartProcess(const std::vector<std::string>& args, std::string* why = nullptr);

// Starts args[0] as StartProcess does and waits for it on a thread of its own,
// which reaps it. The returned descriptor becomes readable when the program has
// ended; ReadExitStatus then gives its status. -1, with the reason in *why,
// when it could not be started. The caller closes the descriptor.
int StartWatchedProcess(const std::vector<std::string>& args, std::string* why = nullptr);
// The exit status written to a descriptor of StartWatchedProcess: the
// program's exit code, 128 + the signal that ended it, or -1 when none came.
int ReadExitStatus(int fd);

// The path of the program as PATH finds it (an executable file), or "".
std::string FindProgram(std::string_view program);

// Whether a process of this user runs the program of that file name with one
// of the folders as its current folder (Linux: read from /proc).
bool ProgramRunsIn(std::string_view program, const std::vector<std::string>& folders);
// Tests: every StartProcess goes to the starter instead; empty restores real starts.
// A watched start the starter accepts ends at once with status 0.
using ProcessStarter = std::function<bool(const std::vector<std::string>& args, std::string* why)>;
void SetProcessStarter(ProcessStarter starter);

}  // namespace platform
