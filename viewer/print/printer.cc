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
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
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
        if (text[i] == '\\' && i + 1 < text.size() &&
            (text[i + 1] == '"' || text[i + 1] == '\\'))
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
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The command starts with every signal at its default and none held,
  // whatever the terminal layer has set up for velmor itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (error != 0) {
    close(ends[1]);
    return false;
  }
  job.pid = pid;
  job.input = ends[1];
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
  return !job.given_up && !job.failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace viewer
