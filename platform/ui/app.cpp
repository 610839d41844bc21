#include "platform/ui/app.h"

#include <vector>

#include "platform/ui/backend.h"

namespace platform::ui {
namespace {
Application* gApplication = nullptr;
bool gModalLoopsEnded = false;

// Innermost last.
std::vector<ModalRun*>& ModalRuns() {
    static std::vector<ModalRun*> runs;
    return runs;
}
}  // namespace

ModalRun::ModalRun(std::function<void()> end) : end_(std::move(end)) { ModalRuns().push_back(this); }

ModalRun::~ModalRun() {
    std::erase(ModalRuns(), this);
    // The toolkit leaves only the innermost loop: a run that returned after
    // the end ends the next one out, however deep they stand.
    if (gModalLoopsEnded && !ModalRuns().empty()) ModalRuns().back()->End();
}

void ModalRun::End() {
    if (ended_) return;
    ended_ = true;
    if (end_) end_();
}

void EndModalLoops() {
    gModalLoopsEnded = true;
    // Only the innermost: an outer loop ended now would not return while the
    // inner one runs, and the inner one ends the next as it goes.
    if (!ModalRuns().empty()) ModalRuns().back()->End();
}

bool ModalLoopsEnded() { return gModalLoopsEnded; }

int EndedBoxAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return IdOk;
        case Buttons::YesNo: return IdNo;
        case Buttons::AbortRetryIgnore: return IdAbort;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
        case Buttons::RetryCancel: return IdCancel;
    }
    return IdCancel;
}

void ForgetModalLoopsEnded() { gModalLoopsEnded = false; }

bool ModalLoopRunning() { return !ModalRuns().empty(); }

Application::Application(std::string name) : name_(std::move(name)) { gApplication = this; }

Application::~Application() {
    main_.reset();
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::Instance() { return gApplication; }

int Application::Run() {
    InitMainWindow();
    if (!main_ || !main_->Create()) return 1;
    // The main window can be gone already: SIGTERM during a box its set-up showed.
    if (!main_) return 0;
    main_->Show(show_);
    return backend::RunLoop(*this);
}

void Application::SetMainWindow(std::unique_ptr<Frame> frame) { main_ = std::move(frame); }

void Application::MainWindowDestroyed() {
    delete main_.release();
    backend::QuitLoop(0);
}

}  // namespace platform::ui
