// Starting the velmor binary of this build (VELMOR_BINARY) as a process of
// its own, with standard input from /dev/null.
#include "velmor_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

RunResult run_velmor(const std::vector<std::string>& args) {
  RunResult result;
  std::string out_name = "/tmp/velmor-out-" + std::to_string(getpid());
  std::string err_name = "/tmp/velmor-err-" + std::to_string(getpid());
  pid_t pid = spawn_velmor(".", args, out_name, err_name);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  result.out = read_file(out_name);
  result.err = read_file(err_name);
  std::remove(out_name.c_str());
  std::remove(err_name.c_str());
  return result;
}

}  // namespace testing_support
