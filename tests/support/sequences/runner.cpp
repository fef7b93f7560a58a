// Running sequences on a host, each step checked; cutting a failing one down in child
// processes; the fixed seeds of the test command and the longer runs of the script.
#include "tests/support/sequences/sequences.h"

#include "tests/support/build_kind.h"
#include "tests/support/quiet_fork.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// In a child process: where each step is told before it runs, so that the parent learns
// the steps drawn and where a crash came.
int g_report = -1;

// A single write may take only part of the text, so the loop goes on from the bytes already taken.
// An error or a zero return ends it without a word, and the rest of the text is dropped.
void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Does nothing while g_report is negative, as it is outside a child. The line's form, "step op A B
// C", has to stay in step with the sscanf in RunInChild that reads it back.
void ReportStep(const TSeqStep& Step) {
  if (g_report < 0) return;
  WriteAll(g_report, "step " + std::to_string(Step.Op) + " " + std::to_string(Step.A) + " " + std::to_string(Step.B) +
                         " " + std::to_string(Step.C) + "\n");
}

// The pipe's protocol has one record a line, so the newlines of a failure text travel as the unit
// separator 0x1f and Lines turns them back. A 0x1f already in the text would come back as a
// newline.
std::string OneLine(std::string S) {
  for (char& c : S)
    if (c == '\n') c = '\x1f';
  return S;
}

std::string Lines(std::string S) {
  for (char& c : S)
    if (c == '\x1f') c = '\n';
  return S;
}

// Step counts from 1, and 0 stands for a difference found before any step. The first difference
// leads the text, and TSeqOutcome::Kind reads only that one, so the order of Differences decides
// which fault a shrink holds on to.
TSeqOutcome Differed(size_t Step, const std::vector<std::string>& Differences) {
  TSeqOutcome o;
  o.Failed = true;
  o.Step = Step;
  for (size_t i = 0; i < Differences.size(); ++i) o.What += (i ? "\n" : "") + Differences[i];
  return o;
}

// Performs one step and looks for differences; an exception the host let through is one.
bool StepChecked(TSeqSubject& Subject, TSeqModel& Model, const TSeqStep& Step, size_t Index, TSeqOutcome& Out) {
  // Told before the step is performed: if the step crashes or hangs, it is then the last one in
  // the pipe, and the parent takes the number of steps told as the step of the failure.
  ReportStep(Step);
  std::vector<std::string> d;
  try {
    Subject.Perform(Step, Model);
    // Skipped when Perform throws, so such a step carries the exception as its one difference, and
    // its comparison is not counted.
    d = Subject.Differences(Model);
  } catch (const Exception& e) {
    d.push_back("unexpected error: " + std::string(e.ClassName()) + " " + e.Message());
  } catch (const std::exception& e) {
    d.push_back(std::string("unexpected error: ") + e.what());
  }
  if (d.empty()) return true;
  Out = Differed(Index, d);
  return false;
}

const char* DataName(TSeqData Data) { return Data == kInMemory ? "kInMemory" : "kOnDatabase"; }

// "kInMemory with 8 records" and the host's setup where it has one.
std::string StartText(const TSeqStart& Start) {
  return std::string(DataName(Start.Data)) + " with " + std::to_string(Start.Records) + " records" +
         (Start.Setup ? ", setup " + std::to_string(Start.Setup) : "");
}

// An unset or an empty variable gives Default. A text that does not begin with a number gives 0,
// as strtol answers it.
long EnvNumber(const char* Name, long Default) {
  const char* v = getenv(Name);
  return v && *v ? strtol(v, nullptr, 10) : Default;
}

