#include "app/view_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/view.h"

std::string SlashedName(std::string_view name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

namespace {

// The path with the current folder taken off when the file lies right in it.
std::string WithoutCurrentFolder(std::string_view path, std::string_view currentDir) {
    const std::string slashed = SlashedName(path);
    const std::string folder = FolderOf(slashed);
    std::string dir = SlashedName(currentDir);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (folder.empty() || folder == dir) return slashed.substr(slashed.rfind('/') + 1);
    return slashed;
}

}  // namespace

std::string ViewNameFromChosenPath(std::string_view path, std::string_view currentDir) {
    std::string name = WithoutCurrentFolder(path, currentDir);
    const std::size_t start = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    if (const std::size_t dot = name.find('.', start); dot != std::string::npos) name.resize(dot);
    return name;
}

std::string ViewNameForSavedPath(std::string_view path, std::string_view currentDir) {
    return WithoutCurrentFolder(path, currentDir);
}

std::string RecentViewName(std::string_view stored) {
    const std::string slashed = SlashedName(stored);
    return slashed.substr(slashed.rfind('/') + 1);
}

ViewStep StepViewIndex(int index, int delta, int count) {
    const int next = index + delta;
    if (next < 0) return {0, true};
    if (next >= count) return {std::max(count - 1, 0), true};
    return {next, false};
}

namespace {

// Names the filter string cannot carry, or would take as a pattern.
bool FitsTheFilter(std::string_view name) { return name.find_first_of("|;*?[") == std::string_view::npos; }

}  // namespace

std::string OpenViewFolder(std::string_view selectedName, const std::string& currentDir) {
    const std::string part = FolderOf(SlashedName(selectedName));
    if (part.empty()) return currentDir;
    if (part.front() == '/' || currentDir.empty()) return part;
    return currentDir + "/" + part;
}

std::vector<std::string> ViewFilesIn(const std::string& folder) {
    std::vector<std::string> views;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Open View cuts the chosen name at its first dot: such a file could not be opened from here.
        if (name.find('.') == std::string::npos && IsViewFile(it->path().string())) views.push_back(name);
    }
    std::sort(views.begin(), views.end());
    return views;
}

std::string OpenViewFilter(const std::vector<std::string>& views) {
    std::string patterns;
    for (const std::string& v : views) {
        if (!FitsTheFilter(v)) continue;
        if (!patterns.empty()) patterns += ';';
        patterns += v;
    }
    // A name no file has keeps the entry when the folder holds no view.
    return "Quorvel Views (*.)|" + (patterns.empty() ? std::string("/") : patterns) + "|All Files (*.*)|*.*|";
}
