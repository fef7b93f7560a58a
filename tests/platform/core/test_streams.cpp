#include "platform/core/inifiles.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"

#include "tests/support/environment.h"
#include "tests/support/otheruser.h"
#include "tests/support/quiet_fork.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

AnsiString Bytes(TCustomMemoryStream& s) {
  return AnsiString(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TEST(MemoryStream, GrowsInSteps) {
  TMemoryStream m;
  EXPECT_EQ(m.Capacity(), 0);
  EXPECT_EQ(m.Memory(), nullptr);
  m.WriteUInt8(1);
  EXPECT_EQ(m.Capacity(), 8192);
  std::string block(8192, 'x');
  m.WriteBuffer(block.data(), 8192);
  EXPECT_EQ(m.Size(), 8193);
  EXPECT_EQ(m.Capacity(), 16384);

  TMemoryStream n;
  n.SetSize(100);  // compared with the old size (0), so rounded
  EXPECT_EQ(n.Capacity(), 8192);
  n.SetCapacity(100);  // equal to the size: exactly that
  EXPECT_EQ(n.Capacity(), 100);
  EXPECT_EQ(Bytes(n), std::string(100, '\0'));
  n.SetSize(20000);
  n.SetCapacity(10);  // rounded to 8,192; the data cannot outlive its block
  EXPECT_EQ(n.Capacity(), 8192);
  EXPECT_EQ(n.Size(), 8192);
  n.Clear();
  EXPECT_EQ(n.Capacity(), 0);
  EXPECT_EQ(n.Memory(), nullptr);
  EXPECT_EQ(n.Size(), 0);
}

// A descendant choosing its own step through the Realloc hook.
class TBigStepStream : public TMemoryStream {
 public:
  int Calls = 0;

 protected:
  void* Realloc(int64_t& NewCapacity) override {
    ++Calls;
    const int64_t step = 2 * 65536;
    if (NewCapacity > 0 && NewCapacity != Size()) NewCapacity = (NewCapacity + step - 1) & ~(step - 1);
    return ReallocBlock(NewCapacity);
  }
};

TEST(MemoryStream, DescendantsChooseTheGrowthStep) {
  TBigStepStream s;
  s.WriteUInt8(7);
  EXPECT_EQ(s.Capacity(), 131072);
  for (int i = 0; i < 1000; ++i) s.WriteUInt32(static_cast<uint32_t>(i));
  EXPECT_EQ(s.Calls, 1);
  s.SetPosition(1);
  EXPECT_EQ(s.ReadUInt32(), 0u);
  EXPECT_EQ(s.ReadUInt32(), 1u);
}

TEST(MemoryStream, ReadWriteSeekAndGaps) {
  TMemoryStream m;
  m.WriteAnsi("abc");
  EXPECT_EQ(m.Seek(5, soFromCurrent), 8);
  m.WriteAnsi("Z");
  EXPECT_EQ(Bytes(m), AnsiString("abc\0\0\0\0\0Z", 9));  // the gap reads as zeros
  EXPECT_EQ(m.Seek(-2, soFromEnd), 7);
  char buf[8];
  EXPECT_EQ(m.Read(buf, 8), 2);
  EXPECT_EQ(m.Read(buf, 8), 0);
  m.SetPosition(-1);
  EXPECT_EQ(m.Read(buf, 1), 0);
  EXPECT_EQ(m.Write("q", 1), 0);
  m.SetPosition(9);
  m.SetSize(4);  // a position past the new end moves to it
  EXPECT_EQ(m.Position(), 4);
}

TEST(Stream, ShortReadsRaiseReadError) {
  TMemoryStream m;
  m.WriteAnsi("xyz");
  m.SetPosition(0);
  char buf[4];
  try {
    m.ReadBuffer(buf, 4);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  m.SetPosition(0);
  EXPECT_THROW(m.ReadInt32(), EReadError);
  m.SetPosition(3);
  EXPECT_NO_THROW(m.ReadBuffer(buf, 0));
  EXPECT_THROW(m.ReadAnsi(1), EReadError);
}

TEST(Stream, LittleEndianIntegers) {
  TMemoryStream m;
  m.WriteUInt8(0xAB);
  m.WriteInt16(-2);
  m.WriteUInt32(0x01020304);
  m.WriteInt64(-0x0102030405060708LL);
  EXPECT_EQ(Bytes(m).substr(0, 7), AnsiString("\xAB\xFE\xFF\x04\x03\x02\x01", 7));
  m.SetPosition(0);
  EXPECT_EQ(m.ReadUInt8(), 0xAB);
  EXPECT_EQ(m.ReadInt16(), -2);
  EXPECT_EQ(m.ReadInt32(), 0x01020304);
  EXPECT_EQ(m.ReadInt64(), -0x0102030405060708LL);
}

TEST(Stream, CopyFrom) {
  TStringStream src("0123456789");
  TMemoryStream dst;
  src.SetPosition(10);
  EXPECT_EQ(dst.CopyFrom(&src, 0), 10);  // 0: the whole source from its start
  EXPECT_EQ(Bytes(dst), "0123456789");
  src.SetPosition(4);
  dst.Clear();
  EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
  EXPECT_EQ(Bytes(dst), "456");
  EXPECT_THROW(dst.CopyFrom(&src, 4), EReadError);  // only 3 are left

  // Longer than one copy buffer.
  TMemoryStream big, copy;
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  big.WriteAnsi(data);
  copy.CopyFrom(&big, 0);
  EXPECT_EQ(Bytes(copy), data);
}

TEST(StringStream, WritesOverwriteInPlace) {
  TStringStream s("hello");
  s.WriteString("J");
  EXPECT_EQ(s.DataString(), "Jello");
  EXPECT_EQ(s.ReadString(2), "el");
  EXPECT_EQ(s.Seek(2, soFromEnd), 5);  // clamped to the text
  EXPECT_EQ(s.Seek(-10, soFromCurrent), 0);
  s.Seek(0, soFromEnd);
  s.WriteString("!");
  EXPECT_EQ(s.DataString(), "Jello!");
  s.SetSize(2);
  EXPECT_EQ(s.DataString(), "Je");
  EXPECT_EQ(s.Position(), 2);
}

class FileStreamTest : public ::testing::Test {
 protected:
  AnsiString Name(const AnsiString& leaf) const { return dir_.File(leaf); }

  testsupport::TTempDir dir_;
};

TEST_F(FileStreamTest, CreateTruncatesAndOpenKeepsTheBytes) {
  const AnsiString name = Name("过滤.flt");
  {
    TFileStream f(name, fmCreate);
    f.WriteAnsi("0123456789");
    EXPECT_EQ(f.Size(), 10);
  }
  EXPECT_TRUE(std::filesystem::exists(HostPath(name)));  // the host sees the UTF-8 name
  {
    TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
    EXPECT_EQ(f.Size(), 10);
    f.Seek(-2, soFromEnd);
    f.WriteAnsi("AB");
    f.SetPosition(0);
    EXPECT_EQ(f.ReadAnsi(10), "01234567AB");
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
  }
  {
    TFileStream f(name, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(f.ReadAnsi(4), "0123");
    EXPECT_THROW(f.WriteAnsi("x"), EWriteError);  // opened for reading only
    EXPECT_EQ(f.FileName(), name);
  }
  { TFileStream f(name, fmCreate); }
  EXPECT_EQ(std::filesystem::file_size(HostPath(name)), 0u);
}

// Reads and writes at an offset leave the position alone; one past the end, or on a
// stream not open for it, raises.
TEST_F(FileStreamTest, ReadsAndWritesAtAnOffset) {
  const AnsiString name = Name("at.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteAnsi("0123456789");
    f.SetPosition(3);
    f.WriteBufferAt("AB", 2, 8);
    f.WriteBufferAt("xyz", 3, 12);  // past the end: a gap of zeros before it
    char got[4] = {};
    f.ReadBufferAt(got, 4, 6);
    EXPECT_EQ(AnsiString(got, 4), "67AB");
    EXPECT_EQ(f.Position(), 3);
    EXPECT_THROW(f.ReadBufferAt(got, 4, 13), EReadError);
  }
  TFileStream f(name, fmOpenRead);
  EXPECT_EQ(f.ReadAnsi(15), AnsiString("01234567AB\0\0xyz", 15));
  EXPECT_THROW(f.WriteBufferAt("x", 1, 0), EWriteError);
}

TEST_F(FileStreamTest, FailuresNameTheFile) {
  struct Case {
    AnsiString name;
    Word mode;
    AnsiString message;
  } cases[] = {
      {Name("无.txt"), fmOpenRead, "Cannot open file " + Name("无.txt")},
      {Name("no/dir.txt"), fmCreate, "Cannot create file " + Name("no/dir.txt") + ": No such file or directory"},
      {dir_.Dir(), fmOpenRead, "Cannot open file " + dir_.Dir()}};  // a directory
  for (const Case& c : cases) {
    try {
      TFileStream f(c.name, c.mode);
      ADD_FAILURE() << "no error for " << HostPath(c.name);
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ClassType() == EFCreateError::StaticClass(), c.mode == fmCreate);
    }
  }
}

TEST_F(FileStreamTest, MemoryStreamFiles) {
  TMemoryStream m;
  m.WriteAnsi("数据\r\n");
  m.SaveToFile(Name("m.bin"));
  TMemoryStream back;
  back.WriteAnsi("old content that is longer");
  back.LoadFromFile(Name("m.bin"));
  EXPECT_EQ(Bytes(back), AnsiString("数据\r\n"));
  EXPECT_THROW(back.LoadFromFile(Name("missing")), EFOpenError);
}

// The durable replacement stopped by a failure at each of its steps: before the rename
// the old file stays and no temporary file is left; after it the new file is in place.
TEST_F(FileStreamTest, DurableReplacementFailingAtEachStep) {
  const AnsiString name = Name("通讯录.dat");
  struct Case {
    TDurableStep step;
    const char* after;
  } cases[] = {{dsWritten, "old"}, {dsSynced, "old"}, {dsRenamed, "new"}};
  for (const Case& c : cases) {
    ReplaceFileDurably(name, "old", 3);
    std::vector<TDurableStep> seen;
    SetDurableStepHook([&](TDurableStep step, const AnsiString& file) {
      EXPECT_EQ(file, name);
      seen.push_back(step);
      if (step == c.step) throw EWriteError("stopped");
    });
    EXPECT_THROW(ReplaceFileDurably(name, "new", 3), EWriteError);
    SetDurableStepHook(nullptr);
    EXPECT_EQ(seen.back(), c.step);
    std::ifstream in(HostPath(name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after) << c.step;
    EXPECT_FALSE(FileExists(DurableTempName(name))) << c.step;
  }
}

// A test run by root meets a folder's permissions as a user does: this thread's
// effective capabilities go without those that override them, and get them back after.
class TAsAUser {
 public:
  TAsAUser() { Set(false); }
  ~TAsAUser() { Set(true); }
  TAsAUser(const TAsAUser&) = delete;
  TAsAUser& operator=(const TAsAUser&) = delete;

 private:
  static void Set(bool on) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &head, data) != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      const auto bit = static_cast<uint32_t>(1u << (cap % 32));
      auto& d = data[cap / 32];
      d.effective = on ? d.effective | (d.permitted & bit) : d.effective & ~bit;
    }
    ::syscall(SYS_capset, &head, data);
  }
};

// Files of this process grow no larger than Bytes: the write that crosses the limit is
// cut short, and the next one fails with EFBIG instead of ending the process.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int);
};

