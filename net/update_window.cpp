/*
 * Shows progress lines in a list box and carries the update server's connection without blocking
 * the interface. Connect starts a non-blocking connect and has the descriptor's readiness posted
 * as WmSocketNotify. EvSocketMessage turns that readiness into the connect's completion or a
 * Receive call. Receive collects the bytes between STX and ETX into reply_. SendText sends one
 * frame and marks a reply as awaited, and Wait then pumps messages until Receive clears waiting_,
 * the time runs out, or the link goes. fill_, started_, reply_, waiting_ and sent_ are shared by
 * these steps, so a command is only sent after Connect has made linkOpen_ true.
 */
#include "net/update_window.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/helpers.h"
#include "core/c_numbers.h"
#include "core/number_text.h"
#include "map/window_helpers.h"
#include "net/update_link.h"
#include "platform/gfx/font.h"
#include "platform/sys/clock.h"
#include "platform/ui/dialog_templates.h"

namespace ui = platform::ui;
namespace pn = platform::net;

void RegisterUpdateWindowTemplate() {
    static bool done = false;
    // The template is registered on the first call, and again whenever the registry no longer
    // holds it.
    if (done && ui::FindDialogTemplate(kUpdateWindowTemplate)) return;
    done = true;
    ui::DialogTemplate t;
    t.id = kUpdateWindowTemplate;
    t.caption = "Messages";
    // Tall enough for its lines in the toolkit's rows, which are taller than the dialog units suppose.
    t.rect = {0, 0, 296, 142};
    t.items.push_back({ui::ControlKind::ListBox, kUpdateWindowList, "", 0, {4, 4, 292, 121}});
    t.items.push_back({ui::ControlKind::Button, kUpdateWindowCancel, "Cancel", 0, {240, 124, 292, 139}});
    ui::RegisterDialogTemplate(std::move(t));
}

// Words are added to the current row while its measured width fits, and a full row is pushed and
// the next one starts with the indent. For example, with widthOf as the length and a width of 8,
// "ab cdefgh ij" becomes "ab", "    cdef", "    gh" and "    ij".
std::vector<std::string> WrapProgressLine(std::string_view line, const std::function<int(std::string_view)>& widthOf,
                                          int width) {
    std::vector<std::string> rows;
    std::string row;
    auto fits = [&](const std::string& text) { return widthOf(text) <= width; };
    auto push = [&] {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(row);
        row = std::string(kUpdateRowIndent);
    };
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t blank = std::min(line.find(' ', at), line.size());
        const std::size_t next = std::min(line.find_first_not_of(' ', blank), line.size());
        const std::string word(line.substr(at, blank - at)), gap(line.substr(blank, next - blank));
        at = next;
        // A row that holds only its indent counts as empty, so at least one character goes on each
        // row even when the width is smaller than that character, and the loop always ends.
        const bool rowHasText = row.size() > (rows.empty() ? 0 : kUpdateRowIndent.size());
        if (rowHasText && !fits(row + word)) push();
        // A word longer than a whole row goes in pieces.
        for (const char c : word) {
            if (row.size() > (rows.empty() ? 0 : kUpdateRowIndent.size()) && !fits(row + c)) push();
            row += c;
        }
        // The blanks stay on the row so that the next fit test counts them; push trims them again.
        row += gap;
    }
    while (row.size() > 0 && row.back() == ' ') row.pop_back();
    // An empty line still gives one empty row, and a last row made only of the indent is dropped
    // once trimmed.
    if (!row.empty() || rows.empty()) rows.push_back(row);
    return rows;
}

std::string SocketErrorText(int error) {
    if (error == ETIMEDOUT) return "Socket Timeout";
    if (error == ECONNREFUSED) return "Socket connection refused";
    return "Socket error";
}

void ShowWinsockError(ui::Window* owner, std::string_view text) {
    ui::MessageBox(owner, text, "WinSock error", ui::Buttons::Ok, ui::Icon::None);
}

