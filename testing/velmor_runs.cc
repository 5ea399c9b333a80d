// Starting the velmor binary of this build (VELMOR_BINARY) as a process of
// its own, with standard input from /dev/null.
#include "velmor_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace testing_support {

pid_t spawn_velmor(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& out_name, const std::string& err_name) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The data files go to the current directory: the child changes to
  // `dir` and becomes velmor.
  std::string program = VELMOR_BINARY;
  std::vector<std::string> words = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir, program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

namespace {

// When the last run was started.
std::chrono::steady_clock::time_point& started_at() {
  static std::chrono::steady_clock::time_point t;
  return t;
}

// Where a run's output goes: outside its directory, which a test may keep
// nearly full.
std::string output_name(const char* stream) {
  return "/tmp/velmor-run-" + std::to_string(getpid()) + "." + stream;
}

}  // namespace

pid_t start_velmor(const std::string& dir, const std::vector<std::string>& args) {
  started_at() = std::chrono::steady_clock::now();
  return spawn_velmor(dir, args, output_name("out"), output_name("err"));
}

RunResult finish_velmor(pid_t pid) {
  RunResult run;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    run.peak_kilobytes = usage.ru_maxrss;
  }
  run.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_at()).count();
  run.out = read_file(output_name("out"));
  run.err = read_file(output_name("err"));
  std::remove(output_name("out").c_str());
  std::remove(output_name("err").c_str());
  return run;
}

RunResult run_velmor(const std::vector<std::string>& args, const std::string& dir) {
  return finish_velmor(start_velmor(dir, args));
}

RunResult run_velmor_with(const char* name, const char* value,
                          const std::vector<std::string>& args) {
  setenv(name, value, 1);
  RunResult r = run_velmor(args);
  unsetenv(name);
  return r;
}

}  // namespace testing_support