// Writes the host refuses, for real: each reaches the caller with the host's errno and a
// message that ends with the system's text of it. Before, a stream said only "Stream
// write error", a save into a folder it may not write only "Cannot create file", and the
// settings file and the copy nothing of why.
TEST_F(FileStreamTest, AFailedWriteSaysWhy) {
  namespace fs = std::filesystem;
  const std::string big(256 * 1024, 'x');
  const AnsiString kept = Name("kept.dat"), source = Name("source.dat");
  const AnsiString folder = Name("read-only");
  ASSERT_TRUE(CreateDir(folder));
  fs::permissions(HostPath(folder), fs::perms::owner_read | fs::perms::owner_exec);
  ReplaceFileDurably(source, big.data(), big.size());
  struct TFailure {
    int code = -1;  // -1: the failure carries no code
    AnsiString message;
  };
  auto failureOf = [](const std::function<void()>& act) {
    TFailure f;
    try {
      act();
      ADD_FAILURE() << "reported as done";
    } catch (const EStreamError& e) {
      f = {e.ErrorCode, e.Message()};
    } catch (const Exception& e) {
      f.message = e.Message();
    }
    return f;
  };
  struct TCase {
    const char* name;
    int error;
    std::function<TFailure()> act;
  } cases[] = {
      {"a pipe closed at its other end", EPIPE,
       [&] {
         int ends[2];
         EXPECT_EQ(::pipe(ends), 0);
         ::close(ends[0]);
         // The host would end the process for it; the program goes on with the error.
         auto* const oldSignal = std::signal(SIGPIPE, SIG_IGN);
         THandleStream out(ends[1]);
         TFailure f = failureOf([&] { out.WriteBuffer(big.data(), static_cast<LongInt>(big.size())); });
         std::signal(SIGPIPE, oldSignal);
         ::close(ends[1]);
         return f;
       }},
      {"a full disk", ENOSPC,
       [&] {
         const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
         EXPECT_GE(full, 0);
         THandleStream out(full);
         TFailure f = failureOf([&] { out.WriteAnsi("a few bytes"); });
         ::close(full);
         return f;
       }},
      {"a save cut short by the file size limit", EFBIG,
       [&] {
         TFileSizeLimit limit(big.size() / 2);
         return failureOf([&] { ReplaceFileDurably(kept, big.data(), big.size()); });
       }},
      {"a copy cut short by the file size limit", EFBIG,
       [&] {
         TFileSizeLimit limit(big.size() / 2);
         errno = 0;
         EXPECT_FALSE(CopyFile(source, kept, false));
         return TFailure{errno, AnsiString()};
       }},
      {"a save into a read-only folder", EACCES,
       [&] {
         TAsAUser user;
         return failureOf([&] { ReplaceFileDurably(folder + "/new.dat", "new", 3); });
       }},
      {"a new file in a read-only folder", EACCES,
       [&] {
         TAsAUser user;
         return failureOf([&] { TFileStream(folder + "/new.dat", fmCreate); });
       }},
      {"settings in a read-only folder", EACCES,
       [&] {
         TAsAUser user;
         TIniFile ini(folder + "/new.ini");
         return failureOf([&] { ini.WriteString("Book", "Width", "1"); });
       }},
      {"a copy into a read-only folder", EACCES,
       [&] {
         TAsAUser user;
         errno = 0;
         EXPECT_FALSE(CopyFile(source, folder + "/new.dat", false));
         return TFailure{errno, AnsiString()};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceFileDurably(kept, "old", 3);
    const TFailure f = c.act();
    if (f.code >= 0) {
      EXPECT_EQ(f.code, c.error) << std::strerror(f.code);
    }
    if (!f.message.empty()) {
      const AnsiString why = AnsiString(": ") + std::strerror(c.error);
      EXPECT_TRUE(f.message.size() > why.size() &&
                  f.message.compare(f.message.size() - why.size(), why.size(), why) == 0)
          << f.message;
    }
    // What failed left everything as it was.
    std::ifstream in(HostPath(kept), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_FALSE(FileExists(DurableTempName(kept)));
    EXPECT_TRUE(fs::is_empty(HostPath(folder)));
  }
  fs::permissions(HostPath(folder), fs::perms::owner_all);
}

// A durable deletion the system refuses, or a test refuses at its step, answers false
// with the reason in errno and leaves the file; a file that is not there is no step.
TEST_F(FileStreamTest, ARefusedDurableDeletionSaysWhyAndKeepsTheFile) {
  namespace fs = std::filesystem;
  const AnsiString folder = Name("read-only"), inFolder = folder + "/book.dat", file = Name("book.dat");
  ASSERT_TRUE(CreateDir(folder));
  ReplaceFileDurably(inFolder, "old", 3);
  ReplaceFileDurably(file, "old", 3);
  fs::permissions(HostPath(folder), fs::perms::owner_read | fs::perms::owner_exec);
  {
    TAsAUser user;
    errno = 0;
    EXPECT_FALSE(DeleteFileDurably(inFolder));
    EXPECT_EQ(errno, EACCES) << std::strerror(errno);
  }
  fs::permissions(HostPath(folder), fs::perms::owner_all);
  EXPECT_TRUE(FileExists(inFolder));

  std::vector<AnsiString> steps;
  SetDurableStepHook([&](TDurableStep step, const AnsiString& name) {
    EXPECT_EQ(step, dsDeleting);
    steps.push_back(name);
    RaiseFileError<EFCreateError>(Format(SFCreateError, {name}), EBUSY);
  });
  errno = 0;
  EXPECT_FALSE(DeleteFileDurably(file));
  EXPECT_EQ(errno, EBUSY) << std::strerror(errno);
  EXPECT_FALSE(DeleteFileDurably(Name("missing.dat")));
  SetDurableStepHook(nullptr);
  EXPECT_EQ(steps, std::vector<AnsiString>{file});
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DeleteFileDurably(file));
  EXPECT_FALSE(FileExists(file));
}

// A temporary name left as a second name of the target: before, the next replacement
// truncated and wrote the target through it, and a failure then left it cut.
TEST_F(FileStreamTest, ALeftoverTemporaryNameOfTheTargetIsNotWrittenThrough) {
  const AnsiString name = Name("book.dat");
  ReplaceFileDurably(name, "old", 3);
  std::filesystem::create_hard_link(HostPath(name), HostPath(DurableTempName(name)));
  SetDurableStepHook([](TDurableStep step, const AnsiString&) {
    if (step == dsWritten) throw EWriteError("stopped");
  });
  EXPECT_THROW(ReplaceFileDurably(name, "new content", 11), EWriteError);
  SetDurableStepHook(nullptr);
  std::ifstream in(HostPath(name), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_FALSE(FileExists(DurableTempName(name)));
}

// Two writers of one file: before, the second deleted the first's temporary file and made
// its own under the same name, so the first's Commit renamed the second's half-written
// file over the target and reported success, and the second's rename then failed.
TEST_F(FileStreamTest, ASecondWriterOfOneFileIsToldItIsBeingWritten) {
  const AnsiString name = Name("张三.xls");
  const AnsiString busy = "Cannot create file " + name + ": " + std::strerror(EBUSY);
  auto content = [&] {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // How the first writer ends x whether the second may start after it.
  for (const bool committed : {true, false}) {
    SCOPED_TRACE(committed ? "the first commits" : "the first is freed unwritten");
    ReplaceFileDurably(name, "old", 3);
    {
      TDurableFileStream first(name);
      first.WriteBuffer("first", 5);
      try {
        TDurableFileStream second(name);
        ADD_FAILURE() << "a second writer took the name";
      } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), busy);
        EXPECT_EQ(e.ErrorCode, EBUSY);
      }
      EXPECT_TRUE(FileExists(DurableTempName(name))) << "the first's file was deleted";
      first.WriteBuffer("!", 1);
      if (committed) first.Commit();
    }
    EXPECT_EQ(content(), committed ? "first!" : "old");
    EXPECT_FALSE(FileExists(DurableTempName(name)));
    ReplaceFileDurably(name, "after", 5);
    EXPECT_EQ(content(), "after");
  }

  // Writers at once, each of one letter in pieces: the target, read at any moment, is one
  // writer's whole file, and a writer is either told the file is busy or succeeds.
  constexpr size_t kPiece = 512, kPieces = 32;
  std::atomic<bool> done{false};
  std::atomic<int> committed{0}, refused{0}, cut{0};
  std::vector<std::string> failures(3);
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&, w] {
      const std::string piece(kPiece, static_cast<char>('a' + w));
      for (int round = 0; round < 40; ++round) try {
          TDurableFileStream out(name);
          for (size_t i = 0; i < kPieces; ++i) {
            out.WriteBuffer(piece.data(), static_cast<LongInt>(kPiece));
            std::this_thread::yield();
          }
          out.Commit(false);
          ++committed;
        } catch (const EFCreateError& e) {
          if (e.ErrorCode == EBUSY) ++refused;
          else failures[static_cast<size_t>(w)] = e.Message().c_str();
        }
    });
  std::thread reader([&] {
    while (!done) {
      const std::string now = content();
      const bool whole = now.size() == kPiece * kPieces && now.find_first_not_of(now[0]) == std::string::npos;
      if (!whole && now != "after") ++cut;
    }
  });
  for (auto& t : writers) t.join();
  done = true;
  reader.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  EXPECT_EQ(cut, 0) << "the target was read cut";
  EXPECT_GT(committed, 0);
  EXPECT_EQ(committed + refused, 3 * 40);
  EXPECT_FALSE(FileExists(DurableTempName(name)));
}