// The tally of the steps run so far on Subject.
TSeqTally TallyOf(const TSeqSubject& Subject, const TSeqSteps& Steps, size_t Run) {
  TSeqTally t;
  t.Steps = static_cast<long>(Run);
  // Rests on the order of TSeqOp: the operations from kKeyDown on count as a user's, the ones
  // before it as a caller's. A new operation has to go on the right side of kKeyDown.
  for (size_t i = 0; i < Run && i < Steps.size(); ++i)
    if (Steps[i].Op >= kKeyDown) ++t.ByUser;
  t.Compared = Subject.Compared();
  t.Least = Subject.LeastShares();
  // Each share the host states is measured against all the steps of this run, so that Add can sum
  // the steps of just those runs that stated it.
  for (const auto& [what, least] : t.Least) t.StatedSteps[what] = t.Steps;
  return t;
}

// The share n steps of all make, rounded to the nearest percent.
std::string SharePercent(long n, long Steps) { return std::to_string(Steps ? (100 * n + Steps / 2) / Steps : 0) + "%"; }

}  // namespace

void TSeqTally::Add(const TSeqTally& Other) {
  Steps += Other.Steps;
  ByUser += Other.ByUser;
  for (const auto& [what, n] : Other.Compared) Compared[what] += n;
  for (const auto& [what, least] : Other.Least) {
    // emplace leaves an entry that is already there alone and answers where it stands, so the
    // smaller of the two shares can be put into it.
    const auto [at, added] = Least.emplace(what, least);
    if (!added) at->second = std::min(at->second, least);
  }
  // Summed apart from Steps: after a run of 100 steps that states a share for a thing and one of
  // 200 that does not, Steps is 300 but the share is of 100.
  for (const auto& [what, n] : Other.StatedSteps) StatedSteps[what] += n;
}

std::string TSeqTally::Text() const {
  std::string s = std::to_string(Steps) + " steps, keys and clicks " + SharePercent(ByUser, Steps) + "; compared:";
  bool first = true;
  // Walks what was compared, so a thing with a stated share that was not compared at all is
  // missing from this text; ShortShares finds it.
  for (const auto& [what, n] : Compared) {
    const auto stated = StatedSteps.find(what);
    s += (first ? " " : ", ") + what + " " + SharePercent(n, stated == StatedSteps.end() ? Steps : stated->second);
    if (const auto least = Least.find(what); least != Least.end())
      s += " (least " + std::to_string(least->second) + "%)";
    first = false;
  }
  return s;
}

std::vector<std::string> TSeqTally::ShortShares() const {
  std::vector<std::string> shortOf;
  for (const auto& [what, least] : Least) {
    const auto at = Compared.find(what);
    // A thing that was stated but not compared counts as 0, which falls short of a share above 0
    // once there are steps.
    const long n = at == Compared.end() ? 0 : at->second;
    const auto stated = StatedSteps.find(what);
    const long steps = stated == StatedSteps.end() ? Steps : stated->second;
    // Multiplied out rather than compared as rounded percents. With a share of 95 and 200 steps,
    // 189 comparisons give 18900 < 19000 and fall short, though SharePercent rounds them to 95%.
    // With no steps, 0 < 0 is false and nothing falls short.
    if (100 * n < static_cast<long>(least) * steps)
      shortOf.push_back(what + " was compared on " + SharePercent(n, steps) + " of " + std::to_string(steps) +
                        " steps, short of the " + std::to_string(least) + "% the host states");
  }
  for (const auto& [what, n] : Compared)
    if (!Least.count(what))
      shortOf.push_back(what + " was compared on " + SharePercent(n, Steps) + " of " + std::to_string(Steps) +
                        " steps, and the host states no share for it");
  return shortOf;
}

// Cuts at the first colon or newline: "crash: signal 11" gives "crash", and "unexpected error:
// ..." gives "unexpected error" whatever the exception was. A text with neither is its own kind.
std::string TSeqOutcome::Kind() const {
  const size_t end = What.find_first_of(":\n");
  return What.substr(0, end);
}

