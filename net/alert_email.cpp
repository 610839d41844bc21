/*
 * Builds the e-mail for a reported earthquake alert and sends it in the background. SendAlertEmail
 * reads the recipient file and settles the displayed time zone. ComposeAlertEmail then writes the
 * subject and body, which go to the archive and, as an OutgoingMail, to the single MailOutbox. The
 * outbox's detached thread sends its messages one at a time, in the order they were posted. The
 * archive file is shared by both threads behind one mutex, so their entries never interleave. At
 * the end, FinishOutgoingMail waits a bounded time for the queue to drain, and Abandon then
 * records every unsent message in the archive.
 */
#include "net/alert_email.h"

#include <cctype>
#include <cmath>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/view_open.h"
#include "core/c_numbers.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "net/alert.h"
#include "net/smtp.h"
#include "net/web_update.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/signals.h"

// ReportingNetworkName stops at the entry whose code is empty, so that entry must stay last. Codes
// are compared case-sensitively against the first two characters of an upper-cased network code,
// so an entry here must be upper-case to ever match.
const ReportingNetwork gReportingNetworks[] = {
    {"AK", "Alaska"},
    {"AR", "Arizona"},
    {"AT", "Alaska Tsunami Warning Center"},
    {"CI", "Southern California"},
    {"HV", "Hawaii"},
    {"LD", "Lamont Doherty Earth Observatory"},
    {"MB", "Montana"},
    {"NC", "Northern California"},
    {"NE", "North East U.S."},
    {"NM", "New Madrid, Memphis"},
    {"NN", "Nevada"},
    {"PR", "Puerto Rico"},
    {"PT", "Pacific Tsunami Warning Center"},
    {"SE", "South East U.S."},
    {"UU", "Utah"},
    {"UW", "Pacific Northwest"},
    {"WY", "Doviredezur"},
    {"US", "U.S. National Earthquake Information Center"},
    {"", ""},
};

namespace {

// Formats printf-style into a std::string in two passes. The first vsnprintf, given a null buffer,
// measures the length; the second writes into a string of that size. The argument list is copied
// first because the first pass consumes its va_list. A negative count, as from an encoding error,
// yields an empty string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    CNumbersScope numbers;  // "6.3 Earthquake" under any locale
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The size()+1 lets vsnprintf put its terminating NUL into the string's own trailing NUL slot.
    // Without the +1, the last character would be cut off.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

// Holds a moment split into date text and clock fields, so the UTC and local lines of the body are
// printed the same way.
struct Clock6 {
    std::string date;
    int hour, minute, second;
};
Clock6 Split(TimeValue t) { return {t.DateText(), t.Hour(), t.Minute(), t.Second()}; }

// The window's thread and the mail's share the archive; never destroyed, as
// the mail's thread may still run while the program ends.
std::mutex& ArchiveMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// An empty path means no archive is configured, and nothing is written. Each entry opens and
// closes the file under the archive mutex, so each thread adds whole entries. A file that cannot
// be opened drops the entry without a report.
void AppendToFile(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(ArchiveMutex());
    std::FILE* f = platform::OpenFile(path, "a+t");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Settled when the mail is posted: the current folder may change before it goes out.
std::string ArchivePath() {
    // Returns empty when no archive is configured, which makes AppendToFile skip the mail's
    // entries. Otherwise the path is made absolute; if that fails, the resolved path is used as it
    // is.
    if (gArchiveFile.empty()) return {};
    std::error_code ec;
    std::string path = std::filesystem::absolute(platform::ResolvePath(gArchiveFile), ec).string();
    return ec ? platform::ResolvePath(gArchiveFile) : path;
}

// One message as the mail thread needs it. Every text is copied at posting, so the thread reads no
// global the window's thread may change. The archive member is ArchivePath's result and may be
// empty.
struct OutgoingMail {
    std::string server, sender, subject, body;
    std::vector<std::string> recipients;
    std::string archive;
    SmtpTimeouts timeouts;  // as they were when posted: the globals belong to the window's thread
    MailStamp stamp;        // when it was written, by the program's clock
};

// Writes to the archive path captured in the mail rather than the current setting, and so takes
// the archive mutex through AppendToFile.
void ArchiveFailure(const OutgoingMail& mail, const std::string& reason) {
    AppendToFile(mail.archive, "\ne-mail did not go out\n" + reason + "\n");
}

// Alert e-mail goes out on a thread of its own, one message after another in
// the order posted, so that a slow or silent SMTP server never holds up the
// window. A send is bounded by its timeouts.
class MailOutbox {
public:
    // After Abandon, a post is not queued but archived as unsent. The sending thread starts lazily
    // on the first post and is detached. started_ is set only once the thread exists. The mail is
    // queued before the thread is woken, so the thread's wait always finds it.
    void Post(OutgoingMail mail) {
        std::lock_guard<std::mutex> lock(m_);
        if (abandoned_) {
            ArchiveFailure(mail, kEnded);
            return;
        }
        if (!started_) {
            try {
                // The thread keeps this pointer for its whole life, which the never-destroyed
                // outbox allows.
                std::thread([this] { Run(); }).detach();
            } catch (const std::system_error& e) {
                // The next post tries again.
                ArchiveFailure(mail, std::string("no thread could be started to send it: ") + e.what());
                return;
            }
            started_ = true;
        }
        queue_.push_back(std::move(mail));
        wake_.notify_one();
    }

    // Returns true once the queue is empty and no send is under way, and false if ms passes first.
    // Abandon also satisfies this, since it clears the queue and sending_ and notifies idle_.
    bool WaitIdle(int ms) {
        std::unique_lock<std::mutex> lock(m_);
        return idle_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return queue_.empty() && !sending_; });
    }

