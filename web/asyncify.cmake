# Which functions Asyncify leaves alone. The show yields to the browser from one import,
# xmas93_web_yield, reached through the host's virtual calls and std::function hooks (the live
# run's wait for the clock, the scripted run's turn at a retrace). Asyncify cannot see through
# an indirect call, nor through the invoke_* wrappers that every call with an exception
# cleanup goes by, so it instruments nearly everything that may sit on the stack.
#
# A function listed here is not instrumented and counts as never yielding. That is only right
# for code from which no path leads back to the yield: a yield under such a function would
# resume the page with that frame lost. So the list names whole subsystems that cannot reach
# the host, the runner or the show (their headers include nothing of them), never the show's
# path itself; anything new and not listed stays instrumented, which is slower but correct.
# A link with -sASSERTIONS=1 traps when a yield unwinds through a listed function: the checked
# page (page.cmake) is one, yielding at every retrace of a scripted run, and checked.test.js
# walks it through the show's paths.
#
# Names are as they stand in the module's name section (demangled); `*` matches anything.
# Brackets must pair up, as the linker splits the list at commas outside them. Patterns start
# at a namespace so that a std::function wrapper of the show's own lambdas, whose name
# mentions these types, is never matched.
set(XMAS93_ASYNCIFY_REMOVE
  # The music: the module's parser, the replayer and its mixers, the output chain (resampler,
  # speaker filter, WAV writer). These folders include only each other and the standard
  # library; their indirect calls are their own mixing lambdas.
  "target::sound::*"
  "target::audio::*"
  # The kit's host stream: renders the chain into a chunk and hands it to the sink, which the
  # page sets to a copy into its own buffer (or none); neither calls back into the machine.
  # Not the kit's reading of the module file: it charges the machine's time for each DOS call,
  # and a retrace reached there is the host's turn, so it may yield.
  "target::SoundKit::RenderHostAudio*"
  "target::SoundKit::PullUpTo*"
  "target::SoundKit::FlushPull*"
  "target::SoundKit::PullByEmulatedTime*"
  "target::SoundKit::musicView*"
  "target::SoundKit::Playback::*"
  # The trace file (a FILE and strings) and the DOS file table (the C library's file calls and
  # std::filesystem; its watcher counts opened files for the progress view, and returns). The
  # DOS calls that charge the time of a file access are the show's, outside the table.
  "target::Trace::*"
  "target::DosFiles::*"
  # The picture conversions, for the page's canvas and its screenshots.
  "target::FrameToArgb*"
  "target::ScaleImage*"
  # Allocation: operator new calls the new-handler indirectly, and none is ever installed
  # (running out throws bad_alloc). Without this, everything that allocates counts as yielding.
  "operator new*"
  # The checked page's own test fixture (web_api.cpp), a yield under a frame left alone on
  # purpose; the page has no such function.
  "target::YieldUnderFrameLeftAlone()"
  # Locks never wait in a page with one thread.
  "std::__2::mutex::*"
  # Throwing and catching: the exceptions' constructors, the throw helpers, the type matching
  # of a catch. Exceptions unwind by JavaScript, not by Asyncify, and call nothing of ours.
  "std::terminate()"
  "std::__2::__throw_*"
  "*::__throw_length_error() const"
  "*::__throw_out_of_range() const"
  "std::logic_error::*"
  "std::length_error::*"
  "std::out_of_range::*"
  "std::runtime_error::*"
  "std::__2::system_error::*"
  "__cxa_*"
  "__cxxabiv1::*"
  "__dynamic_cast"
  # Strings: copying and growing call only operator new and the throw helpers above.
  "std::__2::basic_string<*>*"
  "std::__2::to_string*"
  # The standard library's formatting and parsing: streams, locales and their facets
  # (their indirect calls are the facets' and stream buffers' virtuals), std::filesystem, and
  # the C library's printf and scanf families (whose indirect calls are the FILE's own write
  # and read functions, ending in the runtime's console output).
  "std::__2::__fs::filesystem::*"
  "std::__2::locale::*"
  "void std::__2::locale::*"
  "std::__2::ios_base*"
  "std::__2::basic_ios*"
  "std::__2::basic_ostream*"
  "std::__2::basic_istream*"
  "std::__2::basic_istringstream*"
  "std::__2::basic_stringbuf*"
  "std::__2::basic_streambuf*"
  "virtual thunk to std::__2::basic_*"
  "std::__2::istreambuf_iterator*"
  "std::__2::ostreambuf_iterator*"
  "std::__2::num_get*"
  "std::__2::num_put*"
  "std::__2::__num_get*"
  "std::__2::__num_put*"
  "std::__2::numpunct*"
  "std::__2::moneypunct*"
  "std::__2::money_*"
  "std::__2::__money_*"
  "std::__2::time_*"
  "std::__2::__time_*"
  "std::__2::messages*"
  "std::__2::collate*"
  "std::__2::ctype*"
  "std::__2::codecvt*"
  "std::__2::__libcpp_*"
  "printf_core"
  "fmt_fp"
  "pop_arg"
  "out"
  "pad"
  "*printf"
  "__vfprintf_internal"
  "fwrite"
  "__fwritex"
  "fputc"
  "fflush"
  "__overflow"
  "*scanf"
  "__floatscan"
  "scanexp"
  "__shgetc"
  "__toread"
  "strtod"
  "strtox*")

# One name a line, as emcc reads a list from a file (the names hold commas and blanks). Written
# only when it changes, and a dependency of the link, so an edit here links the module again.
set(XMAS93_ASYNCIFY_REMOVE_FILE ${CMAKE_BINARY_DIR}/asyncify-remove.txt)
list(JOIN XMAS93_ASYNCIFY_REMOVE "\n" remove_lines)
file(CONFIGURE OUTPUT ${XMAS93_ASYNCIFY_REMOVE_FILE} CONTENT "${remove_lines}\n" @ONLY)
unset(remove_lines)
