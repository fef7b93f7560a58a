#include "platform/core/streams.h"

#include "platform/core/sysutils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

const char* const SReadError = "Stream read error";
const char* const SWriteError = "Stream write error";
const char* const SFCreateError = "Cannot create file %s";
const char* const SFOpenError = "Cannot open file %s";
const char* const SMemoryStreamError = "Out of memory while expanding memory stream";

// ---------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* Buffer, LongInt Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, LongInt Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) RaiseFileError<EWriteError>(SWriteError, WriteFailure());
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  constexpr int64_t MaxBufSize = 0xF000;
  std::vector<char> buffer(static_cast<size_t>(std::min(Count, MaxBufSize)));
  int64_t result = Count;
  while (Count > 0) {
    auto n = static_cast<LongInt>(std::min(Count, MaxBufSize));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return result;
}

int64_t TStream::GetSize() {
  int64_t pos = Seek(0, soFromCurrent);
  int64_t result = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return result;
}

void TStream::SetSize(int64_t /*NewSize*/) {}

uint8_t TStream::ReadUInt8() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

uint16_t TStream::ReadUInt16() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadUInt32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int64_t TStream::ReadInt64() {
  uint64_t lo = ReadUInt32();
  uint64_t hi = ReadUInt32();
  return static_cast<int64_t>(lo | (hi << 32));
}

void TStream::WriteUInt8(uint8_t v) { WriteBuffer(&v, 1); }

