// The program's standard input, output and error: kept open, and whether output is a
// terminal.
#pragma once

namespace velmora {

// Opens the null device on each of the three standard descriptors that is closed, so that
// the next descriptor the program opens (a pipe, a file) never takes the place of one and
// gets the lines meant for it; the signal watch's pipe would read an error line as signals.
// On Windows, puts std::cout and std::cerr on the standard handles' sinks (streams/output_sink.h).
// Returns whether standard output was open. Call first in main, before any other thread.
bool KeepStandardStreamsOpen() noexcept;

// Gives a run without a window somewhere to write, and says whether it has one. `outputWasOpen`
// is KeepStandardStreamsOpen's answer. On POSIX that is all. On Windows, where a program
// started from a console shell gets no standard handles, it attaches to the parent's console
// and opens standard output, and standard error when it has none either, on it.
bool OpenConsoleOutput(bool outputWasOpen) noexcept;

// True when standard output is a terminal, where a status line can be rewritten in place;
// false for a pipe, a file or the null device.
bool StandardOutputIsTerminal() noexcept;

}  // namespace velmora
