// The common dialogs of the headless backend: answered from the test's script.
#include <deque>
#include <optional>

#include "platform/sys/files.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/headless/headless_internal.h"

namespace platform::headless {
namespace {

// Each file answer is queued as a callable, so fixed paths, cancels and live scripts share one
// queue in the order they were scripted. The calls are recorded separately, one entry per dialog
// opened.
struct DialogState {
    std::deque<std::function<std::optional<std::string>()>> fileAnswers;  // nullopt: Cancel
    std::vector<FileDialogCall> fileCalls;
    std::deque<std::optional<ui::FontDescription>> fontAnswers;
    std::vector<FontDialogCall> fontCalls;
    std::function<void(const std::string&)> reporter;
};

// The single state behind the scripting functions and the backend's dialogs. It is a
// function-local static, built on first use.
DialogState& D() {
    static DialogState d;
    return d;
}

// With no reporter set, the fault is dropped without a word.
void Fault(const std::string& what) {
    if (D().reporter) D().reporter(what);
}

// A relative answer is joined to the current directory with exactly one slash between them. For
// example, dir "/tmp" and "a.txt" give "/tmp/a.txt", and so does dir "/tmp/".
std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::string dir = CurrentDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + path;
}

}  // namespace

// The reporter is moved out, the whole state is reassigned to empty, and the reporter is put back,
// so a reset keeps it.
void ResetCommonDialogs() {
    auto reporter = std::move(D().reporter);
    D() = {};
    D().reporter = std::move(reporter);
}

void ScriptFileDialogAnswer(std::string path) {
    D().fileAnswers.emplace_back([path = std::move(path)]() -> std::optional<std::string> { return path; });
}
void ScriptFileDialogCancel() {
    D().fileAnswers.emplace_back([]() -> std::optional<std::string> { return std::nullopt; });
}
void ScriptFileDialog(std::function<std::optional<std::string>()> script) {
    D().fileAnswers.push_back(std::move(script));
}
const std::vector<FileDialogCall>& FileDialogCalls() { return D().fileCalls; }
void ScriptFontDialogAnswer(ui::FontDescription font) { D().fontAnswers.emplace_back(std::move(font)); }
void ScriptFontDialogCancel() { D().fontAnswers.emplace_back(std::nullopt); }
const std::vector<FontDialogCall>& FontDialogCalls() { return D().fontCalls; }
void SetCommonDialogFaultReporter(std::function<void(const std::string&)> reporter) {
    D().reporter = std::move(reporter);
}

}  // namespace platform::headless

namespace platform::ui::backend {
namespace hl = platform::headless;

// The call is recorded first with ok false, so every opening shows up in FileDialogCalls even when
// it is cancelled. After the program's end, no scripted answer is consumed.
bool RunFileDialog(Window*, FileDialogKind kind, FileDialogData& data) {
    hl::DialogState& d = hl::D();
    d.fileCalls.push_back({kind, data, false, {}});
    if (ModalLoopsEnded()) return false;
    if (d.fileAnswers.empty()) {
        hl::Fault("a file dialog was opened without a scripted answer (initial name \"" + data.fileName + "\")");
        return false;
    }
    // The answer is taken off the queue before the script runs, so a script that opens another
    // file dialog gets the next answer rather than this one.
    std::function<std::optional<std::string>()> script = std::move(d.fileAnswers.front());
    d.fileAnswers.pop_front();
    bool ended = false;
    std::optional<std::string> answer;
    {
        // The callback fires if the program's end closes this modal run while the script stands;
        // the dialog then counts as cancelled whatever the script returns.
        const ModalRun run([&ended] { ended = true; });
        answer = script();
    }
    if (ended || !answer) return false;
    const std::string path = hl::Absolute(*answer);
    if ((data.flags & file_dialog::kMustExist) && !PathExists(path)) {
        hl::Fault("the scripted file " + path + " does not exist, and this dialog takes only existing files");
        return false;
    }
    // The entry in use: the first whose patterns take the chosen name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // filterIndex is 1-based. For example, with "Images" and "Text" entries, "notes.txt" matching
    // only Text gives 2. When no entry matches, filterIndex is left as the caller set it.
    const auto filters = ParseFileFilter(data.filter);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (FilterMatches(filters[i], name)) {
            data.filterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
    data.fileName = path;
    d.fileCalls.back().ok = true;
    d.fileCalls.back().chosen = path;
    return true;
}

// Unlike the file dialog, this consumes an answer even after the program's end. On cancel or a
// missing answer, font is left unchanged.
bool RunFontDialog(Window*, std::string_view title, FontDescription& font) {
    hl::DialogState& d = hl::D();
    d.fontCalls.push_back({std::string(title), font, false});
    if (d.fontAnswers.empty()) {
        hl::Fault("a font dialog (" + std::string(title) + ") was opened without a scripted answer");
        return false;
    }
    std::optional<FontDescription> answer = std::move(d.fontAnswers.front());
    d.fontAnswers.pop_front();
    if (!answer) return false;
    font = *answer;
    d.fontCalls.back().ok = true;
    return true;
}

}  // namespace platform::ui::backend