TEST_F(FileStreamTest, DurableReplacementKeepsModeLinksAndRefusesWhenAsked) {
  namespace fs = std::filesystem;
  const AnsiString real = Name("real.ini"), link = Name("link.ini");
  ReplaceFileDurably(real, "a", 1);
  fs::permissions(HostPath(real), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(HostPath(real), HostPath(link));
  // Written through the link: the link stays a link and the file keeps its mode.
  TStringList* lines = new TStringList;
  lines->Add("[Book]");
  lines->SaveToFile(link);
  lines->Free();
  EXPECT_TRUE(fs::is_symlink(HostPath(link)));
  EXPECT_EQ(fs::file_size(HostPath(real)), 8u);
  EXPECT_EQ(fs::status(HostPath(real)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Without replacing: an existing target stays, a free name is taken.
  EXPECT_THROW(ReplaceFileDurably(real, "b", 1, false), EFCreateError);
  EXPECT_EQ(fs::file_size(HostPath(real)), 8u);
  ReplaceFileDurably(Name("new.ini"), "b", 1, false);
  EXPECT_EQ(fs::file_size(HostPath(Name("new.ini"))), 1u);
  EXPECT_FALSE(FileExists(DurableTempName(real)));
  // A folder that does not exist: the error names the target.
  try {
    ReplaceFileDurably(Name("no/dir.ini"), "c", 1);
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + Name("no/dir.ini") + ": No such file or directory");
  }
}

// A replacement is the owner's alone while it is written, whatever the umask and the
// mode it will take; just before its rename it takes the mode of the file it replaces
// (reached through a link or not), or the umask's for a new file, and what holds others'
// secrets stays the owner's alone. Before, the temporary file was made as open as the
// umask let it: under umask 000 another user opened it for writing and damaged the
// enciphered book after the rename, and a 0600 file's replacement was 0644 for a moment.
TEST_F(FileStreamTest, AReplacementIsTheOwnersAloneUntilItTakesItsMode) {
  namespace fs = std::filesystem;
  auto modeOf = [](const AnsiString& File) {
    struct stat st;
    return ::lstat(HostPath(File).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  const AnsiString dir = Name("program/");
  fs::create_directory(HostPath(dir));
  ::chmod(HostPath(dir).c_str(), 0755);
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077), mode_t(0277)})
    for (const int replaced : {-1, 0600, 0644, 0664, 0666})
      for (const bool followLink : {true, false})
        for (const bool ownerOnly : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "umask 0" << std::oct << mask << ", replacing 0" << replaced
                       << (followLink ? " through a link" : "") << (ownerOnly ? ", owner-only" : ""));
          // In a folder others may enter, as a program's folder is. Followed, the name is
          // a link to the file replaced, which the temporary file lies beside.
          const AnsiString file = dir + "kvt.dat", named = followLink && replaced >= 0 ? dir + "link" : file;
          fs::remove(HostPath(file));
          fs::remove(HostPath(named));
          if (replaced >= 0) {
            std::ofstream(HostPath(file)) << "old";
            ::chmod(HostPath(file).c_str(), static_cast<mode_t>(replaced));
          }
          if (named != file) fs::create_symlink(HostPath(file), HostPath(named));
          const AnsiString temp = DurableTempName(file);
          int made = -1, written = -1, renamed = -1;
          bool othersWrite = true;
          {
            const mode_t old = ::umask(mask);
            auto restored = Finally([&] {
              ::umask(old);
              SetDurableStepHook(nullptr);
            });
            SetDurableStepHook([&](TDurableStep Step, const AnsiString&) {
              if (Step == dsWritten) {
                written = modeOf(temp);
                othersWrite = testsupport::OthersOpen(temp, O_WRONLY);
              }
              if (Step == dsRenamed) renamed = modeOf(file);
            });
            TDurableFileStream out(named, true, followLink, ownerOnly);
            made = modeOf(temp);
            out.WriteBuffer("new", 3);
            out.Commit();
          }
          auto ownersAlone = [](int Mode) { return Mode >= 0 && (Mode & 077) == 0; };
          EXPECT_PRED1(ownersAlone, made) << "as it was made";
          EXPECT_PRED1(ownersAlone, written) << "once written";
          EXPECT_FALSE(othersWrite);
          const int want = ownerOnly ? 0600 : replaced >= 0 ? replaced : 0666 & ~static_cast<int>(mask);
          EXPECT_EQ(renamed, want) << "as it took the file's place";
          EXPECT_EQ(modeOf(file), want);
          EXPECT_EQ(fs::is_symlink(HostPath(named)), named != file);
          std::ifstream in(HostPath(file));
          EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
        }
}

