// brisquell_fuzz: a small coverage-guided mutation fuzzer for the parsers of untrusted
// bytes, built with GCC and run under its sanitizers.
//
//   brisquell_fuzz TARGET[,TARGET...]|all [-seconds N] [-runs N] [-seed N] [-corpus DIR]
//                  [-findings DIR] [-max-len N] [-timeout N]
//   brisquell_fuzz -list
//   brisquell_fuzz -code
//   brisquell_fuzz TARGET -replay FILE...
//
// Inputs start from each target's seeds (and the files of -corpus); each round takes one
// input, stacks a few mutations on it and runs the target. An input that reaches an
// edge of the parsers not seen before joins the corpus (and is saved in -corpus). A
// finding (an exception that is not the framework's, a sanitizer report, an input
// running longer than -timeout seconds) is saved in -findings; a sanitizer report ends
// the run, the others are counted and the run goes on. The exit code is 1 when anything
// was found. -code names each target with the code it drives (scripts/fuzz_changed.sh
// picks by it the targets a change reaches).
#include "tools/fuzz/fuzz.h"

#include "platform/core/exceptions.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

// Edge counters of the sources built with -fsanitize-coverage=trace-pc (the parsers),
// kept by the sanitizer build's callback.
extern "C" unsigned char BrisquellCoverage[1 << 16];

namespace {

struct TOptions {
  double seconds = 10;
  long runs = -1;
  unsigned seed = 0;
  std::string corpusDir, findingsDir = "fuzz-findings";
  size_t maxLen = size_t{1} << 30;  // the target's own bound unless smaller
  int timeout = 10;
};

// What the death callback and the watchdog need: the input in hand.
const TFuzzTarget* g_target = nullptr;
const std::string* g_input = nullptr;
std::string g_findingsDir;
volatile sig_atomic_t g_running = 0;
timespec g_started{};
int g_timeout = 10;

uint64_t Hash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string FindingName(const char* kind) {
  char name[64];
  snprintf(name, sizeof name, "%s-%016llx", kind, static_cast<unsigned long long>(g_input ? Hash(*g_input) : 0));
  return g_findingsDir + "/" + (g_target ? g_target->Name : "none") + "-" + name;
}

// Async-signal-safe: open, write, close only.
void SaveInput(const std::string& path) {
  if (!g_input) return;
  ::mkdir(g_findingsDir.c_str(), 0755);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const char* p = g_input->data();
  size_t left = g_input->size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
  ::close(fd);
}

// Made when a target starts: a signal handler must not build it.
std::string g_timeoutPath;

void OnSanitizerDeath() {
  if (!g_running) return;
  const std::string crashPath = FindingName("crash");
  SaveInput(crashPath);
  const char msg[] = "\nbrisquell_fuzz: the input is saved as ";
  (void)!::write(2, msg, sizeof msg - 1);
  (void)!::write(2, crashPath.data(), crashPath.size());
  (void)!::write(2, "\n", 1);
}

void OnAlarm(int) {
  if (!g_running) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (now.tv_sec - g_started.tv_sec < g_timeout) return;
  SaveInput(g_timeoutPath);
  const char msg[] = "brisquell_fuzz: an input ran too long; saved as ";
  (void)!::write(2, msg, sizeof msg - 1);
  (void)!::write(2, g_timeoutPath.data(), g_timeoutPath.size());
  (void)!::write(2, "\n", 1);
  _exit(70);
}

// Runs one input; false with the reason when it is a finding.
bool RunOne(const TFuzzTarget& t, const std::string& input, std::string& reason) {
  g_input = &input;
  clock_gettime(CLOCK_MONOTONIC, &g_started);
  g_running = 1;
  bool ok = true;
  try {
    t.Run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  } catch (const Exception&) {
    // The framework's own error: what bad input must get.
  } catch (const std::exception& e) {
    reason = std::string("a library exception escaped: ") + e.what();
    ok = false;
  } catch (...) {
    reason = "an unknown exception escaped";
    ok = false;
  }
  g_running = 0;
  return ok;
}

// Edges as counters in buckets (1, 2, 3, 4-7, 8-15, 16-31, 32-127, 128+): an input is
// new when it reaches an edge or a bucket of one that no input reached before.
class TCoverage {
 public:
  TCoverage() : seen_(sizeof BrisquellCoverage, 0) {}
  void Reset() { std::memset(BrisquellCoverage, 0, sizeof BrisquellCoverage); }
  bool Merge() {
    bool fresh = false;
    for (size_t i = 0; i < sizeof BrisquellCoverage; ++i) {
      const unsigned char c = BrisquellCoverage[i];
      if (!c) continue;
      const unsigned char b = Bucket(c);
      if ((seen_[i] | b) != seen_[i]) {
        if (!seen_[i]) ++edges_;
        seen_[i] |= b;
        fresh = true;
      }
    }
    return fresh;
  }
  size_t Edges() const { return edges_; }

