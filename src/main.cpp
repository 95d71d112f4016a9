// xmas93: parses the machine options and runs the show on the chosen front end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/entry.h"
#include "data/data_files.h"
#include "target/frontends/headless/headless_run.h"
#include "target/runner/abrupt_end.h"
#include "target/runner/options.h"
#include "target/runner/run_lock.h"
#include "target/runner/settings_file.h"
#include "target/services/show_directory.h"
#ifdef XMAS93_HAVE_WINDOW
#include "target/frontends/window/window_run.h"
#include "target/frontends/window/window_settings.h"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = target::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "xmas93: %s\nUsage: xmas93 [machine options] [--] [WHIM]  (see xmas93 --help)\n",
                 error.c_str());
    return target::kExitUsage;
  }
  if (options->help) {
    std::fputs(target::HelpText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("xmas93 %s\n", XMAS93_VERSION);
    return 0;
  }
  int exitCode = 0;
  if (!options->headless) {  // the window's own settings are kept in a file; headless runs never read it
    options = target::OptionsWithSettings(args, target::SettingsPath(std::getenv), error, exitCode);
    if (!options) {
      std::fprintf(stderr, "xmas93: %s\n", error.c_str());
      return exitCode;
    }
  }
#ifdef XMAS93_HAVE_WINDOW
  if (!options->headless && options->audioDevice == "list")
    return target::ListAudioDevices() ? 0 : target::kExitNoDisplay;
#endif
  // The machine side knows the show's files only from here: where its data is, what it writes.
  options->machine.dataFiles.assign(kDataSetFiles.begin(), kDataSetFiles.end());
  options->machine.temporaryFiles = {std::string(kPictureTemp), std::string(kPicture2Temp), std::string(kPaletteTemp)};
  const auto showDirectory = target::ShowDirectory::Choose(options->machine, options->directoryGiven,
                                                           target::DataSetsBesideProgram(), error, exitCode);
  if (!showDirectory) {
    std::fprintf(stderr, "xmas93: %s\n", error.c_str());
    return exitCode;
  }
  if (!showDirectory->scratch().empty()) target::RemoveAtAbruptEnd(showDirectory->scratch());
  // A run that writes beside the data (not into a scratch directory of its own) has it alone.
  const auto lock = showDirectory->scratch().empty() ? target::RunLock::Take(options->machine.directory, error)
                                                     : target::RunLock::None();
  if (!lock) {
    std::fprintf(stderr, "xmas93: %s\n", error.c_str());
    return target::kExitBusy;
  }
  if (options->headless) return target::RunHeadless(*options, [] { ProgramEntry(); });
#ifdef XMAS93_HAVE_WINDOW
  return target::RunWindow(*options, [] { ProgramEntry(); });
#else
  std::fprintf(stderr, "xmas93: this build has no window front end (SDL2); try --headless\n");
  return target::kExitNoDisplay;
#endif
}
