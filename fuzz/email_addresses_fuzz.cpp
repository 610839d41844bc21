// The alert e-mail's address file, "EMAIL_ADDR.TXT", as a reported alert
// reads it and mails a scripted peer on 127.0.0.1. The input is the file.
// Contracts: without a line nothing is sent or archived; otherwise the
// dialogue holds only its own commands; every line of the file, without its
// control characters and the blanks around it, long enough to be an address
// is a recipient once, in the file's order, and named in the one To: field
// (its bytes outside ASCII dropped there, and with them one of nothing
// else; none left is the empty group), unless it holds several addresses
// (a comma, semicolon or blank), which the archive says.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/fuzz_support.h"
#include "net/alert_email.h"
#include "net/smtp.h"
#include "net/web_update.h"
#include "tests/support/smtp_peer.h"

namespace {

// The file's lines: cut at LF, every CR before the line end dropped.
std::vector<std::string> FileLines(std::string_view file) {
    std::vector<std::string> lines;
    while (!file.empty()) {
        const std::size_t nl = file.find('\n');
        std::string line(file.substr(0, nl));
        file.remove_prefix(nl == std::string_view::npos ? file.size() : nl + 1);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Lines(std::string_view text, std::string_view end) {
    std::vector<std::string> out;
    for (std::string_view l : fuzz::Split(text, end, SIZE_MAX)) out.emplace_back(l);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzz::EnterCleanFolder();
    fuzz::WriteFile(kEmailAddressFile, file);
    platform::ManualClock& clock = fuzz::ResetClock();
    clock.SetUtc({2024, 5, 1, 12, 0, 0, 0});
    clock.SetZone(0, "UTC", false);
    ResetConfigValues();
    ResetViewSettings();
    gEventServiceAddress = kDefaultEventServiceAddress;
    gArchiveFile = "archive.txt";
    gEmailSender = "alerts@quorview.test";
    const SmtpTimeouts saved = gSmtpTimeouts;
    gSmtpTimeouts = {2000, 2000, 10000, 20000};

    std::string transcript, message;
    {
        SmtpPeer peer;
        FUZZ_CHECK(peer.port() != 0, "the peer listens");
        gEmailServer = peer.server();
        const QuakeRecord q = MakeEventRecord(nullptr, 2024, 5, 1, 11, 20, 5.7, -12.3, -77.26, 33.4, 6.3);
        SendAlertEmail(q, "us", "us6000abcd", "Alphaville", "North Province", "Testland", 68, "S", 0);
        FUZZ_CHECK(WaitForOutgoingMail(30000), "the e-mail's send ends");
        transcript = peer.Transcript();
        message = peer.Message();
    }
    gSmtpTimeouts = saved;

    const std::vector<std::string> lines = FileLines(file);
    const std::string shown = transcript + "----\n" + message;
    if (lines.empty()) {
        FUZZ_CHECK(transcript.empty() && !fuzz::Exists("archive.txt"), "no address, no e-mail: " + shown);
        return 0;
    }
    FUZZ_CHECK(fuzz::ReadFile("archive.txt").find("\nSubject: 6.3 Earthquake") != std::string::npos,
               "the alert is archived");

    std::vector<std::string> recipients, several;
    for (const std::string& l : lines) {
        std::string clean = WithoutControls(l);
        clean.erase(0, std::min(clean.size(), clean.find_first_not_of(' ')));
        while (!clean.empty() && clean.back() == ' ') clean.pop_back();
        if (clean.size() < 3) continue;
        if (clean.find_first_of(",; ") != std::string::npos) several.push_back(clean);
        else if (std::find(recipients.begin(), recipients.end(), clean) == recipients.end()) recipients.push_back(clean);
    }
    const std::string archive = fuzz::ReadFile("archive.txt");
    for (const std::string& s : several)
        FUZZ_CHECK(archive.find("\ne-mail refused for " + s + ": not one address\n") != std::string::npos,
                   "a line of several addresses is archived: " + s + "\n" + archive);

    // The client's commands up to DATA: EHLO, MAIL, one RCPT per address.
    std::vector<std::string> commands;
    for (const std::string& l : Lines(transcript, "\n"))
        if (l.rfind("C: ", 0) == 0) commands.push_back(l.substr(3));
    if (recipients.empty()) {
        // No line is an address: nothing to send to, so no message goes out.
        FUZZ_CHECK(std::find(commands.begin(), commands.end(), "DATA") == commands.end(), "no DATA: " + shown);
        ResetViewSettings();
        ResetConfigValues();
        return 0;
    }
    FUZZ_CHECK(commands.size() >= 3 + recipients.size(), "the dialogue: " + shown);
    FUZZ_CHECK(commands[0].rfind("EHLO ", 0) == 0, "EHLO first: " + shown);
    // The peer offers 8BITMIME, and the alert's lines are short.
    FUZZ_CHECK(commands[1] == "MAIL FROM:<alerts@quorview.test> BODY=8BITMIME", "then MAIL: " + shown);
    for (std::size_t i = 0; i < recipients.size(); ++i)
        FUZZ_CHECK(commands[2 + i] == "RCPT TO:<" + recipients[i] + ">", "recipient " + std::to_string(i) + ": " + shown);
    FUZZ_CHECK(commands[2 + recipients.size()] == "DATA", "then DATA: " + shown);

    // One To: field, perhaps folded, naming every address the server took: here all.
    const std::size_t end = message.find("\r\n\r\n");
    FUZZ_CHECK(end != std::string::npos, "the message's headers: " + shown);
    std::vector<std::string> fields;
    for (const std::string& h : Lines(message.substr(0, end), "\r\n")) {
        if (!h.empty() && (h[0] == ' ' || h[0] == '\t') && !fields.empty()) fields.back() += h;
        else fields.push_back(h);
    }
    std::vector<std::string> to;
    for (const std::string& f : fields)
        if (f.rfind("To: ", 0) == 0) to.push_back(f.substr(4));
    FUZZ_CHECK(to.size() == 1, "one To: field: " + shown);
    std::string named;
    for (std::string r : recipients) {
        std::erase_if(r, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (!r.empty()) named += (named.empty() ? "" : ", ") + r;
    }
    FUZZ_CHECK(to[0] == (named.empty() ? "undisclosed-recipients:;" : named),
               "the To: field names each address sent to: " + shown);
    FUZZ_CHECK(message.size() >= 5 && message.compare(message.size() - 5, 5, "\r\n.\r\n") == 0 &&
                   message.find("\r\n.\r\n") == message.size() - 5,
               "the message ends once, at its end: " + shown);
    ResetViewSettings();
    ResetConfigValues();
    return 0;
}
