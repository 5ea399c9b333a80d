// The printer on Linux: a print command that reads the listing on its
// standard input, as mail readers and editors print. The command is named
// by the environment variable VELMOR_PRINTER (for example "lpr -P office"
// or "tee -a listing.txt"), else it is "lpr". It is started directly, its
// words as the argument list, never through a shell, and no file name is
// ever put on its command line: what it prints arrives on its input.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace viewer {

// The words of a print command: split at blanks and tabs; single quotes
// keep their text as it is, double quotes keep blanks and take \" and \\,
// a backslash outside quotes keeps the next character. No expansions.
// Returns false (words left empty) for an unclosed quote or a trailing
// backslash.
bool split_command(const std::string& text, std::vector<std::string>& words);

// The words of the print command in force: VELMOR_PRINTER when it is set
// and holds a word, else "lpr". Empty when VELMOR_PRINTER cannot be split.
std::vector<std::string> printer_command();

// True when the print command can be started: its program is an
// executable file, named by a path or found along PATH.
bool printer_ready();

// One run of the print command, its standard input a pipe from us.
// While the command does not take what is sent, or does not end, the
// job asks this every tenth of a second whether the user gave up (Esc).
using GiveUpTest = bool (*)();

// The longest part of a line of the command's errors that is kept.
inline constexpr size_t ERROR_LINE_KEPT = 512;

struct PrintJob {
  pid_t pid = -1;         // the command, and its process group
  int input = -1;         // our end of the pipe, not blocking
  int errors = -1;        // our end of the pipe of its errors, not blocking
  bool failed = false;    // a write did not get through
  bool given_up = false;  // the user stopped a command that did not go on
  GiveUpTest give_up = nullptr;
  std::string error_part;  // the errors' line being read, its start only
  std::string error_line;  // the last line of the errors that is not blank
};

// Starts the print command, its output sent to /dev/null and its errors
// into a pipe read as the job goes on, keeping only the last line, so
// neither disturbs the screen nor fills a disk. The command runs in a
// process group of its own, which is signalled whole (SIGTERM) on Esc and
// on every signal that ends velmor while the command runs, and at exit();
// should velmor die by SIGKILL, the command itself gets SIGTERM from the
// kernel. `give_up` may be null (then the job waits as long as the
// command takes). Returns false when it cannot start.
bool open_printer(PrintJob& job, GiveUpTest give_up = nullptr);

// Sends bytes to the command. A command that has gone away makes the job
// failed (EPIPE); SIGPIPE never ends velmor. A command that takes nothing
// while the user gives up makes it failed and given up. Returns false once
// failed.
bool send_to_printer(PrintJob& job, const char* bytes, size_t length);

// Closes the command's input and waits for it to end; one that does not
// end while the user gives up (or that was given up before) is stopped
// with its group: SIGTERM, and SIGKILL two seconds later. Once the command
// has ended, what it left running in its group gets SIGTERM. True when
// every byte got through and the command ended by itself with status 0.
// Leaves in `error_line` the last line that is not blank of what the
// command wrote on its standard error (without the blanks around it).
bool close_printer(PrintJob& job);

}  // namespace viewer
