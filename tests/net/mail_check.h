#pragma once
// A message as a mail system reads it, checked by Python's own e-mail parser
// (tests/net/check_mail.py): one To: field with the given addresses, a Date:
// that parses, a well-formed Message-ID:, ASCII header lines, a UTF-8 MIME
// body; and when given, the Subject and body read back as these
// Windows-1252 texts.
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

inline std::filesystem::path WriteFile(const char* name, const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::absolute(name);
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return file;
}

struct Texts {
    std::string subject, body;  // Windows-1252, as given to the client
};

// Empty when the message holds; else what Python found wrong.
inline std::string Problems(const std::string& sent, const std::vector<std::string>& to,
                            const Texts* texts = nullptr) {
    const std::filesystem::path file = WriteFile("received.eml", Received(sent));
    const std::string script = std::string(KESTRUNE_FIXTURES) + "/../net/check_mail.py";
    std::string command = "python3 '" + script + "'";
    if (texts) {
        command += " --subject '" + WriteFile("subject.txt", texts->subject).string() + "'";
        command += " --body '" + WriteFile("body.txt", texts->body).string() + "'";
    }
    command += " '" + file.string() + "'";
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