 private:
  static unsigned char Bucket(unsigned char c) {
    if (c >= 128) return 128;
    if (c >= 32) return 64;
    if (c >= 16) return 32;
    if (c >= 8) return 16;
    if (c >= 4) return 8;
    return c == 3 ? 4 : c;
  }
  std::vector<unsigned char> seen_;
  size_t edges_ = 0;
};

class TMutator {
 public:
  TMutator(unsigned seed, const std::vector<std::string>& dict, size_t maxLen)
      : rnd_(seed), dict_(dict), maxLen_(maxLen) {}

  std::string Mutate(const std::string& in, const std::vector<std::string>& corpus) {
    std::string s = in;
    const int n = 1 << Below(4);  // 1, 2, 4 or 8 stacked mutations
    for (int k = 0; k < n; ++k) Once(s, corpus);
    if (s.size() > maxLen_) s.resize(maxLen_);
    return s;
  }

 private:
  size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rnd_) : 0; }
  size_t Pos(const std::string& s) { return Below(s.size() + 1); }

  void Once(std::string& s, const std::vector<std::string>& corpus) {
    static const int64_t kInteresting[] = {
        0,          1,  -1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, -0x7FFFFFFF - 1,
        0xFFFFFFFF, 16, 32, 64,   512,  4096};
    switch (Below(10)) {
      case 0:  // flip a bit
        if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1 << Below(8));
        break;
      case 1:  // a random byte
        if (!s.empty()) s[Below(s.size())] = static_cast<char>(Below(256));
        break;
      case 2: {  // insert a few random bytes
        std::string r(1 + Below(8), '\0');
        for (char& c : r) c = static_cast<char>(Below(256));
        s.insert(Pos(s), r);
        break;
      }
      case 3:  // delete a stretch
        if (!s.empty()) {
          size_t p = Below(s.size());
          s.erase(p, 1 + Below(std::min<size_t>(s.size() - p, 64)));
        }
        break;
      case 4:  // repeat a stretch (nesting, long runs)
        if (!s.empty()) {
          size_t p = Below(s.size());
          std::string chunk = s.substr(p, 1 + Below(std::min<size_t>(s.size() - p, 32)));
          std::string rep;
          for (size_t k = 1 + Below(64); k > 0; --k) rep += chunk;
          s.insert(Pos(s), rep);
        }
        break;
      case 5:  // copy a stretch elsewhere
        if (s.size() > 1) {
          size_t from = Below(s.size());
          size_t len = 1 + Below(std::min<size_t>(s.size() - from, 64));
          size_t to = Below(s.size() - len + 1);
          std::string chunk = s.substr(from, len);
          s.replace(to, len, chunk);
        }
        break;
      case 6:
      case 7:  // a word of the language
        if (!dict_.empty()) {
          const std::string& w = dict_[Below(dict_.size())];
          if (Below(2) && s.size() >= w.size()) s.replace(Below(s.size() - w.size() + 1), w.size(), w);
          else s.insert(Pos(s), w);
        }
        break;
      case 8: {  // an interesting integer of 1, 2 or 4 bytes, little endian
        const size_t width = size_t{1} << Below(3);
        if (s.size() < width) break;
        int64_t v = kInteresting[Below(std::size(kInteresting))];
        if (Below(4) == 0) v += static_cast<int64_t>(Below(33)) - 16;
        size_t p = Below(s.size() - width + 1);
        for (size_t k = 0; k < width; ++k) s[p + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
        break;
      }
      case 9:  // splice with another input
        if (!corpus.empty()) {
          const std::string& o = corpus[Below(corpus.size())];
          size_t cut = Pos(s);
          size_t from = Below(o.size() + 1);
          s = s.substr(0, cut) + o.substr(from, Below(o.size() - from + 1));
        }
        break;
    }
  }

  std::mt19937 rnd_;
  const std::vector<std::string>& dict_;
  size_t maxLen_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    ::closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Fuzzes one target; the number of findings.
