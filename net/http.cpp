/*
 * Performs HTTP requests whose transfer runs on a worker thread while the caller waits, with the
 * body stored in a file. The HttpTransfer constructor checks the address, output file and header
 * lines, records the request and fills a request spec. It then starts the worker, which streams
 * the body into a temporary file and publishes the reply in the shared Exchange. Finish joins the
 * worker, maps how the transfer ended to an HttpOutcome and replaces the output only with a
 * complete body. HttpRequest lists each transfer while it waits and runs a registered pump between
 * short waits.
 */
#include "net/http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/helpers.h"
#include "platform/net/http.h"
#include "platform/sys/files.h"

namespace {

using platform::net::TransferEnd;

std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Writes nothing for empty text, so optional parts can be passed without checks.
void Put(std::FILE* f, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
}

// Overwrites a record of the latest request before it is sent. The record holds the verb as given
// (untrimmed), the path with its extra part, the host, and the raw headers and body. A file that
// cannot be opened is ignored.
void WriteSentFile(std::string_view verb, const HttpAddress& address, std::string_view extraPath,
                   const char* headers, const char* body) {
    std::FILE* f = platform::OpenFile(kHttpSentFile, "wb");
    if (!f) return;
    Put(f, verb);
    Put(f, ": ");
    if (address.path) Put(f, *address.path);
    Put(f, extraPath);
    Put(f, "\nURL: ");
    Put(f, address.host);
    Put(f, "\n\n");
    if (headers) {
        Put(f, "Header:\n");
        Put(f, headers);
    }
    if (body) {
        Put(f, "Body:\n");
        Put(f, body);
    }
    std::fclose(f);
}

// Checks only the shape of multi-byte sequences. A lead byte 110xxxxx needs one continuation byte
// 10xxxxxx, 1110xxxx needs two and 11110xxx needs three. Any other byte at or above 0x80 fails.
// For example, C3 A9 passes and a lone E9 fails.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        if (extra == 0 || i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// Header bytes are Latin-1 on the wire; the file holds UTF-8.
std::string HeaderText(std::string_view raw) {
    // Text already valid as UTF-8 is kept. Otherwise each byte at or above 0x80 becomes two UTF-8
    // bytes: E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
    if (IsUtf8(raw)) return std::string(raw);
    std::string out;
    for (char ch : raw) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void WriteHeaderFile(std::string_view raw) {
    std::FILE* f = platform::OpenFile(kHttpHeaderFile, "wt");
    if (!f) return;
    Put(f, HeaderText(raw));
    std::fclose(f);
}

// Appends, so the file gathers one line per failed body read across requests.
void AppendErrorLine(const char* step, int code) {
    std::FILE* f = platform::OpenFile(kHttpErrorFile, "a+t");
    if (!f) return;
    std::fprintf(f, "Error %u in %s.\n", static_cast<unsigned>(code), step);
    std::fclose(f);
}

// Lines of the header text; a line without a colon is no header and is dropped.
// Nullopt when a line left could not go out as one header line of its own
// (a bare CR, a control character, a name that is no token).
std::optional<std::vector<std::string>> HeaderLines(std::string_view text) {
    // For example, "A: 1\r\nnote\r\nB: 2" gives two lines and drops "note". "A: 1\rB: 2" returns
    // nullopt because the CR lies inside a line. Only the CR that ends a line is removed before
    // the check.
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) return std::nullopt;
        if (line.find(':') != std::string_view::npos) {
            if (!platform::net::ValidHeaderLine(line)) return std::nullopt;
            lines.emplace_back(line);
        }
        // The last line may lack a newline; a trailing newline leaves the text empty and ends the
        // loop instead.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Set by SetTransferPump. While it is empty, HttpRequest only waits.
std::function<void()>& Pump() {
    static std::function<void()> pump;
    return pump;
}

// The HttpRequest calls under way, innermost last; touched on the calling thread only.
std::vector<HttpTransfer*>& Running() {
    static std::vector<HttpTransfer*> running;
    return running;
}

// Listed among those under way for its scope, however the scope is left: a
// handler the pump runs may throw.
class RunningEntry {
public:
    explicit RunningEntry(HttpTransfer& transfer) : transfer_(&transfer) { Running().push_back(transfer_); }
    // Removes by pointer value, so nested requests may be unlisted in any order.
    ~RunningEntry() {
        auto& running = Running();
        running.erase(std::remove(running.begin(), running.end(), transfer_), running.end());
    }
    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;

private:
    HttpTransfer* transfer_;
};

}  // namespace

std::optional<HttpAddress> SplitHttpAddress(std::string_view address) {
    std::size_t mark = address.find("://");
    if (mark == std::string_view::npos) return std::nullopt;
    HttpAddress a;
    a.secure = mark > 0 && (address[mark - 1] == 's' || address[mark - 1] == 'S');
    std::string_view rest = address.substr(mark + 3);
    std::size_t slash = rest.find('/');
    a.host = std::string(rest.substr(0, slash));
    if (slash != std::string_view::npos) a.path = std::string(rest.substr(slash + 1));
    return a;
}

// Everything one request needs on either thread. The worker touches only the
// spec, the sink's file and the reply, and only until it says it is done.
struct HttpTransfer::Exchange {
    // refused and early are filled only by the constructor, before any worker exists.
    HttpResult early;         // a request refused before sending
    bool refused = false;
    bool finished = false;
    std::string host, outputFile, outputPath;
    HttpLimits limits;
    platform::net::HttpRequestSpec spec;
    // Perform polls this through spec.cancel; Cancel and the destructor set it.
    std::atomic<bool> cancel{false};
    // Created by the sink on the first piece, or by Finish for an empty body. It is owned here so
    // Finish can commit it after the worker has ended.
    std::unique_ptr<platform::SafeFileWriter> out;
    platform::net::HttpReply reply;
    std::mutex m;
    std::condition_variable ended;
    // Guarded by m together with reply.
    bool done = false;
    std::thread worker;
};

// A refused request starts no thread, so Done, WaitFor and Finish answer at once. Only accepted
// requests are recorded. A null verb defaults to GET, and a blank one goes out as GET.
HttpTransfer::HttpTransfer(const char* verb, const char* address, const char* extraPath, const char* headers,
                           const char* body, const char* outputFile, const HttpLimits& limits)
    : x_(std::make_unique<Exchange>()) {
    Exchange& x = *x_;
    x.limits = limits;
    auto refuse = [&x](HttpOutcome outcome, int code) {
        x.refused = true;
        x.early.outcome = outcome;
        x.early.errorCode = code;
    };
    // A null address is refused like a malformed one.
    std::optional<HttpAddress> split = address ? SplitHttpAddress(address) : std::nullopt;
    if (!split) {
        refuse(HttpOutcome::kBadAddress, platform::net::kErrorBadAddress);
        return;
    }
    if (!outputFile || !*outputFile) {
        refuse(HttpOutcome::kNotStored, 0);
        return;
    }
    std::optional<std::vector<std::string>> headerLines =
        headers ? HeaderLines(headers) : std::vector<std::string>{};
    if (!headerLines) {
        DebugLog("Request to %s refused: a header line cannot be sent.", split->host.c_str());
        refuse(HttpOutcome::kBadRequest, platform::net::kErrorBadRequest);
        return;
    }

    std::string_view verbText = verb ? std::string_view(verb) : std::string_view("GET");
    std::string_view extra = OrEmpty(extraPath);
    WriteSentFile(verbText, *split, extra, headers, body);

    platform::net::HttpRequestSpec& spec = x.spec;
    std::string_view wireVerb = TrimBlanks(verbText);
    spec.verb = wireVerb.empty() ? "GET" : std::string(wireVerb);
    spec.scheme = split->secure ? platform::net::Scheme::kHttps : platform::net::Scheme::kHttp;
    spec.host = split->host;
    // The extra path is appended exactly as given, with no separator added.
    spec.objectName = split->path.value_or("") + std::string(extra);
    spec.headerLines = std::move(*headerLines);
    if (body) spec.body = body;
    spec.totalTimeoutMs = limits.totalMs;
    spec.maxBodyBytes = limits.maxBodyBytes;
    spec.cancel = &x.cancel;
    x.host = split->host;
    x.outputFile = outputFile;
    // Settled here: the current folder may change while the exchange runs.
    std::error_code ec;
    x.outputPath = std::filesystem::absolute(platform::ResolvePath(outputFile), ec).string();
    if (ec) x.outputPath = platform::ResolvePath(outputFile);

    // The output is replaced only by a whole body: pieces go to a temporary
    // file that Finish renames over the output once the transfer is complete.
    auto exchange = [&x, settings = platform::net::CurrentHttpSettings()] {
        // Runs on the worker and writes each piece to the temporary file. It returns false when
        // that file is not open or a write comes up short.
        auto sink = [&x](std::string_view piece) {
            if (!x.out) x.out = std::make_unique<platform::SafeFileWriter>(x.outputPath);
            return x.out->ok() && std::fwrite(piece.data(), 1, piece.size(), x.out->file()) == piece.size();
        };
        // Uses the settings copied when the lambda was built on the calling thread.
        platform::net::HttpReply reply = platform::net::Perform(x.spec, sink, settings);
        // The reply is published under the lock together with done, so once done reads true the
        // whole reply is there.
        std::lock_guard<std::mutex> lock(x.m);
        x.reply = std::move(reply);
        x.done = true;
        x.ended.notify_all();
    };
    try {
        x.worker = std::thread(exchange);
    } catch (const std::system_error& e) {
        // Out of threads: the request still gets its answer, only the loop waits for it.
        DebugLog("No thread for the request to %s (%s): it runs on the caller's.", x.host.c_str(), e.what());
        // Here x.worker stays unjoinable, so neither the destructor nor Finish joins.
        exchange();
    }
}

// Cancels before joining, so an abandoned transfer does not wait out its timeout. After Finish the
// worker is already joined, and nothing happens here.
HttpTransfer::~HttpTransfer() {
    if (x_->worker.joinable()) {
        x_->cancel.store(true);
        x_->worker.join();
    }
}

// refused never changes after construction, so it is read without the lock.
bool HttpTransfer::Done() const {
    if (x_->refused) return true;
    std::lock_guard<std::mutex> lock(x_->m);
    return x_->done;
}

bool HttpTransfer::WaitFor(int ms) {
    if (x_->refused) return true;
    std::unique_lock<std::mutex> lock(x_->m);
    // A negative wait counts as zero.
    return x_->ended.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return x_->done; });
}