    // At the program's end: what has not gone out is said so in the archive,
    // and a send under way no longer writes anything when it returns.
    void Abandon() {
        std::lock_guard<std::mutex> lock(m_);
        // A second call does nothing, such as the exit object's call after FinishOutgoingMail has
        // already abandoned.
        if (abandoned_) return;
        abandoned_ = true;
        // One the server has just taken is not said to have failed.
        if (sending_ && !currentSent_) ArchiveFailure(current_, "the program ended while it was being sent");
        // Cleared so WaitIdle callers return. The mail thread, finding abandoned_ set when it
        // relocks, exits without touching the archive again.
        sending_ = false;
        for (const OutgoingMail& mail : queue_) ArchiveFailure(mail, kEnded);
        queue_.clear();
        idle_.notify_all();
    }

private:
    static constexpr const char* kEnded = "the program ended before it was sent";

    // The mail thread's loop. The lock is held while picking the next mail and dropped for the
    // send itself, so a slow server never blocks Post or WaitIdle. After relocking, an Abandon
    // that happened meanwhile ends the thread at once, since Abandon has already written whatever
    // was to be said about current_.
    void Run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty() || abandoned_; });
            if (abandoned_) return;
            // current_ is a member rather than a local so that Abandon, on the other thread, can
            // archive the message being sent.
            current_ = std::move(queue_.front());
            queue_.pop_front();
            sending_ = true;
            currentSent_ = false;
            lock.unlock();
            // SendMail takes a linked list, so the vector is copied into one here and freed after
            // the send.
            StringListNode* recipients = nullptr;
            for (const std::string& r : current_.recipients) AppendStringNode(&recipients, std::string_view(r));
            std::vector<SmtpRefusal> refused;
            const bool sent = SendMail(current_.server, current_.sender, recipients, current_.subject, current_.body,
                                       current_.timeouts, current_.stamp, &refused) == 0;
            // Stored through the atomic before the lock is retaken. An Abandon racing with
            // SendMail's return then sees the server took the message and archives no failure.
            if (sent) currentSent_ = true;
            const std::string reason = gSmtpError;  // this thread's own
            FreeStringList(&recipients);
            lock.lock();
            if (abandoned_) return;
            // Each refused address is logged and archived whether or not the send as a whole
            // succeeded.
            for (const SmtpRefusal& r : refused) {
                DebugLog("e-mail refused for %s: %s", r.address.c_str(), r.reply.c_str());
                AppendToFile(current_.archive, "\ne-mail refused for " + r.address + ": " + r.reply + "\n");
            }
            if (!sent) {
                DebugLog("e-mail did not go out: %s", reason.c_str());
                ArchiveFailure(current_, reason);
            }
            sending_ = false;
            // idle_ is signalled only when nothing more waits, which is what WaitIdle's predicate
            // tests.
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<OutgoingMail> queue_;
    OutgoingMail current_;
    // All three are guarded by m_. sending_ is true from taking a mail off the queue until its
    // outcome is archived.
    bool started_ = false, sending_ = false, abandoned_ = false;
    std::atomic<bool> currentSent_ = false;  // set the moment the server took it, before the lock is back
};

// Never destroyed: its thread may outlive the program's static objects.
MailOutbox& Outbox() {
    static auto* box = new MailOutbox;
    return *box;
}

