#include "target/runner/show_runner.h"

#include <cstdio>
#include <exception>

#include "target/runner/live_host.h"
#include "target/runner/options.h"
#include "target/runner/output_guard.h"
#include "target/runner/printable.h"
#include "target/services/kit/kit.h"

namespace target {

ShowRunner::ShowRunner(MachineConfig config, Host& host, std::optional<std::string> tracePath)
    : config_(std::move(config)), host_(host), tracePath_(std::move(tracePath)) {}

ShowRunner::~ShowRunner() = default;

bool ShowRunner::PowerOn() {
  machine_.reset();  // its kit and files go before the next one's come
  machine_ = std::make_unique<Machine>(config_, host_);
  if (tracePath_ && !machine_->trace().OpenFile(*tracePath_)) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", Printable(*tracePath_).c_str());
    return false;
  }
  return true;
}

int ShowRunner::RunShow(const std::function<void()>& show, const std::function<void()>& restart) {
  int code = 0;
  for (bool again = true; again;) {
    again = false;
    const MachineInstallation installed(*machine_);
    try {
      show();
      code = 0;
    } catch (const ProgramExit& exit) {
      code = exit.code;
    } catch (const ShowRestart&) {
      if (restart) {
        restart();
        again = true;
      } else {
        std::fprintf(stderr, "xmas93: internal error: a restart this run cannot make\n");
        code = kExitInternal;
      }
    } catch (const std::exception& error) {  // 70, and the run's files still closed
      std::fprintf(stderr, "xmas93: internal error: %s\n", error.what());
      code = kExitInternal;
    }
  }
  machine_->ScanOutLastFrame();  // its last lines often come after the last retrace
  return code;
}

int ShowRunner::Finish(int code) {
  machine_->kit().FlushPull();  // a stream pulled by emulated time lasts as long as the run
  machine_->kit().Stop();
  machine_->kit().PullByEmulatedTime(nullptr);
  machine_->console().FlushMirrorIfPending();
  if (!machine_->trace().Close()) {  // a full disk: the trace is not whole
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", Printable(tracePath_.value_or("")).c_str());
    if (tracePath_) RemoveFailedOutput(*tracePath_);
    if (code == 0) code = kExitCannotWrite;
  }
  return code;
}

}  // namespace target