void HttpTransfer::Cancel() { x_->cancel.store(true); }

// Returns 0 only with kComplete. A second call reports kNotStored and leaves the output alone, so
// the temporary file is committed at most once. The worker is joined first, so reply and out are
// read without the lock.
int HttpTransfer::Finish(HttpResult* result) {
    Exchange& x = *x_;
    HttpResult local;
    HttpResult& r = result ? *result : local;
    r = x.early;
    if (x.refused) return 1;
    if (x.finished) {
        r = HttpResult{HttpOutcome::kNotStored, 0, 0};
        return 1;
    }
    x.finished = true;
    if (x.worker.joinable()) x.worker.join();
    r = HttpResult{};
    auto fail = [&r](HttpOutcome outcome, int code) {
        r.outcome = outcome;
        r.errorCode = code;
        return 1;
    };
    const platform::net::HttpReply& reply = x.reply;
    const char* host = x.host.c_str();
    // With no answer there is no status or header to store. Every other end records the status and
    // rewrites the header file first, even when the body then fails.
    if (reply.end == TransferEnd::kNoAnswer) {
        DebugLog("Error %d has occurred.", reply.errorCode);
        DebugLog("No answer from %s: %s", host, reply.errorText.c_str());
        return fail(HttpOutcome::kNoAnswer, reply.errorCode);
    }
    r.status = reply.status;
    if (!reply.rawHeaders.empty()) WriteHeaderFile(reply.rawHeaders);

    switch (reply.end) {
        case TransferEnd::kCancelled:
            DebugLog("Request to %s cancelled.", host);
            return fail(HttpOutcome::kCancelled, reply.errorCode);
        case TransferEnd::kTooSlow:
            DebugLog("Answer from %s not done within %d ms.", host, x.limits.totalMs);
            return fail(HttpOutcome::kTooSlow, reply.errorCode);
        case TransferEnd::kTooLarge:
            DebugLog("Answer from %s longer than %lld bytes.", host, static_cast<long long>(x.limits.maxBodyBytes));
            return fail(HttpOutcome::kTooLarge, reply.errorCode);
        case TransferEnd::kStalled:
        case TransferEnd::kCutShort:
            // Stalled and cut-short bodies log under one step name, and an unreadable body under
            // another; all three report kBodyCut.
            AppendErrorLine("WinHttpQueryDataAvailable", reply.errorCode);
            DebugLog("Answer from %s cut short: %s", host, reply.errorText.c_str());
            return fail(HttpOutcome::kBodyCut, reply.errorCode);
        case TransferEnd::kUnreadable:
            AppendErrorLine("WinHttpReadData", reply.errorCode);
            DebugLog("Answer from %s cut short: %s", host, reply.errorText.c_str());
            return fail(HttpOutcome::kBodyCut, reply.errorCode);
        case TransferEnd::kStopped:
            DebugLog("Could not store the answer in %s.", x.outputFile.c_str());
            return fail(HttpOutcome::kNotStored, reply.errorCode);
        default:
            break;
    }
    if (!x.out) x.out = std::make_unique<platform::SafeFileWriter>(x.outputPath);  // an empty body
    // Only this commit touches the output; a failed or cut transfer leaves the previous file in
    // place.
    if (!x.out->ok() || !x.out->Commit()) {
        DebugLog("Could not store the answer in %s.", x.outputFile.c_str());
        return fail(HttpOutcome::kNotStored, 0);
    }
    r.outcome = HttpOutcome::kComplete;
    r.endDeclared = reply.endDeclared;
    return 0;
}

