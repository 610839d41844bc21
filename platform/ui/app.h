#pragma once
// The application: owns the main window, runs the message loop and is the last
// stop of the command route (its own response table).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/frame.h"
#include "platform/ui/response.h"

namespace platform::ui {

class Application : public CommandTarget {
public:
    explicit Application(std::string name);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application, or nullptr.
    static Application* Instance();
    const std::string& name() const { return name_; }

    // InitMainWindow, then the main window is created and shown with the show
    // command, then the loop runs until the main window is destroyed. 1 when
    // there is no main window to run.
    int Run();
    void SetMainWindow(std::unique_ptr<Frame> frame);
    Frame* mainWindow() const { return main_.get(); }
    void SetShowCommand(ShowCommand how) { show_ = how; }

protected:
    virtual void InitMainWindow() {}

private:
    friend class Window;
    void MainWindowDestroyed();
    Frame* ReleaseMainWindow() { return main_.release(); }

    std::string name_;
    std::unique_ptr<Frame> main_;
    ShowCommand show_ = ShowCommand::Show;
};

// The program is ending (SIGTERM) and nobody is there to answer: every modal
// run under way (dialogs, message boxes, the file and font dialogs) ends as
// if cancelled, innermost first, each once the one inside it has returned;
// each one started later returns Cancel without showing.
void EndModalLoops();
bool ModalLoopsEnded();
// What a box answers when the program's end closes it: Cancel where it has
// one, else the answer that does nothing.
int EndedBoxAnswer(Buttons buttons);
// For tests starting over in one process: runs are no longer ended.
void ForgetModalLoopsEnded();
// Whether a modal run is under way.
bool ModalLoopRunning();

// A backend's modal run, listed for its lifetime so that EndModalLoops can end it.
class ModalRun {
public:
    explicit ModalRun(std::function<void()> end);
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;
    void End();

private:
    std::function<void()> end_;
    bool ended_ = false;
};

}  // namespace platform::ui