namespace {

// The list writes in the template's font, whose size on this screen the
// dialog's units tell: a face of the same kind measured, scaled to them.
std::function<int(std::string_view)> RowWidth(const ui::Dialog& dialog) {
    const auto font = platform::gfx::Font::Create("MS Sans Serif", -13);
    // A width of 400 dialog units spans 100 average characters, so this is the dialog's average
    // character width in pixels.
    const double average = dialog.MapDialogRect({0, 0, 400, 8}).width() / 100.0;
    const int alphabet = font ? font->Width(ui::kBaseUnitAlphabet) : 0;
    if (!font || alphabet <= 0 || average <= 0) {
        const double each = average > 0 ? average * 1.25 : 8.0;  // wider than most letters
        return [each](std::string_view text) { return static_cast<int>(std::ceil(text.size() * each)); };
    }
    // This scales the face's width over the 52 characters of the alphabet to the dialog's average.
    // For example, an average of 7 and an alphabet width of 312 give 7*52/312, about 1.17.
    const double scale = average * 52.0 / alphabet;
    return [font, scale](std::string_view text) { return static_cast<int>(std::ceil(font->Width(text) * scale)); };
}

// What a row may take of the list: its borders, a scroll bar and the row's
// own margins stay free.
int ListRowRoom(const ui::Dialog& dialog, const ui::ListBox& box) {
    // This reserves 16 dialog units plus 24 pixels; the floor of 1 keeps the width positive so
    // that wrapping still ends.
    const int margins = dialog.MapDialogRect({0, 0, 16, 8}).width() + 24;
    return std::max(1, box.rect().width() - margins);
}

}  // namespace

updateWindow::updateWindow(ui::Window* owner, UpdateLink* link)
    : ui::Dialog((RegisterUpdateWindowTemplate(), owner), kUpdateWindowTemplate), link_(link) {}

updateWindow::~updateWindow() {
    *alive_ = false;
    CloseSocket();
    if (link_) link_->WindowGone();
}

const ui::ResponseTable& updateWindow::Table() {
    using R = ui::ResponseTableOf<updateWindow, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Message(WmSocketNotify, &updateWindow::EvSocketMessage),
    });
    return table;
}

void updateWindow::SetupWindow() {
    ui::Dialog::SetupWindow();
    SetCaption("Update");
}

void updateWindow::CmCancel() {
    if (!link_) {
        CloseWindow(ui::IdCancel);  // the update is over: its reason has been read
        return;
    }
    // A second Cancel while the update is stopping does nothing.
    if (link_->cancelled()) return;
    MessageText("Cancel: the update stops");
    link_->Cancel();
}

ui::ListBox* updateWindow::list() const { return Item<ui::ListBox>(kUpdateWindowList); }

void updateWindow::Message(const char* format, ...) {
    char text[1024];
    CNumbersScope numbers;
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageText(text);
}

void updateWindow::MessageText(std::string_view text) {
    const platform::CivilTime now = platform::Clock().UtcNow();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d: ", now.hour, now.minute, now.second);
    std::string line = stamp;
    line += text;
    if (echo_) echo_(line);
    // Only the text is tested, not the stamp in front of it.
    if (text.starts_with("Problem")) failed_ = true;
    ui::ListBox* box = list();
    if (!box) return;
    // A line wider than the list is wrapped onto rows of its own, or its end,
    // often the reason, is cut off at the list's right edge.
    for (const std::string& row : WrapProgressLine(line, RowWidth(*this), ListRowRoom(*this, *box))) {
        // The oldest row goes first, so the list never holds more than kUpdateListMaxLines rows.
        if (box->count() >= kUpdateListMaxLines) box->DeleteString(0);
        box->AddString(row);
    }
    // The newest line in full on the list's last row: as many rows as its height holds.
    const int rows = std::max(1, box->rect().height() / std::max(1, box->itemHeight()));
    box->SetTopIndex(std::max(0, box->count() - std::min(rows, kUpdateListShownLines)));
}

void updateWindow::EvClose() {
    // While its update runs the close box only hides it; after, it goes.
    if (link_) Show(ui::ShowCommand::Hide);
    else CloseWindow(ui::IdCancel);
}

void updateWindow::CloseSocket() {
    // The descriptor is unwatched before it is closed, so that no later notification names a
    // closed descriptor.
    if (socket_.valid()) ui::UnwatchDescriptor(socket_.fd());
    socket_.Close();
    linkOpen_ = false;
    connecting_ = false;
}