// The pump applies to all later waits; an empty function turns pumping off.
void SetTransferPump(std::function<void()> pump) { Pump() = std::move(pump); }

// Sets the cancel flag of every listed transfer, nested ones included. Each transfer still ends
// through its own Finish.
void CancelTransfers() {
    for (HttpTransfer* t : Running()) t->Cancel();
}

int TransfersRunning() { return static_cast<int>(Running().size()); }

// The transfer is listed only while waiting and unlisted before Finish. With a pump, the loop
// wakes every 5 ms to run it; without one, it waits in 1000 ms slices. A pump that starts another
// HttpRequest lists that transfer after this one.
int HttpRequest(const char* verb, const char* address, const char* extraPath, const char* headers,
                const char* body, const char* outputFile, HttpResult* result, const HttpLimits& limits) {
    HttpTransfer transfer(verb, address, extraPath, headers, body, outputFile, limits);
    {
        const RunningEntry listed(transfer);
        // Short waits while pumping, so the windows stay lively.
        while (!transfer.WaitFor(Pump() ? 5 : 1000)) {
            if (Pump()) Pump()();
        }
    }
    return transfer.Finish(result);
}

// Empty strings go in as non-null pointers. An empty body therefore still sets spec.body, empty
// headers give no header lines, and an empty output file is refused as kNotStored. The outcome is
// kept in result_.
int RequestHttp::Send(std::string verb, std::string address, std::string extraPath, std::string headers,
                      std::string body, std::string outputFile) {
    return HttpRequest(verb.c_str(), address.c_str(), extraPath.c_str(), headers.c_str(), body.c_str(),
                       outputFile.c_str(), &result_);
}
