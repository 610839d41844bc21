#include "platform/ui/app.h"

#include <algorithm>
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

ModalRun::~ModalRun() { std::erase(ModalRuns(), this); }

void ModalRun::End() {
    if (ended_) return;
    ended_ = true;
    if (end_) end_();
}

void EndModalLoops() {
    gModalLoopsEnded = true;
    // Innermost first; an end may start no new run, but copy in case it closes one.
    std::vector<ModalRun*> runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (std::find(ModalRuns().begin(), ModalRuns().end(), *it) != ModalRuns().end()) (*it)->End();
    }
}

bool ModalLoopsEnded() { return gModalLoopsEnded; }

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