bool updateWindow::Connect(const std::string& host, int port) {
    // A new connection starts with no partial reply.
    fill_ = 0;
    started_ = false;
    if (socket_.Open() != 0) {
        ShowWinsockError(this, "Open: Error opening socket.  Exiting");
        MessageText("Open: Error opening socket.  Exiting");
        return false;
    }
    std::string name = host;
    if (auto split = pn::SplitHostPort(host)) {
        name = split->host;
        if (split->port) port = split->port;
    }
    std::vector<std::uint32_t> addresses;
    // A name that begins with a digit is taken as a dotted address; any other name is looked up.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
        auto address = pn::ParseDottedAddress(name);
        if (!address) {
            ShowWinsockError(this, "Open: inet_addr failed.  Exiting.");
            MessageText("Open: inet_addr failed.  Exiting.");
            CloseSocket();
            return false;
        }
        // The name is only for the record: an address without one still connects.
        hostName_ = pn::LookUpAddress(*address).value_or(name);
        addresses.push_back(*address);
    } else {
        addresses = pn::LookUpHost(name);
        hostName_ = name;
    }
    // The port is checked after host may have replaced it, and only the first address is tried.
    if (addresses.empty() || port < 1 || port > 65535) {
        Message("No link to %s.  Exiting.", host.c_str());
        CloseSocket();
        return false;
    }
    // Write readiness is what reports that the non-blocking connect has finished.
    if (!ui::WatchDescriptor(socket_.fd(), *this, WmSocketNotify, ui::kWatchRead | ui::kWatchWrite)) {
        Message("Error %d creating async events.  Closing.", errno);
        CloseSocket();
        return false;
    }
    const int r = socket_.Connect({addresses.front(), static_cast<std::uint16_t>(port)});
    // EINPROGRESS and EAGAIN mean that the connect goes on in the background.
    if (r != 0 && r != EINPROGRESS && r != EAGAIN) {
        Message("Connection error %d.", r);
        CloseSocket();
        return false;
    }
    MessageText("Socket connection initiated.  Waiting for completion.");
    connecting_ = true;
    return true;
}

ui::Result updateWindow::EvSocketMessage(ui::WParam fd, ui::LParam ready) {
    // Notifications for a closed socket, or for another descriptor, are ignored.
    if (!socket_.valid() || static_cast<int>(fd) != socket_.fd()) return 0;
    const auto bits = static_cast<std::uint32_t>(ready);
    int error = 0;
    if (connecting_ && (bits & (ui::kWatchWrite | ui::kWatchError))) error = socket_.ConnectResult();
    else if (bits & ui::kWatchError) error = socket_.ConnectResult();
    // An error bit without read or write readiness counts as EIO, even when the connect reports no
    // error.
    if (error == 0 && (bits & ui::kWatchError) && !(bits & (ui::kWatchRead | ui::kWatchWrite))) error = EIO;
    if (error != 0) {
        if (error == ECONNREFUSED) MessageText("Connection refused.  Closing socket.");
        else Message("Error %d on the connection.  Closing socket", error);
        ShowWinsockError(this, "WmSocketMsg error.  Closing socket");
        CloseSocket();
        return 0;
    }
    if (connecting_ && (bits & ui::kWatchWrite)) {
        MessageText("Connection complete!!");
        int e = 0;
        if (auto l = socket_.LocalEndpoint(&e)) local_ = *l;
        else {
            Message("getsockname error: %d", e);
            ShowWinsockError(this, "getsockname error");
        }
        if (auto p = socket_.PeerEndpoint(&e)) peer_ = *p;
        else Message("getpeername error: %d", e);
        linkOpen_ = true;
        connecting_ = false;
        // From now on only arriving data matters.
        ui::WatchDescriptor(socket_.fd(), *this, WmSocketNotify, ui::kWatchRead);
    }
    if ((bits & ui::kWatchRead) && socket_.valid()) Receive();
    return 0;
}