int Fuzz(const TFuzzTarget& t, const TOptions& o) {
  g_target = &t;
  g_timeoutPath = g_findingsDir + "/" + t.Name + "-timeout";
  TCoverage coverage;
  TMutator mutator(o.seed, t.Dictionary, std::min(o.maxLen, t.MaxLen));
  std::vector<std::string> corpus;
  std::set<uint64_t> known;
  int findings = 0;
  long execs = 0;
  std::string reason;
  auto run = [&](const std::string& input) -> bool {
    coverage.Reset();
    ++execs;
    if (!RunOne(t, input, reason)) {
      const std::string path = FindingName("exception");
      SaveInput(path);
      fprintf(stderr, "brisquell_fuzz: %s: %s; saved as %s\n", t.Name, reason.c_str(), path.c_str());
      ++findings;
      return false;
    }
    return coverage.Merge();
  };
  auto keep = [&](const std::string& input, bool save) {
    if (!known.insert(Hash(input)).second) return;
    corpus.push_back(input);
    if (save && !o.corpusDir.empty()) {
      char name[32];
      snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(Hash(input)));
      WriteFile(o.corpusDir + name, input);
    }
  };

  std::vector<std::string> starts = t.Seeds();
  if (!o.corpusDir.empty()) {
    ::mkdir(o.corpusDir.c_str(), 0755);
    for (const std::string& f : ListFiles(o.corpusDir)) starts.push_back(ReadFile(f));
  }
  starts.push_back(std::string());
  for (const std::string& s : starts)
    if (run(s) || corpus.empty()) keep(s, true);

  const auto begin = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
  std::mt19937 pick(o.seed ^ 0x5bd1e995u);
  for (long i = 0; o.runs < 0 || i < o.runs; ++i) {
    // The clock is read at every round: some targets take a tenth of a second a run.
    if (o.runs < 0 && elapsed() >= o.seconds) break;
    // Newer inputs are picked more often: they hold what was found last.
    size_t n = corpus.size();
    size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(pick);
    if (pick() & 1) k = std::max(k, std::uniform_int_distribution<size_t>(0, n - 1)(pick));
    std::string input = mutator.Mutate(corpus[k], corpus);
    if (run(input)) keep(input, true);
  }
  const double secs = elapsed();
  printf("fuzz %-10s %9ld executions in %5.1f s (%7.0f/s), corpus %5zu, edges %5zu, findings %d\n", t.Name, execs, secs,
         secs > 0 ? execs / secs : 0.0, corpus.size(), coverage.Edges(), findings);
  fflush(stdout);
  g_target = nullptr;
  return findings;
}

const TFuzzTarget* FindTarget(const std::string& name) {
  for (const TFuzzTarget& t : FuzzTargets())
    if (name == t.Name) return &t;
  return nullptr;
}

int Usage() {
  fprintf(
      stderr,
      "usage: brisquell_fuzz TARGET[,TARGET...]|all [-seconds N] [-runs N] [-seed N] [-corpus DIR] [-findings DIR]\n"
      "                      [-max-len N] [-timeout N]\n"
      "       brisquell_fuzz TARGET -replay FILE...\n"
      "       brisquell_fuzz -list\n"
      "       brisquell_fuzz -code\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "-list") {
    for (const TFuzzTarget& t : FuzzTargets()) printf("%s\n", t.Name);
    return 0;
  }
  if (what == "-code") {
    for (const TFuzzTarget& t : FuzzTargets()) printf("%s %s\n", t.Name, t.Code);
    return 0;
  }
  TOptions o;
  o.seed = static_cast<unsigned>(std::random_device{}());
  std::vector<std::string> replay;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "-seconds" && hasValue) o.seconds = atof(argv[++i]);
    else if (a == "-runs" && hasValue) o.runs = atol(argv[++i]);
    else if (a == "-seed" && hasValue) o.seed = static_cast<unsigned>(strtoul(argv[++i], nullptr, 10));
    else if (a == "-corpus" && hasValue) o.corpusDir = argv[++i];
    else if (a == "-findings" && hasValue) o.findingsDir = argv[++i];
    else if (a == "-max-len" && hasValue) o.maxLen = static_cast<size_t>(atol(argv[++i]));
    else if (a == "-timeout" && hasValue) o.timeout = atoi(argv[++i]);
    else if (a == "-replay") {
      while (i + 1 < argc) replay.push_back(argv[++i]);
    } else return Usage();
  }
  g_findingsDir = o.findingsDir;
  g_timeout = o.timeout;
  __sanitizer_set_death_callback(OnSanitizerDeath);
  signal(SIGALRM, OnAlarm);
  itimerval tick{{1, 0}, {1, 0}};
  setitimer(ITIMER_REAL, &tick, nullptr);

  std::vector<const TFuzzTarget*> targets;
  if (what == "all") {
    for (const TFuzzTarget& t : FuzzTargets()) targets.push_back(&t);
  } else {
    // One target or several apart by commas, in one process: each process's start under
    // the sanitizers costs a second or more.
    for (size_t from = 0; from <= what.size();) {
      const size_t comma = std::min(what.find(',', from), what.size());
      const std::string name = what.substr(from, comma - from);
      const TFuzzTarget* t = FindTarget(name);
      if (!t) {
        fprintf(stderr, "brisquell_fuzz: no target %s (-list names them)\n", name.c_str());
        return 2;
      }
      targets.push_back(t);
      from = comma + 1;
    }
  }

  if (!replay.empty()) {
    int bad = 0;
    for (const std::string& f : replay) {
      const std::string input = ReadFile(f);
      std::string reason;
      g_target = targets.front();
      g_timeoutPath = g_findingsDir + "/" + g_target->Name + "-timeout";
      if (!RunOne(*targets.front(), input, reason)) {
        fprintf(stderr, "%s: %s\n", f.c_str(), reason.c_str());
        ++bad;
      }
    }
    return bad ? 1 : 0;
  }

  printf("brisquell_fuzz: seed %u\n", o.seed);
  int findings = 0;
  for (const TFuzzTarget* t : targets) findings += Fuzz(*t, o);
  return findings ? 1 : 0;
}