TSeqOutcome RunSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, const TSeqSteps& Steps) {
  TSeqModel model(Start);
  std::unique_ptr<TSeqSubject> subject = Maker(Start);
  TSeqOutcome out;
  // The subject must agree with the model before any step; otherwise the run ends as failed at
  // step 0, with an empty tally.
  if (std::vector<std::string> d = subject->Differences(model); !d.empty()) return Differed(0, d);
  subject->ForgetCompared();
  // Counts the steps that passed. A failing step does not advance it, so the tally below adds that
  // one: a failure on the third step leaves i at 2, with 3 as both Step and the tally's steps.
  size_t i = 0;
  while (i < Steps.size() && StepChecked(*subject, model, Steps[i], i + 1, out)) ++i;
  out.Tally = TallyOf(*subject, Steps, out.Failed ? i + 1 : i);
  return out;
}

TSeqOutcome RunSeqSeed(const TSeqSubjectMaker& Maker, const TSeqStart& Start, uint32_t Seed, int Count,
                       TSeqSteps& Steps) {
  Steps.clear();
  TSeqModel model(Start);
  std::unique_ptr<TSeqSubject> subject = Maker(Start);
  TSeqOutcome out;
  if (std::vector<std::string> d = subject->Differences(model); !d.empty()) return Differed(0, d);
  subject->ForgetCompared();
  std::mt19937 rng(Seed);
  const TSeqMix mix = subject->Mix();
  for (int i = 0; i < Count; ++i) {
    // The draw depends on the model as the earlier steps left it, so steps are drawn one at a time
    // between the runs. The step is stored before it is performed, so that Steps ends with the one
    // that failed.
    Steps.push_back(NextSeqStep(rng, model, mix));
    if (!StepChecked(*subject, model, Steps.back(), Steps.size(), out)) break;
  }
  out.Tally = TallyOf(*subject, Steps, Steps.size());
  return out;
}