int updateWindow::Receive() {
    // This guards against re-entry. Clear resets the flag on every return below.
    if (receiving_) {
        MessageText("ReadSocket SENTRY");
        return 0;
    }
    receiving_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{receiving_};
    int error = 0;
    // One byte of the buffer always stays free.
    const long n = socket_.Receive(buffer_.data() + fill_, buffer_.size() - 1 - fill_, &error);
    if (n < 0) {
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return 0;
        if (error == EALREADY) {
            MessageText("Blocking Call in progress.  Try again later");
            return 0;
        }
        Message("Error %d on recv() call.  Closing.", error);
        ShowWinsockError(this, "recv() error");
        CloseSocket();
        return 0;
    }
    if (n == 0) {
        // The peer has gone: stop watching a socket that would stay readable.
        MessageText("Connection closed by the server.");
        CloseSocket();
        return 0;
    }
    // Bytes before the reply's STX are dropped.
    std::size_t at = fill_;
    fill_ += static_cast<std::size_t>(n);
    if (!started_) {
        // Only the newly received bytes are searched; without an STX the whole chunk is dropped.
        const void* stx = std::memchr(buffer_.data() + at, kStx, fill_ - at);
        if (!stx) {
            fill_ = 0;
            return static_cast<int>(n);
        }
        const std::size_t from = static_cast<std::size_t>(static_cast<const char*>(stx) - buffer_.data()) + 1;
        // The bytes after the STX move to the start, so the reply always begins at index 0.
        std::memmove(buffer_.data(), buffer_.data() + from, fill_ - from);
        fill_ -= from;
        at = 0;
        started_ = true;
    }
    // For example, receiving "xx", STX, "OK", ETX gives reply_ "OK". Any bytes after the ETX are
    // discarded with fill_.
    if (const void* etx = std::memchr(buffer_.data() + at, kEtx, fill_ - at)) {
        reply_.assign(buffer_.data(), static_cast<std::size_t>(static_cast<const char*>(etx) - buffer_.data()));
        waiting_ = false;
        fill_ = 0;
        started_ = false;
        return static_cast<int>(n);
    }
    // A full buffer without an ETX drops the partial reply; the wait goes on until it runs out.
    if (fill_ >= buffer_.size() - 1) {
        Message("Problem in buffer. nchar: %u", static_cast<unsigned>(fill_));
        fill_ = 0;
        started_ = false;
    }
    return static_cast<int>(n);
}

int updateWindow::SendFrame(std::string_view payload, std::string_view command) {
    if (!linkOpen_) return 0;
    const std::string frame = FrameCommand(command, payload);
    std::size_t done = 0;
    // A frame is small: a send buffer that stays full means a dead peer.
    while (done < frame.size()) {
        int error = 0;
        const long n = socket_.Send(std::string_view(frame).substr(done), &error);
        if (n < 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int>(frame.size());
}

bool updateWindow::SendText(std::string_view command, std::string_view payload) {
    // Leftovers of an earlier reply are cleared, so they cannot end this one.
    reply_.clear();
    fill_ = 0;
    started_ = false;
    sent_ = SendFrame(payload, command) > 0;
    waiting_ = sent_;
    // The result is inverted: it is true when nothing went out, and no reply is then awaited.
    return !sent_;
}

bool updateWindow::SendNumber(std::string_view command, double value) {
    // The server reads "%lg" as written in the C locale.
    return SendText(command, FormatGeneral(value));
}

std::optional<std::string> updateWindow::Wait(int seconds) {
    if (!sent_) return std::nullopt;
    const std::uint32_t start = platform::Clock().TickCount();
    // This holds a share of the flag so that it outlives the window if a pumped message deletes
    // the window.
    const std::shared_ptr<bool> alive = alive_;
    while (waiting_) {
        // The tick count is in milliseconds; unsigned subtraction survives its wrap. Because the
        // test is strictly greater, 5 seconds gives up only when 6 whole seconds have passed.
        const std::uint32_t elapsed = (platform::Clock().TickCount() - start) / 1000;
        if (elapsed > static_cast<std::uint32_t>(seconds) || !socket_.valid() || (link_ && link_->cancelled())) {
            waiting_ = false;
            sent_ = false;
            return std::nullopt;
        }
        // Pumping lets WmSocketNotify reach Receive, which clears waiting_ when the ETX arrives.
        DelayPumping(100);
        if (!*alive) return std::nullopt;  // deleted by a message of the pump
    }
    // A second Wait without a new command returns none.
    sent_ = false;
    return reply_;
}