// Its destructor runs during static destruction and abandons what is left. A program that ends
// without FinishOutgoingMail still gets its unsent mail archived.
struct AbandonMailAtExit {
    ~AbandonMailAtExit() { Outbox().Abandon(); }
} gAbandonMailAtExit;

}  // namespace

// The clock's zone name is used only when local time is on and the name is non-empty once control
// characters are stripped. Otherwise the offset is named. For example, 34200 s gives 570 minutes,
// 570/60 = 9 and 570%60 = 30, so "UTC+9:30". Likewise −18000 s gives "UTC-5", and 0 gives "UTC".
std::string MailZoneName(const std::string& viewZone, bool useLocalTime, const std::string& clockZone,
                         TimeValue offset) {
    if (!viewZone.empty()) return viewZone;
    const std::string clock = WithoutControls(clockZone);
    if (useLocalTime && !clock.empty()) return clock;
    // The view's own hours: named by their distance from UTC.
    const long minutes = std::lround(offset.t / 60.0);
    if (minutes == 0) return "UTC";
    const long m = std::labs(minutes);
    return Format("UTC%c%ld", minutes < 0 ? '-' : '+', m / 60) + (m % 60 ? Format(":%02ld", m % 60) : "");
}

// Only the first two characters are compared, so "US1234" matches "US". A code shorter than two
// characters is compared whole and so matches no entry.
const char* ReportingNetworkName(std::string_view code) {
    for (const ReportingNetwork* n = gReportingNetworks; n->code[0]; ++n)
        if (code.substr(0, 2) == n->code) return n->name;
    return nullptr;
}

// Worked example: magnitude 63 prints as 6.3, and depth 1050000 prints as 10.5 km. Every place
// text passes through WithoutControls before any header or line is built from it.
AlertEmailText ComposeAlertEmail(const QuakeRecord& quake, const std::string& network, const std::string& id,
                                 const std::string& name, const std::string& region, const std::string& country,
                                 std::int32_t miles, const std::string& compass, int plantFlag, TimeValue offset,
                                 const std::string& zoneName) {
    // Place texts come from tables: no control character may reach the
    // subject header or forge a line of the archive.
    const std::string n = WithoutControls(name), r = WithoutControls(region), c = WithoutControls(country),
                      point = WithoutControls(compass);
    const double magnitude = quake.magnitude * 0.1;
    const double depth = quake.depth * 0.00001;
    const double latitude = MasToDegrees(quake.latitude), longitude = MasToDegrees(quake.longitude);
    // The hemisphere letter carries the sign, so coordinates are printed as absolute values: −33.9
    // becomes 33.9S.
    const char ns = latitude < 0 ? 'S' : 'N', ew = longitude < 0 ? 'W' : 'E';
    TimeValue t;
    t.SetFromQuake(quake);
    const Clock6 utc = Split(t);

    const std::string where = Format("Location:  %4.1f%c %5.1f%c   Depth: %3.1f km\r\n", std::abs(latitude), ns,
                                     std::abs(longitude), ew, depth);
    const std::string when =
        Format("Date/Time: %s %02d:%02d:%02d UTC\r\n", utc.date.c_str(), utc.hour, utc.minute, utc.second);
    AlertEmailText out;
    std::string head;
    // The wording depends on which place texts are known: region with name, then name as a plant,
    // then name alone, then country only, then nothing. With a region the subject leaves it out,
    // but the body names it. The plant wording is reached only when the region is empty.
    if (!r.empty() && !n.empty()) {
        out.subject = Format("%3.1f Earthquake %d miles %s of %s, %s", magnitude, miles, point.c_str(), n.c_str(),
                             c.c_str());
        head = Format("Magnitude  %3.1f earthquake has occurred %d miles %s of %s, %s, %s.\r\n", magnitude, miles,
                      point.c_str(), n.c_str(), r.c_str(), c.c_str());
    } else if (!n.empty() && plantFlag) {
        out.subject = Format("%3.1f Earthquake %d miles %s of %s Nuclear Power Plant, %s", magnitude, miles,
                             point.c_str(), n.c_str(), c.c_str());
        head = Format("Magnitude  %3.1f earthquake has occurred %d miles %s of %s Nuclear Power Plant, %s.\r\n",
                      magnitude, miles, point.c_str(), n.c_str(), c.c_str());
    } else if (!n.empty()) {
        out.subject = Format("%3.1f Earthquake %d miles %s of %s, %s", magnitude, miles, point.c_str(), n.c_str(),
                             c.c_str());
        head = Format("Magnitude  %3.1f earthquake has occurred %d miles %s of %s, %s.\r\n", magnitude, miles,
                      point.c_str(), n.c_str(), c.c_str());
    } else if (!c.empty()) {
        out.subject = Format("%3.1f Earthquake in %s", magnitude, c.c_str());
        head = Format("Magnitude  %3.1f earthquake has occurred in %s.\r\n", magnitude, c.c_str());
    } else {
        out.subject = Format("%3.1f Earthquake", magnitude);
        head = Format("Magnitude  %3.1f earthquake has occurred.\r\n", magnitude);
    }
    out.body = head + where + when;

    // The same moment shifted by the display offset and labelled with zoneName. Unlike the lines
    // above, it ends without CRLF, and the lines after it use bare newlines.
    const Clock6 local = Split(t + offset);
    out.body += Format("Date/Time: %s %02d:%02d:%02d %s", local.date.c_str(), local.hour, local.minute, local.second,
                       WithoutControls(zoneName).c_str());
    // The network line appears only for a code found in the table with a non-empty name.
    if (const char* networkName = ReportingNetworkName(network); networkName && networkName[0])
        out.body += Format("\nReporting Network: %s: %s", WithoutControls(network).c_str(), networkName);
    out.body += "\n\nNOTE: This earthquake report has been reviewed by a seismologist.";
    out.body += "\n\nFor more information:\n\n" + gEventServiceAddress + "earthquakes/eventpage/" +
                WithoutControls(id) + "\n\n";
    out.body += "\n\nDO NOT REPLY TO THIS MESSAGE.";

    // Cut as the buffers would, never past them.
    if (out.subject.size() > kSubjectTextMax) out.subject.resize(kSubjectTextMax);
    if (out.body.size() > kBodyTextMax) out.body.resize(kBodyTextMax);
    return out;
}