namespace {

// What the child told: the steps it began and how it ended.
struct TChildReport {
  TSeqSteps Steps;
  TSeqOutcome Outcome;
  bool Ended = false;
};

// Runs the function in a forked child and rebuilds its outcome from the lines it writes into a
// pipe: "step" for each step begun, then "tally", "compared", "least" and a closing "end". Without
// a pipe or a fork the function runs in this process, where a crash or a hang is not contained.
TChildReport RunInChild(const std::function<TSeqOutcome()>& Run, bool Quiet, int Seconds) {
  TChildReport report;
  int fds[2];
  if (pipe(fds) != 0) {
    report.Outcome = Run();
    report.Ended = true;
    return report;
  }
  const pid_t pid = testsupport::QuietFork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    report.Outcome = Run();
    report.Ended = true;
    return report;
  }
  if (pid == 0) {
    close(fds[0]);
    // Only standard output and error are silenced; the report goes through the pipe's own
    // descriptor.
    if (Quiet) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
    }
    g_report = fds[1];
    const TSeqOutcome o = Run();
    // Sent ahead of the "least" lines, because the parent fills StatedSteps from the tally's steps
    // as it reads each of those.
    std::string tally = "tally " + std::to_string(o.Tally.Steps) + " " + std::to_string(o.Tally.ByUser) + "\n";
    for (const auto& [what, n] : o.Tally.Compared) tally += "compared " + std::to_string(n) + " " + what + "\n";
    for (const auto& [what, n] : o.Tally.Least) tally += "least " + std::to_string(n) + " " + what + "\n";
    WriteAll(fds[1], tally);
    WriteAll(fds[1],
             "end " + std::to_string(o.Failed ? 1 : 0) + " " + std::to_string(o.Step) + " " + OneLine(o.What) + "\n");
    // Nothing of the parent's (its leak check, its tests' end) runs here.
    _exit(0);
  }
  // The parent's copy of the write end has to go, or read would not see the end of the pipe when
  // the child exits, and the loop would wait until the deadline.
  close(fds[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  bool hung = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      hung = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // Waits a second at most at a time. A timeout or an interrupted poll goes round again, where
    // the deadline is checked.
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // A hung child has to be killed first, since waitpid below blocks until it has ended.
  if (hung) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("step ", 0) == 0) {
      TSeqStep s;
      int op = 0;
      sscanf(line.c_str(), "step %d %d %d %d", &op, &s.A, &s.B, &s.C);
      s.Op = static_cast<TSeqOp>(op);
      report.Steps.push_back(s);
    } else if (line.rfind("tally ", 0) == 0) {
      sscanf(line.c_str(), "tally %ld %ld", &report.Outcome.Tally.Steps, &report.Outcome.Tally.ByUser);
    } else if (line.rfind("compared ", 0) == 0) {
      long n = 0;
      int used = 0;
      // %n stores how many characters were read, so the rest of the line is the name, spaces and
      // all: for "compared 12 the view" used is 12, and the name is "the view".
      sscanf(line.c_str(), "compared %ld %n", &n, &used);
      report.Outcome.Tally.Compared[line.substr(static_cast<size_t>(used))] = n;
    } else if (line.rfind("least ", 0) == 0) {
      int n = 0, used = 0;
      sscanf(line.c_str(), "least %d %n", &n, &used);
      const std::string what = line.substr(static_cast<size_t>(used));
      report.Outcome.Tally.Least[what] = n;
      report.Outcome.Tally.StatedSteps[what] = report.Outcome.Tally.Steps;
    } else if (line.rfind("end ", 0) == 0) {
      int failed = 0;
      size_t step = 0;
      int used = 0;
      sscanf(line.c_str(), "end %d %zu %n", &failed, &step, &used);
      report.Outcome.Failed = failed != 0;
      report.Outcome.Step = step;
      report.Outcome.What = Lines(line.substr(static_cast<size_t>(used)));
      report.Ended = true;
    }
  }
  // No "end" line means the child did not finish. The steps told give the step it was in, and the
  // tally stays empty if it died within a step.
  if (!report.Ended) {
    report.Outcome.Failed = true;
    report.Outcome.Step = report.Steps.size();
    // Asked before the signal, because a hung child was killed above and its status would read as
    // a crash.
    if (hung) report.Outcome.What = "hang: no end after " + std::to_string(Seconds) + " s";
    else if (WIFSIGNALED(status)) report.Outcome.What = "crash: signal " + std::to_string(WTERMSIG(status));
    else report.Outcome.What = "crash: exit " + std::to_string(WEXITSTATUS(status));
  }
  return report;
}

// Long enough for the longest sequence in the sanitizer build on a busy machine.
constexpr int kChildSeconds = 300;

}  // namespace

TSeqOutcome RunSeqIsolated(const std::function<TSeqOutcome()>& Run, bool Quiet) {
  return RunInChild(Run, Quiet, kChildSeconds).Outcome;
}

