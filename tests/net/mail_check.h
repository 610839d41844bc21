#pragma once
// A message as a mail system reads it, checked by Python's own e-mail parser
// (tests/net/check_mail.py): one To: field with the given addresses, a Date:
// that parses, a well-formed Message-ID:.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mailcheck {

// The message as it was sent after DATA, without the terminator and with its
// dot-stuffing undone: what the receiving server keeps.
inline std::string Received(const std::string& sent) {
    std::string out;
    std::size_t at = 0;
    while (at < sent.size()) {
        std::size_t end = sent.find("\r\n", at);
        if (end == std::string::npos) end = sent.size();
        std::string line = sent.substr(at, end - at);
        at = end + 2;
        if (line == "." && at >= sent.size()) break;
        if (!line.empty() && line.front() == '.') line.erase(0, 1);
        out += line + "\r\n";
    }
    return out;
}

// Empty when the message holds; else what Python found wrong.
inline std::string Problems(const std::string& sent, const std::vector<std::string>& to) {
    const std::filesystem::path file = std::filesystem::absolute("received.eml");
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        const std::string m = Received(sent);
        std::fwrite(m.data(), 1, m.size(), f);
        std::fclose(f);
    }
    const std::string script = std::string(KESTRUNE_FIXTURES) + "/../net/check_mail.py";
    std::string command = "python3 '" + script + "' '" + file.string() + "'";
    for (const std::string& a : to) command += " '" + a + "'";
    command += " 2>&1";
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        const int status = ::pclose(p);
        if (status == 0) return {};
        if (out.empty()) out = "check_mail.py ended with status " + std::to_string(status);
    } else {
        out = "python3 could not be started";
    }
    return out;
}

}  // namespace mailcheck