void TStream::WriteUInt16(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteUInt32(uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  WriteBuffer(b, 4);
}

void TStream::WriteInt64(int64_t v) {
  auto u = static_cast<uint64_t>(v);
  WriteUInt32(static_cast<uint32_t>(u));
  WriteUInt32(static_cast<uint32_t>(u >> 32));
}

AnsiString TStream::ReadAnsi(LongInt Count) {
  AnsiString s(static_cast<size_t>(std::max<LongInt>(Count, 0)), '\0');
  ReadBuffer(s.data(), static_cast<LongInt>(s.size()));
  return s;
}

void TStream::WriteAnsi(const AnsiString& s) { WriteBuffer(s.data(), static_cast<LongInt>(s.size())); }

// ---------------------------------------------------------------------------------
// Writing to the host

AnsiString WithSystemReason(const AnsiString& Message, int Error) {
  return Error ? Message + ": " + FromHostPath(std::strerror(Error)) : Message;
}

int WriteAll(int Handle, const void* Buffer, size_t Count, size_t& Written, int64_t Offset) {
  const auto* p = static_cast<const char*>(Buffer);
  Written = 0;
  while (Written < Count) {
    const size_t left = Count - Written;
    const ssize_t n = Offset < 0 ? ::write(Handle, p + Written, left)
                                 : ::pwrite(Handle, p + Written, left, static_cast<off_t>(Offset + Written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Nothing moved and nothing said: going on would never end.
    if (n == 0) return EIO;
    Written += static_cast<size_t>(n);
  }
  return 0;
}

// ---------------------------------------------------------------------------------
// THandleStream

LongInt THandleStream::Read(void* Buffer, LongInt Count) {
  if (Count <= 0) return 0;
  auto* p = static_cast<char*>(Buffer);
  LongInt done = 0;
  while (done < Count) {
    ssize_t n = ::read(handle_, p + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<LongInt>(n);
  }
  return done;
}

LongInt THandleStream::Write(const void* Buffer, LongInt Count) {
  if (Count <= 0) return 0;
  size_t done = 0;
  writeFailure_ = WriteAll(handle_, Buffer, static_cast<size_t>(Count), done);
  return static_cast<LongInt>(done);
}

void THandleStream::ReadBufferAt(void* Buffer, LongInt Count, int64_t Offset) {
  auto* p = static_cast<char*>(Buffer);
  for (LongInt done = 0; done < Count;) {
    const ssize_t n = ::pread(handle_, p + done, static_cast<size_t>(Count - done), static_cast<off_t>(Offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EReadError(SReadError);
    done += static_cast<LongInt>(n);
  }
}

void THandleStream::WriteBufferAt(const void* Buffer, LongInt Count, int64_t Offset) {
  if (Count <= 0) return;
  size_t done = 0;
  if (const int error = WriteAll(handle_, Buffer, static_cast<size_t>(Count), done, Offset))
    RaiseFileError<EWriteError>(SWriteError, error);
}

int64_t THandleStream::Seek(int64_t Offset, Word Origin) {
  int whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  return static_cast<int64_t>(::lseek(handle_, static_cast<off_t>(Offset), whence));
}

void THandleStream::SetSize(int64_t NewSize) {
  int64_t pos = Position();
  if (::ftruncate(handle_, static_cast<off_t>(NewSize)) != 0) {
    const int error = errno;
    RaiseFileError<EStreamError>(SWriteError, error);
  }
  if (pos > NewSize) Seek(0, soFromEnd);
}

// ---------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const AnsiString& AFileName, Word Mode) : TFileStream(AFileName, Mode, 0) {}

TFileStream::TFileStream(const AnsiString& AFileName, Word Mode, Cardinal /*Rights*/)
    : THandleStream(-1), fileName_(AFileName) {
  std::string host = HostPath(AFileName);
  if (Mode == fmCreate) {
    handle_ = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0) {
      const int error = errno;
      RaiseFileError<EFCreateError>(Format(SFCreateError, {AFileName}), error);
    }
    return;
  }
  int access = O_RDONLY;
  if ((Mode & 3) == fmOpenWrite) access = O_WRONLY;
  else if ((Mode & 3) == fmOpenReadWrite) access = O_RDWR;
  handle_ = ::open(host.c_str(), access | O_CLOEXEC);
  // A directory opens for reading here but is no file to the system.
  struct stat st;
  if (handle_ >= 0 && (::fstat(handle_, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(handle_);
    handle_ = -1;
  }
  if (handle_ < 0) throw EFOpenError(Format(SFOpenError, {AFileName}));
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ---------------------------------------------------------------------------------
// TDurableFileStream

namespace {

TDurableStepHook& DurableStepHook() {
  static TDurableStepHook hook;
  return hook;
}

void DurableStep(TDurableStep step, const AnsiString& fileName) {
  if (DurableStepHook()) DurableStepHook()(step, fileName);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a link may be followed as the system guards shared folders: not one another user
// put into a folder everyone writes to (sticky, as the temporary folder), unless that user
// owns the folder. A replacement renames into the file the link names, which no open of
// the system checks, so the check is ours: else a link another user left at the name the
// user chose had the user's own file (named by it) replaced.
bool MayFollow(const std::string& link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return true;
  struct stat folder;
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || folder.st_uid == st.st_uid;
}

// The file a replacement must write: the one a symbolic link names, not the link. Error
// is EACCES where a link on the way may not be followed.
std::string ReplacedPath(const std::string& host, int& error) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
  // Every link of the chain, as the system follows them.
  std::string at = host;
  for (int hops = 0; hops < 40 && ::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
    if (!MayFollow(at, st)) {
      error = EACCES;
      return host;
    }
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) break;
    to.resize(static_cast<size_t>(n));
    at = to[0] == '/' ? to : FolderOf(at) + "/" + to;
  }
  char* real = ::realpath(host.c_str(), nullptr);
  if (!real) return host;
  std::string r = real;
  std::free(real);
  return r;
}

int SyncFolderOf(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // File systems that cannot sync a folder say so with EINVAL; there is nothing more to do.
  return error == EINVAL ? 0 : error;
}

bool MoveInPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // A file system without the no-replace rename: a hard link fails as well when the
  // name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// The mode the system gives a new file: 0666 less the umask. Read where the system shows
// it: setting the umask to learn it would change it for the program's other threads
// meanwhile, and a file one of them made then had the wrong mode.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  // A system that does not show it (before Linux 4.7).
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// The mode a replacement takes just before its rename: the replaced file's, as it stands.
mode_t ReplacementMode(const std::string& Target, bool FollowLink, bool OwnerOnly) {
  // A umask that takes the owner's own bits would leave a file the program cannot read.
  if (OwnerOnly) return 0600;
  struct stat st;
  if ((FollowLink ? ::stat : ::lstat)(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return NewFileMode();
}

// Whether Fd, held, is the file at Path: a writer that found the name taken deleted the
// file and made its own between the open and the lock.
bool IsAt(int Fd, const std::string& Path) {
  struct stat held, named;
  return ::fstat(Fd, &held) == 0 && ::lstat(Path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The temporary name for one writer, held (flock) until the writer lets it go: the file at
// the name, held, is that writer's, and only the holder deletes or renames it. Anything
// else at the name (left by a killed writer, a second name of the target a replacement by
// a hard link could not take away, a link put in its place) is deleted, never written
// through. Else -1 and errno, EBUSY while another writer, in any process, writes the
// same file: deleting its file, as every writer once did, let that writer's Commit rename
// this one's half-written file over the target and report success.
int TakeTempName(const std::string& Temp) {
  for (int round = 0; round < 8; ++round) {
    // Owner-only until Commit, whatever the file will be: made as open as the umask let
    // it, another user opened it for writing meanwhile and wrote into the replaced file
    // after the rename, and a secret's replacement was readable before it was narrowed.
    int fd = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool made = fd >= 0;
    if (!made && errno != EEXIST) return -1;
    if (!made) fd = ::open(Temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // A link, or a file this user may not open: gone if the folder lets it go.
      if (::unlink(Temp.c_str()) != 0 && errno != ENOENT) return -1;
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      // A file made a moment ago is held by a writer that takes it for a killed one's.
      if (made) continue;
      errno = EBUSY;
      return -1;
    }
    if (!IsAt(fd, Temp)) {
      ::close(fd);
      continue;
    }
    if (made) return fd;
    const int deleted = ::unlink(Temp.c_str()) == 0 ? 0 : errno;
    ::close(fd);
    if (deleted) {
      errno = deleted;
      return -1;
    }
  }
  errno = EBUSY;
  return -1;
}

}  // namespace

void SetDurableStepHook(TDurableStepHook Hook) { DurableStepHook() = std::move(Hook); }

AnsiString DurableTempName(const AnsiString& FileName) { return FileName + ".partial"; }

TDurableFileStream::TDurableFileStream(const AnsiString& AFileName, bool Replace, bool FollowLink, bool OwnerOnly)
    : THandleStream(-1), fileName_(AFileName), replace_(Replace), followLink_(FollowLink), ownerOnly_(OwnerOnly) {
  int refused = 0;
  target_ = FollowLink ? ReplacedPath(HostPath(AFileName), refused) : HostPath(AFileName);
  if (refused) RaiseFileError<EFCreateError>(Format(SFCreateError, {AFileName}), refused);
  const AnsiString temp = DurableTempName(target_);
  handle_ = TakeTempName(temp);
  if (handle_ < 0) {
    const int error = errno;
    RaiseFileError<EFCreateError>(Format(SFCreateError, {AFileName}), error);
  }
  // Ours only once taken: a name another writer holds is never unlinked by this one.
  temp_ = temp;
}

TDurableFileStream::~TDurableFileStream() {
  // Deleted while still held: once it is let go, another writer may take the name.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (handle_ >= 0) ::close(handle_);
}

void TDurableFileStream::Fail(int error) {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  temp_.clear();
  RaiseFileError<EFCreateError>(Format(SFCreateError, {fileName_}), error);
}

void TDurableFileStream::Commit(bool SyncFolder) {
  if (temp_.empty()) throw EFCreateError(Format(SFCreateError, {fileName_}));
  DurableStep(dsWritten, fileName_);
  // Before the sync, so that the mode outlasts a power cut with the bytes.
  if (::fchmod(handle_, ReplacementMode(target_, followLink_, ownerOnly_)) != 0) Fail(errno);
  if (::fsync(handle_) != 0) Fail(errno);
  // The close tells a failed write-back; a second descriptor holds the name through the
  // rename, else another writer took it meanwhile and the rename moved that writer's file.
  const int held = ::dup(handle_);
  if (held < 0) Fail(errno);
  const int closed = ::close(handle_);
  handle_ = held;
  if (closed != 0) Fail(errno);
  DurableStep(dsSynced, fileName_);
  if (!MoveInPlace(temp_, target_, replace_)) Fail(errno);
  temp_.clear();
  ::close(handle_);
  handle_ = -1;
  DurableStep(dsRenamed, fileName_);
  // Until the folder is synced the rename itself may be lost.
  if (!SyncFolder) return;
  if (int error = SyncFolderOf(target_)) Fail(error);
}

void TDurableFileStream::StartWriteBack() {
  if (handle_ < 0) return;
  const off_t end = ::lseek(handle_, 0, SEEK_CUR);
  if (end <= writeBackFrom_) return;
  // Only a hint: Commit's sync is what makes the file durable.
  ::sync_file_range(handle_, writeBackFrom_, end - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
  writeBackFrom_ = end;
}

void ReplaceFileDurably(const AnsiString& FileName, const void* Data, size_t Size, bool Replace, bool FollowLink) {
  TDurableFileStream out(FileName, Replace, FollowLink);
  const char* p = static_cast<const char*>(Data);
  // Chunked so that blocks beyond 2 GB still go through the 32-bit Write.
  for (size_t left = Size; left > 0;) {
    auto n = static_cast<LongInt>(std::min<size_t>(left, 0x40000000));
    out.WriteBuffer(p, n);
    p += n;
    left -= static_cast<size_t>(n);
  }
  out.Commit();
}

void WriteFileInPlace(const AnsiString& FileName, const void* Data, size_t Size) {
  const std::string host = HostPath(FileName);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0 && errno == ELOOP && ::unlink(host.c_str()) == 0) fd = ::open(host.c_str(), flags | O_EXCL, 0666);
  struct stat st;
  int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EISDIR;
  size_t written = 0;
  if (!error) error = WriteAll(fd, Data, Size, written);
  if (fd >= 0 && ::close(fd) != 0 && !error) error = errno;
  if (error) RaiseFileError<EFCreateError>(Format(SFCreateError, {FileName}), error);
}

bool DeleteUnwrittenFile(const AnsiString& FileName) {
  const std::string host = HostPath(FileName);
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return ::unlink(host.c_str()) == 0;
  if (!S_ISREG(st.st_mode)) return false;
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsAt(fd, host);
  const bool deleted = unheld && ::unlink(host.c_str()) == 0;
  ::close(fd);
  return deleted;
}

bool DeleteFileDurably(const AnsiString& FileName) {
  if (!FileExists(FileName)) return false;
  try {
    DurableStep(dsDeleting, FileName);
  } catch (const EStreamError& e) {
    errno = e.ErrorCode;
    return false;
  }
  if (!DeleteFile(FileName)) return false;
  // Until the folder is synced a power cut may bring the file back; the file is gone all
  // the same, so a failed sync is no failed delete.
  SyncFolderOf(HostPath(FileName));
  return true;
}

void RenameFileDurably(const AnsiString& From, const AnsiString& To) {
  const std::string to = HostPath(To);
  int error = ::rename(HostPath(From).c_str(), to.c_str()) == 0 ? 0 : errno;
  if (!error) error = SyncFolderOf(to);
  if (error) RaiseFileError<EFCreateError>(Format(SFCreateError, {To}), error);
}

// ---------------------------------------------------------------------------------
// TCustomMemoryStream

LongInt TCustomMemoryStream::Read(void* Buffer, LongInt Count) {
  if (position_ < 0 || Count <= 0) return 0;
  int64_t n = std::min<int64_t>(size_ - position_, Count);
  if (n <= 0) return 0;
  std::memcpy(Buffer, static_cast<char*>(memory_) + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<LongInt>(n);
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, Word Origin) {
  switch (Origin) {
    case soFromBeginning: position_ = Offset; break;
    case soFromCurrent: position_ += Offset; break;
    case soFromEnd: position_ = size_ + Offset; break;
    default: break;
  }
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  int64_t left = size_;
  const char* p = static_cast<const char*>(memory_);
  // Chunked so that blocks beyond 2 GB still go through the 32-bit Write.
  while (left > 0) {
    auto n = static_cast<LongInt>(std::min<int64_t>(left, 0x40000000));
    Stream->WriteBuffer(p, n);
    p += n;
    left -= n;
  }
}

void TCustomMemoryStream::SaveToFile(const AnsiString& FileName) {
  TDurableFileStream stream(FileName);
  SaveToStream(&stream);
  stream.Commit();
}

// ---------------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::~TMemoryStream() {
  std::free(memory_);
  memory_ = nullptr;
}

void* TMemoryStream::Realloc(int64_t& NewCapacity) {
  constexpr int64_t MemoryDelta = 0x2000;
  if (NewCapacity > 0 && NewCapacity != size_) NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  return ReallocBlock(NewCapacity);
}

void* TMemoryStream::ReallocBlock(int64_t NewCapacity) {
  if (NewCapacity == capacity_) return memory_;
  if (NewCapacity <= 0) {
    std::free(memory_);
    return nullptr;
  }
  void* p = nullptr;
  if (static_cast<uint64_t>(NewCapacity) <= SIZE_MAX) p = std::realloc(memory_, static_cast<size_t>(NewCapacity));
  if (!p) throw EStreamError(SMemoryStreamError);
  return p;
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  void* p = Realloc(NewCapacity);
  if (!p) NewCapacity = 0;
  // A block smaller than the data cuts the data, so reads never leave the block.
  SetPointer(p, std::min(size_, NewCapacity));
  capacity_ = NewCapacity;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) NewSize = 0;
  int64_t oldPosition = position_;
  int64_t oldSize = size_;
  SetCapacity(NewSize);
  size_ = NewSize;
  // New bytes read as zeros, not as whatever the block held.
  if (NewSize > oldSize) std::memset(static_cast<char*>(memory_) + oldSize, 0, static_cast<size_t>(NewSize - oldSize));
  if (oldPosition > NewSize) Seek(0, soFromEnd);
}

LongInt TMemoryStream::Write(const void* Buffer, LongInt Count) {
  if (position_ < 0 || Count <= 0) return 0;
  int64_t pos = position_ + Count;
  if (pos > size_) {
    if (pos > capacity_) SetCapacity(pos);
    // A gap left by seeking past the end reads as zeros.
    if (position_ > size_) std::memset(static_cast<char*>(memory_) + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = pos;
  }
  std::memcpy(static_cast<char*>(memory_) + position_, Buffer, static_cast<size_t>(Count));
  position_ = pos;
  return Count;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  int64_t count = Stream->Size();
  SetSize(count);
  char* p = static_cast<char*>(memory_);
  int64_t left = count;
  while (left > 0) {
    auto n = static_cast<LongInt>(std::min<int64_t>(left, 0x40000000));
    Stream->ReadBuffer(p, n);
    p += n;
    left -= n;
  }
}

void TMemoryStream::LoadFromFile(const AnsiString& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------------
// TStringStream

LongInt TStringStream::Read(void* Buffer, LongInt Count) {
  auto len = static_cast<int64_t>(data_.size());
  if (Count <= 0 || position_ >= len) return 0;
  int64_t n = std::min<int64_t>(len - position_, Count);
  std::memcpy(Buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<LongInt>(n);
}

LongInt TStringStream::Write(const void* Buffer, LongInt Count) {
  if (Count <= 0) return 0;
  // Writing inside the text overwrites; the bytes after the written ones stay.
  auto end = static_cast<size_t>(position_ + Count);
  if (end > data_.size()) data_.resize(end, '\0');
  std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
  position_ += Count;
  return Count;
}

int64_t TStringStream::Seek(int64_t Offset, Word Origin) {
  auto len = static_cast<int64_t>(data_.size());
  switch (Origin) {
    case soFromBeginning: position_ = Offset; break;
    case soFromCurrent: position_ += Offset; break;
    case soFromEnd: position_ = len + Offset; break;
    default: break;
  }
  position_ = std::clamp<int64_t>(position_, 0, len);
  return position_;
}

void TStringStream::SetSize(int64_t NewSize) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)), '\0');
  if (position_ > NewSize) position_ = static_cast<int64_t>(data_.size());
}

AnsiString TStringStream::ReadString(LongInt Count) {
  auto len = static_cast<int64_t>(data_.size());
  int64_t n = std::clamp<int64_t>(len - position_, 0, std::max<LongInt>(Count, 0));
  AnsiString s = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return s;
}

void TStringStream::WriteString(const AnsiString& AString) {
  Write(AString.data(), static_cast<LongInt>(AString.size()));
}