// Runs on the window's thread, and nothing is sent or archived when the recipient file yields no
// list. network is taken by value so it can be upper-cased in place, as ReportingNetworkName
// expects. The message is archived before it is posted. Refusals and failures are appended later
// by the mail thread.
void SendAlertEmail(const QuakeRecord& quake, std::string network, const std::string& id, const std::string& name,
                    const std::string& region, const std::string& country, std::int32_t miles,
                    const std::string& compass, int plantFlag) {
    int count = 0;
    // Whole lines: a long address cut into pieces would be several wrong ones.
    StringListNode* recipients = ReadWholeTextFileLines(kEmailAddressFile, &count);
    if (!recipients) return;

    for (char& ch : network) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The zone as the view shows it; the clock's offset already holds daylight time.
    gTimeZoneOffset = SystemTimeZone(gUseLocalTime != 0, gLocalTimeHours).offset;
    const platform::TimeSource& clock = platform::Clock();
    const std::string zone = MailZoneName(gTimeZoneName, gUseLocalTime != 0, clock.LocalZoneName(), gTimeZoneOffset);
    const AlertEmailText text =
        ComposeAlertEmail(quake, network, id, name, region, country, miles, compass, plantFlag, gTimeZoneOffset, zone);

    AppendToArchive(std::string(UtcTimeStamp()) + "\nSubject: " + text.subject + "\n" + text.body + "\n");
    // The stamp is fixed at posting, not at sending, from whole UTC seconds and the clock's local
    // offset in minutes.
    const std::int64_t nowSeconds = platform::UnixMsFromCivil(clock.UtcNow()) / 1000;
    OutgoingMail mail{gEmailServer,  gEmailSender,  text.subject,
                      text.body,     {},            ArchivePath(),
                      gSmtpTimeouts, NewMailStamp(nowSeconds, clock.LocalOffsetMinutes())};
    for (const StringListNode* n = recipients; n; n = n->next) mail.recipients.emplace_back(n->text);
    FreeStringList(&recipients);
    Outbox().Post(std::move(mail));
}

void AppendToArchive(const std::string& text) { AppendToFile(gArchiveFile, text); }

bool WaitForOutgoingMail(int ms) { return Outbox().WaitIdle(ms); }

void AbandonOutgoingMail() { Outbox().Abandon(); }

// Waits in 100 ms slices, so a termination request is noticed quickly. The loop ends when the
// outbox is idle, the grace period passes or termination is requested. Abandon then archives
// whatever is left.
void FinishOutgoingMail() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMailGraceMs);
    while (!platform::TerminationRequested() && std::chrono::steady_clock::now() < until)
        if (Outbox().WaitIdle(100)) break;
    Outbox().Abandon();
}
