// The printer as a print command: splitting its words, starting it without
// a shell, feeding it the listing, and whether it is ready.
#include "print/printer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "terminal.h"

namespace viewer {

namespace {

constexpr const char* PRINTER_VARIABLE = "VELMOR_PRINTER";
constexpr const char* DEFAULT_PRINTER = "lpr";
constexpr int GIVE_UP_POLL_MS = 100;
constexpr int QUICK_LOOKS = 50;
constexpr int QUICK_LOOK_MS = 10;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool executable_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Holds SIGPIPE back while a write runs; one raised by a write to a
// command that has gone is taken off again, so it never reaches the
// handlers that would end velmor.
struct SigpipeHeld {
  sigset_t pipe_only;
  sigset_t before;
  SigpipeHeld() {
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_only, &before);
  }
  ~SigpipeHeld() {
    timespec now = {0, 0};
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE))
      sigtimedwait(&pipe_only, nullptr, &now);
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
};

void pause_a_moment(int ms) {
  timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// Milliseconds of a clock that only goes forward.
long now_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The process group of the command that runs, 0 when none: what the
// program's end signals, from a fatal signal's handler or from exit().
volatile sig_atomic_t running_group = 0;

void end_running_group() {
  pid_t group = running_group;
  if (group > 0) kill(-group, SIGTERM);
}

void watch_group(pid_t group) {
  static bool hooked = false;
  if (!hooked) {
    std::atexit(end_running_group);
    console::set_fatal_signal_hook(end_running_group);
    hooked = true;
  }
  running_group = group;
}

// Takes the end of a line of the command's errors: the line, without the
// blanks around it, is the last one unless it is blank.
void end_error_line(PrintJob& job) {
  const char* blanks = " \t\r\f\v";
  size_t first = job.error_part.find_first_not_of(blanks);
  if (first != std::string::npos) {
    size_t last = job.error_part.find_last_not_of(blanks);
    job.error_line = job.error_part.substr(first, last + 1 - first);
  }
  job.error_part.clear();
}

// Takes bytes of the command's errors, keeping only the start of each
// line (ERROR_LINE_KEPT bytes) and, of the lines, only the last.
void take_errors(PrintJob& job, const char* bytes, size_t length) {
  const char* end = bytes + length;
  while (bytes < end) {
    const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
    const char* stop = newline != nullptr ? newline : end;
    size_t room = ERROR_LINE_KEPT - std::min(job.error_part.size(), ERROR_LINE_KEPT);
    job.error_part.append(bytes, std::min(room, static_cast<size_t>(stop - bytes)));
    if (newline == nullptr) break;
    end_error_line(job);
    bytes = newline + 1;
  }
}

// Reads what waits in the pipe of the command's errors; closes it once
// every writer has closed it.
void read_errors(PrintJob& job) {
  char bytes[16384];
  while (job.errors >= 0) {
    ssize_t got = read(job.errors, bytes, sizeof bytes);
    if (got > 0) {
      take_errors(job, bytes, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    close(job.errors);
    job.errors = -1;
  }
}

// Waits at most `ms` for errors to read (the whole time when there is no
// pipe any more) and reads them.
void wait_on_errors(PrintJob& job, int ms) {
  if (job.errors < 0) {
    pause_a_moment(ms);
    return;
  }
  pollfd ready = {job.errors, POLLIN, 0};
  if (poll(&ready, 1, ms) > 0) read_errors(job);
}

// True once the command has ended (or cannot be waited for); it is left
// to be waited for, so that its process group stays its own meanwhile.
bool command_ended(pid_t pid) {
  siginfo_t info = {};
  int result;
  do result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  while (result < 0 && errno == EINTR);
  return result < 0 || info.si_pid == pid;
}

// Ends a command the user gave up on, with its group: SIGTERM, then after
// two seconds SIGKILL. Reading its errors meanwhile.
void stop_group(PrintJob& job) {
  kill(-job.pid, SIGTERM);
  long deadline = now_ms() + 2000;
  while (now_ms() < deadline) {
    if (command_ended(job.pid)) return;
    wait_on_errors(job, GIVE_UP_POLL_MS);
  }
  kill(-job.pid, SIGKILL);
}

// What the child runs between fork and exec: only calls that are safe
// there. The command leads a process group of its own, gets SIGTERM when
// velmor dies, starts with every signal at its default and none held
// (whatever the terminal layer set up for velmor), and reports a failed
// exec through `report`.
[[noreturn]] void run_command(char* const* argv, pid_t parent, int input, int errors, int report) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);  // velmor died before the line above
  dup2(input, STDIN_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &fallback, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(argv[0], argv);
  int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool split_command(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool in_word = false;
  bool unclosed = false;
  size_t i = 0;
  while (i < text.size() && !unclosed) {
    char c = text[i];
    if (is_blank(c)) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) {
        unclosed = true;
        break;
      }
      word.append(text, i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
          ++i;
        word += text[i++];
      }
      if (i == text.size()) unclosed = true;
      ++i;
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        unclosed = true;
        break;
      }
      word += text[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  if (unclosed) {
    words.clear();
    return false;
  }
  if (in_word) words.push_back(word);
  return true;
}

std::vector<std::string> printer_command() {
  std::vector<std::string> words;
  const char* named = std::getenv(PRINTER_VARIABLE);
  if (named != nullptr) {
    if (!split_command(named, words)) return {};
    if (!words.empty()) return words;
  }
  return {DEFAULT_PRINTER};
}

bool printer_ready() {
  std::vector<std::string> words = printer_command();
  if (words.empty() || words[0].empty()) return false;
  const std::string& program = words[0];
  if (program.find('/') != std::string::npos) return executable_file(program);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (executable_file(dir + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

bool open_printer(PrintJob& job, GiveUpTest give_up) {
  job = PrintJob{};
  job.give_up = give_up;
  std::vector<std::string> words = printer_command();
  if (words.empty() || words[0].empty()) return false;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    for (int fd : {ends[0], ends[1], report[0], report[1]}) close(fd);
    return false;
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) run_command(argv.data(), parent, ends[0], errors[1], report[1]);
  if (pid > 0) {
    setpgid(pid, pid);  // also here, so that the group is there from now on
    watch_group(pid);
  }
  close(ends[0]);
  close(report[1]);
  close(errors[1]);
  int exec_error = 0;
  ssize_t got = -1;
  if (pid > 0) {
    do got = read(report[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
  }
  close(report[0]);
  if (pid < 0 || got > 0) {
    if (pid > 0)
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    running_group = 0;
    close(ends[1]);
    close(errors[0]);
    return false;
  }
  job.pid = pid;
  job.input = ends[1];
  job.errors = errors[0];
  fcntl(job.input, F_SETFL, fcntl(job.input, F_GETFL) | O_NONBLOCK);
  fcntl(job.errors, F_SETFL, fcntl(job.errors, F_GETFL) | O_NONBLOCK);
  return true;
}

bool send_to_printer(PrintJob& job, const char* bytes, size_t length) {
  if (job.failed || job.input < 0) return false;
  SigpipeHeld held;
  long next_look = -1;  // when the user is next asked, while the command does not take
  while (length > 0) {
    ssize_t written = write(job.input, bytes, length);
    if (written < 0 && errno == EAGAIN) {
      // Its errors are read meanwhile: a command may wait to write them.
      pollfd ready[2] = {{job.input, POLLOUT, 0}, {job.errors, POLLIN, 0}};
      if (poll(ready, job.errors >= 0 ? 2 : 1, GIVE_UP_POLL_MS) > 0 && ready[1].revents != 0)
        read_errors(job);
      if (ready[0].revents != 0) continue;
      long now = now_ms();
      if (next_look < 0) next_look = now + GIVE_UP_POLL_MS;
      if (now < next_look) continue;
      next_look = now + GIVE_UP_POLL_MS;
      if (job.give_up != nullptr && job.give_up()) {
        job.given_up = true;
        job.failed = true;
        return false;
      }
      continue;
    }
    if (written < 0) {
      if (errno == EINTR) continue;
      job.failed = true;
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool close_printer(PrintJob& job) {
  if (job.input >= 0) close(job.input);
  job.input = -1;
  if (job.pid < 0) {
    if (job.errors >= 0) close(job.errors);
    job.errors = -1;
    return false;
  }
  if (job.given_up) stop_group(job);
  // Waits for the command, reading its errors; after the first half
  // second, which most commands need at most, it asks every tenth of a
  // second whether the user gives up (keys are not taken before, so a quick
  // print drops none).
  long next_look = now_ms() + QUICK_LOOKS * QUICK_LOOK_MS;
  while (!command_ended(job.pid)) {
    wait_on_errors(job, QUICK_LOOK_MS);
    if (job.given_up || job.give_up == nullptr || now_ms() < next_look) continue;
    next_look = now_ms() + GIVE_UP_POLL_MS;
    if (job.give_up()) {
      job.given_up = true;
      stop_group(job);
    }
  }
  read_errors(job);
  // What the command started and left running is part of the print.
  if (!job.given_up) kill(-job.pid, SIGTERM);
  int status = 0;
  pid_t done;
  do done = waitpid(job.pid, &status, 0);
  while (done < 0 && errno == EINTR);
  if (done < 0) job.failed = true;
  running_group = 0;
  job.pid = -1;
  if (job.errors >= 0) close(job.errors);
  job.errors = -1;
  end_error_line(job);
  return !job.given_up && !job.failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace viewer