TSeqSteps ShrinkSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, TSeqSteps Steps,
                         const TSeqOutcome& Failure) {
  const std::string kind = Failure.Kind();
  // Steps after the failing one played no part in it: a failure at step 12 of 40 leaves 12 to
  // shrink. A failure at step 0 leaves none, and the empty sequence is returned.
  if (Failure.Step < Steps.size()) Steps.resize(Failure.Step);
  // Chunks from half the steps down to one: a chunk whose removal keeps the fault goes.
  size_t chunk = std::max<size_t>(1, Steps.size() / 2);
  int runs = 0;
  const int maxRuns = 3000;
  while (runs < maxRuns) {
    bool cut = false;
    for (size_t i = 0; i < Steps.size() && runs < maxRuns;) {
      // The candidate is Steps without the chunk that begins at i. Of 12 steps with a chunk of 6,
      // the first candidate is steps 7 to 12 and, if that does not fail alike, the next is steps 1
      // to 6.
      TSeqSteps candidate(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(i));
      candidate.insert(candidate.end(), Steps.begin() + static_cast<std::ptrdiff_t>(std::min(i + chunk, Steps.size())),
                       Steps.end());
      ++runs;
      // Replays the listed steps instead of drawing from the seed, as leaving a step out would
      // change the draws after it.
      const TSeqOutcome o = RunSeqIsolated([&] { return RunSeqSteps(Maker, Start, candidate); }, true);
      // The kind has to match too, or the shrink could slide to another fault than the one
      // reported.
      if (o.Failed && o.Kind() == kind) {
        if (o.Step < candidate.size()) candidate.resize(o.Step);
        // i stays where it is, since the steps behind the removed chunk have moved up to it.
        Steps = std::move(candidate);
        cut = true;
      } else {
        i += chunk;
      }
    }
    // Ends once a whole pass over single steps removes nothing. After a pass that did remove
    // something the same chunk size is tried again, because a step that was needed before may now
    // be removable; otherwise the size is halved, as from 6 to 3 to 1.
    if (chunk == 1 && !cut) break;
    if (!cut) chunk = std::max<size_t>(1, chunk / 2);
  }
  return Steps;
}

std::string SeqFindingText(const std::string& Host, const TSeqStart& Start, uint32_t Seed, const TSeqSteps& Steps,
                           const TSeqOutcome& Failure) {
  std::string s = "// Seed " + std::to_string(Seed) + " of " + Host + ", " + StartText(Start) + ": after step " +
                  std::to_string(Failure.Step) + " of " + std::to_string(Steps.size()) + "\n";
  // Each line of the failure text gets its own comment mark, so that the finding still compiles
  // when pasted.
  std::istringstream what(Failure.What);
  for (std::string line; std::getline(what, line);) s += "//   " + line + "\n";
  s += "TEST_F(" + Host + ", Seed" + std::to_string(Seed) + ") {\n";
  std::string call = "  Replay({" + std::string(DataName(Start.Data)) + ", " + std::to_string(Start.Records) +
                     (Start.Setup ? ", " + std::to_string(Start.Setup) : "") + "}, {";
  std::string line = call;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const std::string piece = SeqStepText(Steps[i]) + (i + 1 < Steps.size() ? ", " : "");
    // Wraps between steps before a line would pass 116 characters; a step's text is not split.
    if (line.size() + piece.size() > 116) {
      s += line + "\n";
      line = "          ";
    }
    line += piece;
  }
  s += line + "});\n}\n";
  return s;
}

void ExpectSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, const TSeqSteps& Steps) {
  // Runs in the test's own process, so a crash here ends the whole test program.
  const TSeqOutcome o = RunSeqSteps(Maker, Start, Steps);
  EXPECT_FALSE(o.Failed) << SeqStepsText(Steps) << "\nafter step " << o.Step << ":\n" << o.What;
}

void RunFixedSeqSeeds(const std::string& Host, const TSeqSubjectMaker& Maker, const TSeqStart& Start,
                      const std::vector<uint32_t>& Seeds, int InMemory, int OnDatabase) {
  const int steps = RoundsForBuild(Start.Data == kInMemory ? InMemory : OnDatabase);
  // The shares are held over the seeds that went right: one that went wrong stopped
  // early, and is told as it is.
  TSeqTally tally, right;
  for (uint32_t seed : Seeds) {
    TSeqSteps drawn;
    // The seed itself runs in this process; only the shrinking after a failure uses children.
    const TSeqOutcome o = RunSeqSeed(Maker, Start, seed, steps, drawn);
    tally.Add(o.Tally);
    if (!o.Failed) {
      right.Add(o.Tally);
      continue;
    }
    const TSeqSteps shortest = ShrinkSeqSteps(Maker, Start, drawn, o);
    TSeqOutcome last = RunSeqIsolated([&] { return RunSeqSteps(Maker, Start, shortest); }, true);
    // If the shortest sequence does not fail when run once more, the seed's first failure is told
    // in its place, so the finding does not come out without a reason.
    if (!last.Failed) last = o;
    ADD_FAILURE() << "seed " << seed << " went wrong:\n"
                  << o.What << "\nthe shortest sequence:\n"
                  << SeqFindingText(Host, Start, seed, shortest, last);
  }
  printf("sequences %s, %s: %s\n", Host.c_str(), StartText(Start).c_str(), tally.Text().c_str());
  fflush(stdout);
  for (const std::string& s : right.ShortShares()) ADD_FAILURE() << "the fixed seeds' steps: " << s;
}

