/*
 * Runs one HTTP/1.1 exchange through libcurl: Perform checks the host, verb and header lines,
 * builds the URL with RequestUrl, sets the easy handle's options and runs it, directly or through
 * a multi-handle loop when a cancel flag is given. One Transfer object is shared by the header,
 * body and progress callbacks while the exchange runs. Perform then reads that state with the
 * library's result and info to choose the TransferEnd, and attaches status and headers only when
 * an answer was received. Settings come from a fixed default unless a test has installed an
 * override.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::net {

namespace {

const HttpSettings kDefaultSettings;
// Not owned: whatever OverrideHttpSettingsForTesting was given must stay alive until it is cleared
// again with null.
const HttpSettings* gOverride = nullptr;

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A port as written after the host: 1..65535, digits only.
bool ValidPort(std::string_view s) {
    // The length check comes before strtol, so no run of digits can overflow; "65536" passes it
    // and fails the range, while "00080" gives 80 and is accepted.
    if (!IsDigits(s) || s.size() > 5) return false;
    long v = std::strtol(std::string(s).c_str(), nullptr, 10);
    return v >= 1 && v <= 65535;
}

bool ValidName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

bool ValidV6(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isxdigit(u) && c != ':' && c != '.') return false;
    }
    return true;
}

// Splits "name[:port]" or "[v6][:port]"; false when it does not name a peer.
bool SplitHost(std::string_view host, std::string& name, std::string& port) {
    std::string_view rest;
    // A bracketed address keeps its brackets in `name`, so the URL carries "[::1]". With "[]" the
    // inner part is empty and ValidV6 rejects it.
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        if (close == std::string_view::npos || !ValidV6(host.substr(1, close - 1))) return false;
        name = std::string(host.substr(0, close + 1));
        rest = host.substr(close + 1);
    } else {
        std::size_t colon = host.find(':');
        // With no colon, substr(0, npos) is the whole host. For example "example.org:8080" gives
        // name "example.org" and port "8080", and "example.org:" fails because ValidPort("") is
        // false.
        if (!ValidName(host.substr(0, colon))) return false;
        name = std::string(host.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
    }
    // With no port given, `port` is left as the caller passed it; RequestUrl then fills in the
    // scheme's default.
    if (rest.empty()) return true;
    if (rest.front() != ':' || !ValidPort(rest.substr(1))) return false;
    port = std::string(rest.substr(1));
    return true;
}

bool IsTokenChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool ValidVerb(std::string_view verb) {
    if (verb.empty()) return false;
    for (char c : verb)
        if (!IsTokenChar(c)) return false;
    return true;
}

// The object name goes on the request line as given, except for bytes a URL
// cannot hold; '#' is escaped too so that it is sent, not taken for a fragment.
std::string EscapeObjectName(std::string_view object) {
    // '%' is not escaped, so escapes already in the name pass through unchanged; a space becomes
    // "%20", each byte of a UTF-8 character is escaped separately, and '/' is kept.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : object) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || std::string_view("\"<>\\^`{|}#").find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// CR and LF fail this test, so a value cannot end its line early and start a new header line.
bool IsFieldChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return c == '\t' || (u >= 0x20 && u != 0x7F);
}

// The name must be followed at once by ':' and is compared case-insensitively; "Accept-Language:
// x" does not count as "Accept" because its seventh character is '-'.
bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        if (line.size() <= name.size() || line[name.size()] != ':') continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(line[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return true;
    }
    return false;
}

void GlobalInit() {
    static std::once_flag once;
    // call_once makes this run once per process, even when threads race, before any easy handle is
    // created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using SteadyClock = std::chrono::steady_clock;

// What the callbacks learn during one transfer.
struct Transfer {
    const BodySink* sink = nullptr;
    CURL* handle = nullptr;
    std::chrono::milliseconds idleLimit{0};
    SteadyClock::time_point started = SteadyClock::now();
    std::chrono::milliseconds totalLimit{0};
    bool tooSlow = false;
    // A cap of 0 makes OnBody refuse the first body byte.
    std::int64_t bodyBytes = 0, maxBodyBytes = 0;
    bool tooLarge = false;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    // Byte counts from the previous progress call; a change in either counts as activity.
    curl_off_t lastDown = 0, lastUp = 0;
    bool stalled = false;
    std::string headers;      // the latest answer's header block
    bool inBlock = false;     // between its status line and its blank line
    long blockStatus = 0;
    // Perform compares this with the redirect count to tell whether the final answer's header
    // block was complete.
    int finishedAnswers = 0;  // complete header blocks other than 1xx
    bool sinkRefused = false;
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled = false;
};

long StatusOfLine(std::string_view line) {
    std::size_t sp = line.find(' ');
    // Needs three characters after the first space: "HTTP/1.1 200 OK" gives 200, while "HTTP/2 20"
    // or a non-digit code gives 0.
    if (sp == std::string_view::npos || line.size() < sp + 4) return 0;
    std::string_view code = line.substr(sp + 1, 3);
    return IsDigits(code) ? std::strtol(std::string(code).c_str(), nullptr, 10) : 0;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    std::string_view line(data, n);
    // Each call brings one header line. A status line starts a new block and discards the previous
    // one, so after redirects only the last answer's headers remain.
    if (line.starts_with("HTTP/")) {
        t->headers.clear();
        t->inBlock = true;
        t->blockStatus = StatusOfLine(line);
    }
    if (!t->inBlock) return n;  // trailers after a chunked body
    t->headers.append(line);
    if (line == "\r\n" || line == "\n") {
        t->inBlock = false;
        // Interim 1xx blocks such as 100 Continue are not counted; a status that could not be read
        // (0) is.
        if (t->blockStatus < 100 || t->blockStatus >= 200) ++t->finishedAnswers;
    }
    return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    // Returning 0 here equals n, so the library does not treat it as an error.
    if (n == 0) return 0;
    // A declared length over the cap is refused at the body's first piece.
    curl_off_t declared = -1;
    // The declared length is read only at the first piece and stays -1 when none is known. With a
    // cap of 1000, a declared 5000 is refused before the sink sees anything; undeclared pieces of
    // 600 and 600 pass the first to the sink and refuse the second.
    if (t->bodyBytes == 0) curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > t->maxBodyBytes || t->bodyBytes + static_cast<std::int64_t>(n) > t->maxBodyBytes) {
        t->tooLarge = true;
        // Returning less than n makes the library end the transfer with CURLE_WRITE_ERROR;
        // tooLarge and sinkRefused tell Perform which cause it was.
        return 0;
    }
    t->bodyBytes += static_cast<std::int64_t>(n);
    if (!(*t->sink)(std::string_view(data, n))) {
        t->sinkRefused = true;
        return 0;
    }
    return n;
}

// The receive time-out: once connected, the transfer ends when no byte has
// moved either way for the limit (connecting has its own); and the whole
// exchange ends at its total limit, however busy. Called about once a second
// while idle, and as data moves.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK; the flag set just before
    // it tells Perform which limit ended it.
    if (t->cancel && t->cancel->load()) {
        t->cancelled = true;
        return 1;
    }
    SteadyClock::time_point now = SteadyClock::now();
    if (now - t->started >= t->totalLimit) {
        t->tooSlow = true;
        return 1;
    }
    curl_off_t connected = 0;
    curl_easy_getinfo(t->handle, CURLINFO_PRETRANSFER_TIME_T, &connected);
    // The pre-transfer time stays 0 while still connecting, so the idle clock keeps being reset
    // during that phase and only the connect time-out applies to it.
    if (connected == 0 || down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = now;
    }
    if (now - t->lastActivity < t->idleLimit) return 0;
    t->stalled = true;
    return 1;
}

struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// The transfer as the library's own blocking call runs it, but waking every
// few tens of milliseconds, so a cancel ends it at once rather than at the
// library's next once-a-second look.
CURLcode RunTransfer(CURL* c, Transfer& t) {
    // Without a cancel flag the plain blocking call is enough, since cancelling is the only reason
    // for the loop.
    if (!t.cancel) return curl_easy_perform(c);
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_RECV_ERROR;  // until the library says how it ended
    for (int running = 1; running > 0;) {
        if (t.cancel->load()) {
            t.cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        // Drains every queued message; the DONE message carries the transfer's own result code.
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE) code = msg->data.result;
        // Sleeps at most 25 ms waiting for socket activity, which bounds how long a cancel can go
        // unnoticed.
        if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, 25, nullptr) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
    }
    // Detaches the easy handle before the multi handle is destroyed on return, so Perform can
    // still query it.
    curl_multi_remove_handle(multi.get(), c);
    return code;
}

// For requests turned down before any connection; status and headers keep their defaults.
HttpReply Refused(int code, std::string text) {
    HttpReply r;
    r.end = TransferEnd::kNoAnswer;
    r.errorCode = code;
    r.errorText = std::move(text);
    return r;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view TrimField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Trailing CR and LF go too, because raw header lines still end in "\r\n".
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool DeclaresBodyEnd(std::string_view rawHeaders, bool headRequest) {
    const std::size_t firstEnd = rawHeaders.find('\n');
    const long status = StatusOfLine(rawHeaders.substr(0, firstEnd));
    // HEAD answers and 1xx, 204 and 304 answers carry no body, so their end is always known.
    if (headRequest || status == 204 || status == 304 || (status >= 100 && status < 200)) return true;
    bool length = false, chunked = false;
    std::string_view rest = firstEnd == std::string_view::npos ? std::string_view() : rawHeaders.substr(firstEnd + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = TrimField(line.substr(colon + 1));
        // A later Content-Length line overrides an earlier one, and only an all-digit value
        // counts.
        if (SameName(name, "Content-Length")) length = IsDigits(value);
        if (SameName(name, "Transfer-Encoding")) {
            // Chunked only when it is the last coding applied.
            const std::size_t comma = value.rfind(',');
            // "gzip, chunked" counts as chunked; "chunked, gzip" does not.
            chunked = SameName(TrimField(comma == std::string_view::npos ? value : value.substr(comma + 1)), "chunked");
        }
    }
    return length || chunked;
}

bool ValidHeaderLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    // "X-A: b" passes; ":b" and a line without a colon fail, and a space before the colon fails
    // the token test.
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (char c : line.substr(0, colon))
        if (!IsTokenChar(c)) return false;
    for (char c : line.substr(colon + 1))
        if (!IsFieldChar(c)) return false;
    return true;
}

const HttpSettings& CurrentHttpSettings() { return gOverride ? *gOverride : kDefaultSettings; }

void OverrideHttpSettingsForTesting(const HttpSettings* settings) { gOverride = settings; }

std::optional<std::string> RequestUrl(const HttpRequestSpec& spec) {
    std::string name, port;
    if (!SplitHost(spec.host, name, port)) return std::nullopt;
    bool secure = spec.scheme == Scheme::kHttps;
    if (port.empty()) port = secure ? "443" : "80";
    return std::string(secure ? "https://" : "http://") + name + ":" + port + "/" + EscapeObjectName(spec.objectName);
}

HttpReply Perform(const HttpRequestSpec& spec, const BodySink& sink, const HttpSettings& settings) {
    std::optional<std::string> url = RequestUrl(spec);
    // Every check runs before libcurl is touched, so input that is turned down never opens a
    // connection.
    if (!url) return Refused(kErrorBadAddress, "host does not name a peer: " + spec.host);
    if (!ValidVerb(spec.verb)) return Refused(kErrorBadRequest, "verb is not a token: " + spec.verb);
    for (const std::string& line : spec.headerLines)
        if (!ValidHeaderLine(line)) return Refused(kErrorBadRequest, "header line cannot be sent: " + line);

    GlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Refused(CURLE_FAILED_INIT, "no transfer handle");
    CURL* c = curl.get();

    Transfer t;
    t.sink = &sink;
    t.handle = c;
    // A zero or negative limit becomes 1 ms, which ends the transfer almost at once rather than
    // removing the limit.
    t.idleLimit = std::chrono::milliseconds(std::max(1, settings.receiveTimeoutMs));
    t.totalLimit = std::chrono::milliseconds(std::max(1, spec.totalTimeoutMs));
    t.maxBodyBytes = std::max<std::int64_t>(0, spec.maxBodyBytes);
    t.cancel = spec.cancel;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool secure = spec.scheme == Scheme::kHttps;

    // Nothing but the request's own lines: no Accept, no Expect round trip,
    // no form content type slipped in for a body.
    curl_slist* raw = nullptr;
    for (const std::string& line : spec.headerLines) raw = curl_slist_append(raw, line.c_str());
    // An empty "Name:" line makes libcurl drop its own header of that name; "Expect:" also avoids
    // waiting for 100 Continue before sending a body.
    if (!HasHeader(spec.headerLines, "Accept")) raw = curl_slist_append(raw, "Accept:");
    if (!HasHeader(spec.headerLines, "Expect")) raw = curl_slist_append(raw, "Expect:");
    bool hasBody = spec.body && !spec.body->empty();
    if (hasBody && !HasHeader(spec.headerLines, "Content-Type")) raw = curl_slist_append(raw, "Content-Type:");
    std::unique_ptr<curl_slist, SlistDeleter> headerList(raw);

    curl_easy_setopt(c, CURLOPT_URL, url->c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once the request is https, redirects may only go to https; an http request may be redirected
    // to either.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
    // Keeps "../" and "./" sequences in the path as given instead of letting the library collapse
    // them.
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    // Turns the progress callback on; without it OnProgress never runs and neither the idle nor
    // the total limit applies.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
    // Keeps a proxy's CONNECT reply out of OnHeader, so finishedAnswers counts only the server's
    // answers.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

    if (hasBody) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, spec.body->data());
        // POSTFIELDS sends the body as a POST; any other verb replaces the method name on the
        // request line.
        if (spec.verb != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
    } else if (spec.verb == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (spec.verb == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (spec.verb == "POST") {
        // An empty POST still gets Content-Length 0 instead of waiting for a read callback to
        // supply a body.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
    }

    CURLcode code = RunTransfer(c, t);
    if (code == CURLE_ABORTED_BY_CALLBACK && t.stalled) {
        code = CURLE_OPERATION_TIMEDOUT;
        std::snprintf(errorBuffer, sizeof errorBuffer, "no data for %d ms", settings.receiveTimeoutMs);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && t.tooSlow) {
        code = CURLE_OPERATION_TIMEDOUT;
        std::snprintf(errorBuffer, sizeof errorBuffer, "not done within %d ms", spec.totalTimeoutMs);
    }
    if (code == CURLE_WRITE_ERROR && t.tooLarge) {
        t.tooLarge = true;
        code = CURLE_FILESIZE_EXCEEDED;
        std::snprintf(errorBuffer, sizeof errorBuffer, "body longer than %lld bytes",
                      static_cast<long long>(t.maxBodyBytes));
    }

    HttpReply reply;
    reply.errorCode = static_cast<int>(code);
    reply.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    long status = 0, redirects = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &redirects);
    // The final answer's headers arrived when every redirect followed was
    // answered and one more answer completed after them.
    bool answered = status != 0 && t.finishedAnswers == redirects + 1 && code != CURLE_TOO_MANY_REDIRECTS;

    if (code == CURLE_OK) {
        reply.end = TransferEnd::kComplete;
        reply.errorText.clear();
    } else if (t.cancelled) {
        reply.end = TransferEnd::kCancelled;
        reply.errorText = "cancelled";
    } else if (t.tooLarge) {
        reply.end = TransferEnd::kTooLarge;
    } else if (t.tooSlow) {
        reply.end = TransferEnd::kTooSlow;
    } else if (code == CURLE_WRITE_ERROR && t.sinkRefused) {
        reply.end = TransferEnd::kStopped;
    } else if (answered && code == CURLE_OPERATION_TIMEDOUT) {
        reply.end = TransferEnd::kStalled;
    } else if (answered && code == CURLE_PARTIAL_FILE) {
        reply.end = TransferEnd::kCutShort;
    } else if (answered && (code == CURLE_RECV_ERROR || code == CURLE_BAD_CONTENT_ENCODING)) {
        reply.end = TransferEnd::kUnreadable;
    } else {
        reply.end = TransferEnd::kNoAnswer;
    }
    const bool limited = reply.end == TransferEnd::kTooLarge || reply.end == TransferEnd::kTooSlow ||
                         reply.end == TransferEnd::kCancelled;
    // Status and headers come with every end except kNoAnswer; after a cancel or a limit they come
    // only when the final answer's headers had completed.
    if (reply.end != TransferEnd::kNoAnswer && (!limited || answered)) {
        reply.status = status;
        reply.rawHeaders = std::move(t.headers);
        reply.endDeclared = DeclaresBodyEnd(reply.rawHeaders, spec.verb == "HEAD");
    }
    return reply;
}

}  // namespace platform::net