// The folder for such files: the desktop's runtime folder where it is the user's alone,
// else one made under the temporary folder, never one another user made or may enter.
TEST_F(FileStreamTest, APrivateFolderIsOnlyOneTheUserAloneCanEnter) {
  namespace fs = std::filesystem;
  const AnsiString tmp = Name("tmp/"), run = Name("run/");
  const AnsiString made = tmp + "Book-" + IntToStr(static_cast<int>(::geteuid()));
  auto modeOf = [](const AnsiString& File) {
    struct stat st;
    return ::lstat(HostPath(File).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  testsupport::TEnvironment keptTmp("TMPDIR"), keptRun("XDG_RUNTIME_DIR");
  const struct {
    const char* What;
    int RunMode;   // -1: no runtime folder
    int MadeMode;  // -1: none made before; -2: a link to a folder of one's own
    mode_t Mask;
    AnsiString Answer;  // empty: refused
  } cases[] = {
      {"the runtime folder", 0700, -1, 022, run},
      {"a runtime folder others enter", 0711, -1, 022, made + "/"},
      {"none, made", -1, -1, 022, made + "/"},
      {"none, made under a umask that takes the owner's bits", -1, -1, 0277, made + "/"},
      {"made before", -1, 0700, 022, made + "/"},
      {"made open to others", -1, 0755, 022, ""},
      {"made open to the group", -1, 0750, 022, ""},
      {"a link to a folder of one's own", -1, -2, 022, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(HostPath(tmp));
    fs::remove_all(HostPath(run));
    fs::remove_all(HostPath(Name("mine")));
    fs::create_directories(HostPath(tmp));
    if (c.RunMode >= 0) {
      fs::create_directories(HostPath(run));
      ::chmod(HostPath(run).c_str(), static_cast<mode_t>(c.RunMode));
      ::setenv("XDG_RUNTIME_DIR", HostPath(run).c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    if (c.MadeMode >= 0) {
      fs::create_directories(HostPath(made));
      ::chmod(HostPath(made).c_str(), static_cast<mode_t>(c.MadeMode));
    } else if (c.MadeMode == -2) {
      fs::create_directories(HostPath(Name("mine")));
      ::chmod(HostPath(Name("mine")).c_str(), 0700);
      fs::create_directory_symlink(HostPath(Name("mine")), HostPath(made));
    }
    ::setenv("TMPDIR", HostPath(tmp).c_str(), 1);
    const int before = modeOf(made);
    const mode_t old = ::umask(c.Mask);
    AnsiString answer;
    try {
      answer = MakePrivateTempFolder("Book");
    } catch (const EFolderNotPrivate& e) {
      EXPECT_EQ(e.Folder, made);
    }
    ::umask(old);
    EXPECT_EQ(answer, c.Answer);
    if (c.Answer.empty()) {
      EXPECT_EQ(modeOf(made), before) << "left as it was";
    } else {
      EXPECT_EQ(modeOf(ExcludeTrailingPathDelimiter(c.Answer)), 0700);
    }
    const std::vector<AnsiString> folders = PrivateTempFolders("Book");
    EXPECT_EQ(std::find(folders.begin(), folders.end(), made + "/") != folders.end(), c.Answer == made + "/");
    // A file made there is the owner's alone, and its name is taken once.
    if (!c.Answer.empty()) {
      const mode_t again = ::umask(0);
      EXPECT_TRUE(CreateOwnerOnlyFile(c.Answer + "f"));
      EXPECT_FALSE(CreateOwnerOnlyFile(c.Answer + "f"));
      EXPECT_EQ(errno, EEXIST);
      ::umask(again);
      EXPECT_EQ(modeOf(c.Answer + "f"), 0600);
      DeleteFile(c.Answer + "f");
    }
  }
}

// A file of the program's own written without following a link in its place: replaced
// whole (a durable replacement, a write in place), the file the link named untouched and
// no file made where a dangling one pointed; the same replacement follows a link where
// asked, as the settings of a user's own link do by default.
TEST_F(FileStreamTest, OwnFilesReplaceALinkInTheirPlaceInsteadOfWritingThroughIt) {
  namespace fs = std::filesystem;
  const AnsiString victim = Name("victim"), none = Name("none");
  std::ofstream(HostPath(victim)) << "kept";
  const struct {
    const char* What;
    std::function<void(const AnsiString&)> Write;
  } writes[] = {
      {"a durable replacement", [](const AnsiString& f) { ReplaceFileDurably(f, "new", 3, true, false); }},
      {"a write in place", [](const AnsiString& f) { WriteFileInPlace(f, "new", 3); }},
      {"settings",
       [](const AnsiString& f) {
         TIniFile ini(f);
         ini.SetFollowLinks(false);
         ini.WriteString("Book", "Group", "1");
       }},
  };
  for (const auto& w : writes)
    for (const AnsiString& target : {victim, none}) {
      SCOPED_TRACE(::testing::Message() << w.What << (target == none ? ", dangling" : ""));
      const AnsiString link = Name("link");
      fs::remove(HostPath(link));
      fs::create_symlink(HostPath(target), HostPath(link));
      w.Write(link);
      EXPECT_FALSE(fs::is_symlink(HostPath(link)));
      EXPECT_GT(fs::file_size(HostPath(link)), 0u);
      std::ifstream in(HostPath(victim));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
      EXPECT_FALSE(fs::exists(HostPath(none)));
    }
  // A folder in the way of a write in place is refused with the reason.
  fs::create_directory(HostPath(Name("folder")));
  EXPECT_THROW(WriteFileInPlace(Name("folder"), "x", 1), EFCreateError);
}

// A link in a folder everyone writes to (the temporary folder) is followed only where the
// system would follow it: the user's own, or one of the folder's owner. Before, a link
// another user left at the name the user chose had the file it named replaced.
TEST_F(FileStreamTest, ALinkAnotherUserLeftInASharedFolderIsNeverWrittenThrough) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "makes links of another user (runs as root)";
  constexpr uid_t kOther = 65534;
  const AnsiString victim = Name("victim"), shared = Name("shared/"), mine = Name("mine/");
  struct TCase {
    const char* What;
    mode_t Folder;
    uid_t FolderOwner, LinkOwner;
    bool ThroughOwnLink;  // reached through a link of the user's own first
    bool Followed;
  };
  const uid_t me = ::geteuid();
  const TCase cases[] = {
      {"another user's link in a shared folder", 01777, me, kOther, false, false},
      {"the same, reached through a link of the user's own", 01777, me, kOther, true, false},
      {"the user's own link in a shared folder", 01777, me, me, false, true},
      {"a link of the shared folder's owner", 01777, kOther, kOther, false, true},
      {"another user's link in a folder without the sticky bit", 0777, me, kOther, false, true},
      {"another user's link in a sticky folder only its owner writes", 01755, me, kOther, false, true},
  };
  const struct {
    const char* What;
    std::function<void(const AnsiString&)> Write;
  } writes[] = {
      {"a durable replacement", [](const AnsiString& f) { ReplaceFileDurably(f, "new", 3); }},
      {"a list saved",
       [](const AnsiString& f) {
         TOwned<TStringList> lines(new TStringList);
         lines->Add("new");
         lines->SaveToFile(f);
       }},
  };
  for (const auto& w : writes)
    for (const TCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << w.What << ": " << c.What);
      fs::remove_all(HostPath(shared));
      fs::remove_all(HostPath(mine));
      fs::create_directories(HostPath(shared));
      fs::create_directories(HostPath(mine));
      ASSERT_EQ(::chown(HostPath(shared).c_str(), c.FolderOwner, c.FolderOwner), 0);
      ASSERT_EQ(::chmod(HostPath(shared).c_str(), c.Folder), 0);
      std::ofstream(HostPath(victim)) << "kept";
      const AnsiString link = shared + "通讯录.xls";
      fs::create_symlink(HostPath(victim), HostPath(link));
      ASSERT_EQ(::lchown(HostPath(link).c_str(), c.LinkOwner, c.LinkOwner), 0);
      AnsiString named = link;
      if (c.ThroughOwnLink) {
        named = mine + "通讯录.xls";
        fs::create_symlink(HostPath(link), HostPath(named));
      }
      bool refused = false;
      try {
        w.Write(named);
      } catch (const EFCreateError& e) {
        refused = true;
        EXPECT_EQ(e.ErrorCode, EACCES) << e.Message();
      }
      EXPECT_EQ(refused, !c.Followed);
      std::ifstream in(HostPath(victim));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 3), c.Followed ? "new" : "kep");
      EXPECT_TRUE(fs::is_symlink(HostPath(link))) << "the link itself stays as it was";
      EXPECT_FALSE(fs::exists(HostPath(DurableTempName(link))));
      EXPECT_FALSE(fs::exists(HostPath(DurableTempName(victim))));
    }
}

// One holder of a lock at a time, across processes and within one: a second taker is told
// another holds it; a forked child shares its parent's hold, and its end frees nothing; a
// process that ends, however, lets go. A link in the lock file's place is never followed:
// the folder is locked instead.
TEST_F(FileStreamTest, AFileLockHasOneHolderAndDiesWithIt) {
  namespace fs = std::filesystem;
  const AnsiString name = Name("book.lock");
  TFileLock first, second;
  ASSERT_EQ(first.Take(name), TFileLock::lrTaken);
  EXPECT_EQ(second.Take(name), TFileLock::lrHeldElsewhere);
  EXPECT_FALSE(second.Held());
  // A child that ends while the parent holds it: the parent still does.
  pid_t pid = testsupport::QuietFork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TFileLock mine;
    _exit(mine.Take(name) == TFileLock::lrHeldElsewhere ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw the parent's hold";
  EXPECT_EQ(second.Take(name), TFileLock::lrHeldElsewhere);
  first.Release();
  // A holder killed: the lock is free again.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid = testsupport::QuietFork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TFileLock mine;
    const char b = mine.Take(name) == TFileLock::lrTaken ? 't' : 'n';
    if (write(fds[1], &b, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char b = 0;
  ASSERT_EQ(read(fds[0], &b, 1), 1);
  EXPECT_EQ(b, 't');
  EXPECT_EQ(second.Take(name), TFileLock::lrHeldElsewhere);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(second.Take(name), TFileLock::lrTaken);
  second.Release();
  EXPECT_EQ(fs::file_size(HostPath(name)), 0u) << "never written";

  const AnsiString link = Name("link.lock"), none = Name("none");
  fs::create_symlink(HostPath(none), HostPath(link));
  TFileLock byFolder, again;
  EXPECT_EQ(byFolder.Take(link), TFileLock::lrTaken);
  EXPECT_FALSE(fs::exists(HostPath(none))) << "made through the link";
  EXPECT_EQ(again.Take(link), TFileLock::lrHeldElsewhere);
}

// The temporary file a killed writer left is deleted; one a writer holds right now stays.
TEST_F(FileStreamTest, OnlyATemporaryFileNobodyWritesIsDeleted) {
  const AnsiString left = DurableTempName(Name("left.xls")), held = Name("held.xls");
  std::ofstream(HostPath(left)) << "left by a killed writer";
  EXPECT_TRUE(DeleteUnwrittenFile(left));
  EXPECT_FALSE(FileExists(left));
  TDurableFileStream writing(held);
  EXPECT_FALSE(DeleteUnwrittenFile(DurableTempName(held)));
  EXPECT_TRUE(FileExists(DurableTempName(held)));
  EXPECT_FALSE(DeleteUnwrittenFile(Name("absent")));
}

}  // namespace
