/*
 * Starts programs and opens documents or addresses by handing them to xdg-open. The public
 * functions turn their text into UTF-8, settle what to run and pass an argument list to Spawn,
 * which answers whether the start worked; ShellExecuteA and ShellExecuteExA share Execute for
 * this. A hook in g_hook takes the place of the real start for all of them. Execute may change the
 * working directory of the whole process and puts it back before it returns.
 */
#include "platform/shell/shellapi.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

TSpawnHook g_hook = nullptr;

// Starts a program without waiting for it. A shell puts it in the background and ends at
// once, so the program is nobody's child here and leaves no zombie behind.
bool Spawn(const std::vector<std::string>& argv) {
  if (g_hook) return g_hook(argv);
  if (argv.empty()) return false;
  // The argument list reaches the shell as positional parameters: "sh" becomes $0 and argv[0]
  // becomes $1, and "$@" hands each on as one word. Blanks, quotes or dollar signs in a name
  // therefore need no escaping.
  std::vector<std::string> full = {"/bin/sh", "-c", "\"$@\" </dev/null >/dev/null 2>&1 &", "sh"};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  // The pointers lead into the strings of full, so full must not change from here until
  // posix_spawn returns.
  for (std::string& a : full) args.push_back(a.data());
  args.push_back(nullptr);
  // An ignored signal stays ignored across exec: the program ignores broken pipes (see
  // IgnoreBrokenPipes), the programs it starts must not, or a pipeline of theirs whose
  // reader ends never does.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  const int spawned = posix_spawn(&pid, "/bin/sh", nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return false;
  int status = 0;
  // This waits for the shell alone, and again when a signal interrupts the wait. The status tells
  // that the shell put the command in the background, not how the program fared.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Directories can also pass the X_OK test, hence the check for a regular file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A bare program name is looked for in the working directory first, as the platform's
// shell does, then on the path.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  if (IsExecutableFile("./" + name)) return "./" + name;
  const char* path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Empty entries are skipped. With "/usr/bin:/bin" the first round takes characters 0 to 7 and
  // start moves to 9; the second finds no colon and ends the loop.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && IsExecutableFile(dir + "/" + name)) return dir + "/" + name;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

std::vector<std::string> SplitArgs(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  // any marks that an argument has begun, which keeps an empty quoted one: a "" "b c" gives three
  // arguments, the second empty.
  bool quoted = false, any = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

bool IsAddress(const std::string& f) {
  static const char* const schemes[] = {"http://", "https://", "ftp://", "mailto:", "file://"};
  for (const char* s : schemes)
    if (strncasecmp(f.c_str(), s, strlen(s)) == 0) return true;
  return false;
}

int Execute(const char* operation, const char* file, const char* parameters, const char* directory) {
  if (!file || !*file) return SE_ERR_FNF;
  std::string f = AnsiToUtf8(file);
  std::string params = parameters ? AnsiToUtf8(parameters) : std::string();
  std::string cwd;
  // The directory is changed before the search, so that relative names are looked up there and the
  // child inherits it.
  if (directory && *directory) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) cwd = buf;
    if (chdir(HostPath(directory).c_str()) != 0) return SE_ERR_PNF;
  }
  auto restore = [&]() {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {}
  };
  int result = 33;
  (void)operation;  // every verb opens
  const bool canOpen = g_hook || !FindProgram("xdg-open").empty();
  // The order decides: an executable file is run with its parameters, while an address or another
  // existing file goes to xdg-open without them.
  if (IsAddress(f)) {
    result = canOpen && Spawn({"xdg-open", f}) ? 33 : SE_ERR_NOASSOC;
  } else if (std::string prog = FindProgram(f); !prog.empty()) {
    std::vector<std::string> argv = {prog};
    for (std::string& a : SplitArgs(params)) argv.push_back(a);
    result = Spawn(argv) ? 33 : SE_ERR_ACCESSDENIED;
  } else if (access(f.c_str(), F_OK) == 0) {
    result = canOpen && Spawn({"xdg-open", f}) ? 33 : SE_ERR_NOASSOC;
  } else {
    result = SE_ERR_FNF;
  }
  restore();
  return result;
}

}  // namespace

void SetSpawnHook(TSpawnHook hook) { g_hook = hook; }

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters, const char* directory,
                        int) {
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(Execute(operation, file, parameters, directory)));
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info) return FALSE;
  int r = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory);
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(r));
  return r > 32;
}

bool ShellOpenTarget(const char* target) {
  if (!target || !*target) return false;
  std::string t = AnsiToUtf8(target);
  // xdg-open would read a leading dash as an option: "-a.txt" becomes "./-a.txt".
  if (!IsAddress(t) && t[0] == '-') t = "./" + t;
  if (!g_hook && FindProgram("xdg-open").empty()) return false;
  return Spawn({"xdg-open", t});
}

bool ShellStartProgram(const char* path, const std::vector<std::string>& arguments) {
  if (!path || !*path) return false;
  std::string p = AnsiToUtf8(path);
  // A bare name would be looked for on the path; only the named file is meant.
  if (p.find('/') == std::string::npos) p = "./" + p;
  if (!IsExecutableFile(p)) return false;
  std::vector<std::string> argv = {p};
  for (const std::string& a : arguments) argv.push_back(AnsiToUtf8(a));
  return Spawn(argv);
}

UINT WinExec(const char* cmdLine, UINT) {
  if (!cmdLine) return 0;
  std::vector<std::string> args = SplitArgs(AnsiToUtf8(cmdLine));
  if (args.empty()) return 0;
  std::string prog = FindProgram(args[0]);
  if (prog.empty()) return SE_ERR_FNF;
  args[0] = prog;
  return Spawn(args) ? 33 : SE_ERR_ACCESSDENIED;
}
