// The printer as a print command: splitting its words, starting it without
// a shell, feeding it the listing, and whether it is ready.
#include "print/printer.h"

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
#include <unistd.h>

#include "print/temporary_files.h"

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

// Ends a command the user gave up on: SIGTERM, then after two seconds
// SIGKILL. True once it has been waited for.
bool stop_command(pid_t pid, int& status) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 20; ++i) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done != 0) return true;
    pause_a_moment(GIVE_UP_POLL_MS);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// What the child runs between fork and exec: only calls that are safe
// there. The command gets SIGTERM when velmor dies, starts with every
// signal at its default and none held (whatever the terminal layer set up
// for velmor), and reports a failed exec through `report`.
[[noreturn]] void run_command(char* const* argv, pid_t parent, int input, int errors, int report) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);  // velmor died before the line above
  dup2(input, STDIN_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  dup2(errors >= 0 ? errors : STDOUT_FILENO, STDERR_FILENO);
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

// The last line of the command's errors that is not blank, without the
// blanks around it.
std::string last_error_line(int errors) {
  constexpr off_t TAIL = 4096;
  off_t size = lseek(errors, 0, SEEK_END);
  if (size <= 0) return "";
  off_t from = size > TAIL ? size - TAIL : 0;
  std::string tail(static_cast<size_t>(size - from), '\0');
  ssize_t got = pread(errors, tail.data(), tail.size(), from);
  if (got <= 0) return "";
  tail.resize(static_cast<size_t>(got));
  const char* blanks = " \t\r\n";
  size_t end = tail.find_last_not_of(blanks);
  if (end == std::string::npos) return "";
  size_t start = tail.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  std::string line = tail.substr(start, end + 1 - start);
  size_t first = line.find_first_not_of(blanks);
  return first == std::string::npos ? "" : line.substr(first);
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
  int errors = create_temporary_file();
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) run_command(argv.data(), parent, ends[0], errors, report[1]);
  close(ends[0]);
  close(report[1]);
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
    close(ends[1]);
    if (errors >= 0) close(errors);
    return false;
  }
  job.pid = pid;
  job.input = ends[1];
  job.errors = errors;
  fcntl(job.input, F_SETFL, fcntl(job.input, F_GETFL) | O_NONBLOCK);
  return true;
}

bool send_to_printer(PrintJob& job, const char* bytes, size_t length) {
  if (job.failed || job.input < 0) return false;
  SigpipeHeld held;
  while (length > 0) {
    ssize_t written = write(job.input, bytes, length);
    if (written < 0 && errno == EAGAIN) {
      pollfd ready = {job.input, POLLOUT, 0};
      if (poll(&ready, 1, GIVE_UP_POLL_MS) == 0 && job.give_up != nullptr && job.give_up()) {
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
  if (job.pid < 0) return false;
  int status = 0;
  bool ended = job.given_up ? stop_command(job.pid, status) : false;
  // Waits for the command; after the first half second, which most
  // commands need at most, it asks between looks whether the user gives up
  // (keys are not taken before, so a quick print drops none).
  for (int looks = 0; !ended; ++looks) {
    pid_t done = waitpid(job.pid, &status, job.give_up == nullptr ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0) {
      ended = true;
      if (done < 0) job.failed = true;
      break;
    }
    if (looks < QUICK_LOOKS) {
      pause_a_moment(QUICK_LOOK_MS);
      continue;
    }
    pause_a_moment(GIVE_UP_POLL_MS);
    if (job.give_up()) {
      job.given_up = true;
      ended = stop_command(job.pid, status);
    }
  }
  job.pid = -1;
  if (job.errors >= 0) {
    job.error_line = last_error_line(job.errors);
    close(job.errors);
    job.errors = -1;
  }
  return !job.given_up && !job.failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace viewer
