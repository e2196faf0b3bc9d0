// The terminal the progress line is drawn on.

#ifndef VELMAR_CLI_TERMINAL_H_
#define VELMAR_CLI_TERMINAL_H_

#include <cstddef>

namespace htmlcompress {

// Makes a Windows console show the command's UTF-8 text and understand the
// escape code that clears a line; does nothing elsewhere. Returns whether
// escape codes work on standard error.
bool PrepareTerminal();

// The width of the terminal that standard error is on, in columns; 80 when
// it cannot be told.
std::size_t TerminalWidth();

}  // namespace htmlcompress

#endif  // VELMAR_CLI_TERMINAL_H_