bool RunLongSeqSeeds(const std::string& Host, const TSeqSubjectMaker& Maker, const std::vector<TSeqStart>& Starts,
                     int Steps) {
  const long seconds = EnvNumber("BRISQUELL_SEQUENCES_SECONDS", 0);
  if (seconds <= 0 || Starts.empty()) return false;
  // Without a seed given, the clock picks one. The line printed at the end names the next seed,
  // from which a later run can go on.
  uint32_t seed = static_cast<uint32_t>(EnvNumber("BRISQUELL_SEQUENCES_SEED", static_cast<long>(time(nullptr))));
  Steps = static_cast<int>(EnvNumber("BRISQUELL_SEQUENCES_STEPS", Steps));
  const char* dir = getenv("BRISQUELL_SEQUENCES_FINDINGS");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long runs = 0, failures = 0;
  TSeqTally tally, right;  // all the seeds, and those that went right (see RunFixedSeqSeeds)
  const auto began = std::chrono::steady_clock::now();
  // Checked between seeds only, so a seed begun in time is finished, shrinking included, even past
  // the end.
  while (std::chrono::steady_clock::now() < end) {
    // The seed also chooses the start: with 3 starts, seed 10 takes Starts[1]. Repeating a seed
    // therefore needs the same list in the same order.
    const TSeqStart& start = Starts[seed % Starts.size()];
    // The steps drawn in the child's own vector are lost with its memory; first.Steps is put
    // together from the lines it reported, which also works after a crash.
    TChildReport first = RunInChild(
        [&] {
          TSeqSteps steps;
          return RunSeqSeed(Maker, start, seed, Steps, steps);
        },
        true, kChildSeconds);
    ++runs;
    tally.Add(first.Outcome.Tally);
    if (!first.Outcome.Failed) {
      right.Add(first.Outcome.Tally);
    } else {
      ++failures;
      const TSeqSteps shortest = ShrinkSeqSteps(Maker, start, first.Steps, first.Outcome);
      // The shortest sequence once more where its output shows (a sanitizer's report).
      TSeqOutcome last = RunSeqIsolated([&] { return RunSeqSteps(Maker, start, shortest); }, false);
      if (!last.Failed) last = first.Outcome;
      const std::string text = SeqFindingText(Host, start, seed, shortest, last);
      printf("sequences %s seed %u: went wrong\n%s\n", Host.c_str(), seed, text.c_str());
      fflush(stdout);
      if (dir && *dir) {
        // The result is not looked at, as the directory may exist already. Only its last level is
        // made, so its parent has to be there.
        mkdir(dir, 0777);
        std::ofstream(std::string(dir) + "/" + Host + "-" + std::to_string(seed) + ".txt") << text;
      }
    }
    ++seed;
  }
  const double took =
      std::chrono::duration_cast<std::chrono::duration<double>>(std::chrono::steady_clock::now() - began).count();
  printf("sequences %s: %ld seeds of %d steps, %ld went wrong, in %.0f s; the next seed is %u\n%s\n", Host.c_str(),
         runs, Steps, failures, took, seed, tally.Text().c_str());
  fflush(stdout);
  for (const std::string& s : right.ShortShares()) ADD_FAILURE() << "the long run's steps: " << s;
  return true;
}

}  // namespace testsupport
