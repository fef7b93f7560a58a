// File and directory routines. Names are the system's code page 936 text; every call to
// the host goes through HostPath so that the host sees UTF-8.
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

bool StatOf(const AnsiString& name, struct stat& st) {
  return !name.empty() && ::stat(HostPath(name).c_str(), &st) == 0;
}

// Fails as the host's own calls do: false, with errno saying why.
bool FailWith(int error) {
  errno = error;
  return false;
}

// Byte index just after the last '/' (0 when none); never inside a double-byte character
// because '/' is not a GBK trail byte.
size_t AfterLastDelim(const AnsiString& name) {
  int p = LastDelimiter("/", name);
  return static_cast<size_t>(p);
}

}  // namespace

std::string HostPath(const AnsiString& name) { return AnsiToUtf8(name); }
AnsiString FromHostPath(const std::string& path) { return Utf8ToAnsi(path); }

bool FileExists(const AnsiString& name) {
  struct stat st;
  return StatOf(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& name) {
  struct stat st;
  return StatOf(name, st) && S_ISDIR(st.st_mode);
}

bool DeleteFile(const AnsiString& name) {
  if (!FileExists(name)) return false;
  return ::unlink(HostPath(name).c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  // The host would silently replace an existing target; the system refuses.
  struct stat st;
  if (StatOf(newName, st)) return FailWith(EEXIST);
  return ::rename(HostPath(oldName).c_str(), HostPath(newName).c_str()) == 0;
}

namespace {

// What is left of in, written to out; answers 0 or the errno that stopped it.
int CopyContents(int in, int out) {
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) return 0;
    size_t written = 0;
    if (const int error = WriteAll(out, buf, static_cast<size_t>(r), written)) return error;
  }
}

}  // namespace

bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists) {
  if (DirectoryExists(from) || DirectoryExists(to)) return FailWith(EISDIR);
  if (!FileExists(from)) return FailWith(ENOENT);
  if (failIfExists && FileExists(to)) return FailWith(EEXIST);
  const std::string src = HostPath(from), dst = HostPath(to);
  if (src == dst) return FailWith(EINVAL);
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  auto closeIn = Finally([&] { ::close(in); });
  int error = 0;
  // The copy appears whole and durable or not at all; a failed copy leaves the old
  // target as it was, and with failIfExists a target made meanwhile is not replaced.
  try {
    TDurableFileStream out(to, !failIfExists);
    error = CopyContents(in, out.Handle());
    if (!error) out.Commit();
  } catch (const EStreamError& e) {
    error = e.ErrorCode ? e.ErrorCode : EIO;
  } catch (const Exception&) {
    error = EIO;
  }
  return error ? FailWith(error) : true;
}

bool CreateDir(const AnsiString& dir) { return !dir.empty() && ::mkdir(HostPath(dir).c_str(), 0755) == 0; }

bool RemoveDir(const AnsiString& dir) { return !dir.empty() && ::rmdir(HostPath(dir).c_str()) == 0; }

bool ForceDirectories(const AnsiString& dir) {
  AnsiString d = ExcludeTrailingPathDelimiter(dir);
  if (d.empty()) return false;
  d = ExpandFileName(d);
  if (DirectoryExists(d)) return true;
  AnsiString parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  return CreateDir(d) || DirectoryExists(d);
}

bool IsNoPlainFile(const AnsiString& name) {
  struct stat st;
  return StatOf(name, st) && !S_ISREG(st.st_mode);
}

int64_t DiskFreeSpace(const AnsiString& dir) {
  struct statvfs st;
  if (dir.empty() || ::statvfs(HostPath(dir).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

namespace {

// A folder this user alone can enter: a folder (not a link to one), the user's, and
// shut to the group and others.
bool IsPrivateFolder(const std::string& host, bool FollowLink) {
  struct stat st;
  if ((FollowLink ? ::stat : ::lstat)(host.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// The desktop's runtime folder, when it is one the user alone can enter.
std::string PrivateRuntimeFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  // Made by the session for the user: a link to it is as good as its own path.
  if (!run || *run != '/' || !IsPrivateFolder(run, true)) return std::string();
  std::string dir = run;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The shared temporary folder (host path, with its separator).
std::string HostTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The folder under the temporary one, which anyone may have made first (host path).
std::string PrivateTempPath(const AnsiString& Name) {
  return HostTempFolder() + HostPath(Name) + "-" + std::to_string(::geteuid());
}

}  // namespace

AnsiString SharedTempFolder() { return FromHostPath(HostTempFolder()); }

AnsiString MakePrivateTempFolder(const AnsiString& Name) {
  const std::string run = PrivateRuntimeFolder();
  if (!run.empty()) return FromHostPath(run);
  const std::string dir = PrivateTempPath(Name);
  if (::mkdir(dir.c_str(), 0700) == 0) {
    // A umask that takes the owner's own bits would leave a folder the user cannot use.
    ::chmod(dir.c_str(), 0700);
  } else if (errno != EEXIST) {
    const int error = errno;
    RaiseFileError<EFCreateError>(Format(SFCreateError, {FromHostPath(dir)}), error);
  }
  // A link, another user's folder or one others may enter is left as it is: what was
  // put there could be read, or replaced, by whoever made it.
  if (!IsPrivateFolder(dir, false))
    throw EFolderNotPrivate(Format(SFCreateError, {FromHostPath(dir)}), FromHostPath(dir));
  return FromHostPath(dir + "/");
}

std::vector<AnsiString> PrivateTempFolders(const AnsiString& Name) {
  std::vector<AnsiString> folders;
  const std::string run = PrivateRuntimeFolder();
  if (!run.empty()) folders.push_back(FromHostPath(run));
  const std::string dir = PrivateTempPath(Name);
  if (IsPrivateFolder(dir, false)) folders.push_back(FromHostPath(dir + "/"));
  return folders;
}

bool CreateOwnerOnlyFile(const AnsiString& FileName) {
  const int fd = ::open(HostPath(FileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = fd < 0 ? errno : ::fchmod(fd, 0600) == 0 ? 0 : errno;
  if (fd >= 0) ::close(fd);
  if (error == EEXIST) return FailWith(EEXIST);
  if (!error) return true;
  if (fd >= 0) ::unlink(HostPath(FileName).c_str());
  RaiseFileError<EFCreateError>(Format(SFCreateError, {FileName}), error);
}

bool MakeOwnerOnly(const AnsiString& FileName) {
  const int fd = ::open(HostPath(FileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  ::close(fd);
  return error ? FailWith(error) : true;
}

TFileLock::TResult TFileLock::Take(const AnsiString& FileName) {
  Release();
  const std::string host = HostPath(FileName);
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  // A lock file another user made, on a folder that takes no writes: a reading handle
  // locks as well.
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    const size_t slash = host.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lrFailed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? lrHeldElsewhere : lrFailed;
  }
  handle_ = fd;
  return lrTaken;
}

void TFileLock::Release() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

int64_t FileSizeOf(const AnsiString& name) {
  struct stat st;
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

AnsiString GetCurrentDir() {
  std::string buf(4096, '\0');
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return AnsiString();
    buf.resize(buf.size() * 2);
  }
  return FromHostPath(buf.c_str());
}

bool SetCurrentDir(const AnsiString& dir) { return !dir.empty() && ::chdir(HostPath(dir).c_str()) == 0; }

AnsiString ExpandFileName(const AnsiString& name) {
  if (name.empty()) return AnsiString();
  AnsiString full = name[0] == '/' ? name : IncludeTrailingPathDelimiter(GetCurrentDir()) + name;
  std::vector<AnsiString> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t e = full.find('/', i);
    if (e == AnsiString::npos) e = full.size();
    AnsiString part = full.substr(i, e - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = e + 1;
  }
  AnsiString r;
  for (const AnsiString& p : parts) {
    r += '/';
    r += p;
  }
  if (r.empty()) r.push_back('/');
  // A name given with a trailing delimiter keeps it.
  if (full.size() > 1 && full.back() == '/' && r.back() != '/') r += '/';
  return r;
}

AnsiString ExtractFilePath(const AnsiString& name) { return name.substr(0, AfterLastDelim(name)); }

AnsiString ExtractFileDir(const AnsiString& name) {
  size_t p = AfterLastDelim(name);
  // The root keeps its delimiter.
  if (p > 1) --p;
  return name.substr(0, p);
}

AnsiString ExtractFileName(const AnsiString& name) { return name.substr(AfterLastDelim(name)); }

AnsiString ExtractFileExt(const AnsiString& name) {
  int p = LastDelimiter("./", name);
  if (p > 0 && name[static_cast<size_t>(p - 1)] == '.') return name.substr(static_cast<size_t>(p - 1));
  return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext) {
  int p = LastDelimiter("./", name);
  if (p == 0 || name[static_cast<size_t>(p - 1)] != '.') return name + ext;
  return name.substr(0, static_cast<size_t>(p - 1)) + ext;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& s) {
  if (!s.empty() && IsDelimiter("/", s, static_cast<int>(s.size()))) return s;
  return s + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s) {
  if (!s.empty() && IsDelimiter("/", s, static_cast<int>(s.size()))) return s.substr(0, s.size() - 1);
  return s;
}

AnsiString ParamStr0() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return AnsiString();
  buf.resize(static_cast<size_t>(n));
  return FromHostPath(buf);
}

namespace {

// The mask language: '*' any run, '?' one character; letters without case. A double-byte
// character is one character for '?'.
bool MatchFrom(const AnsiString& name, size_t ni, const AnsiString& mask, size_t mi) {
  while (mi < mask.size()) {
    char m = mask[mi];
    if (m == '*') {
      while (mi < mask.size() && mask[mi] == '*') ++mi;
      if (mi == mask.size()) return true;
      for (size_t k = ni; k <= name.size();) {
        if (MatchFrom(name, k, mask, mi)) return true;
        if (k == name.size()) break;
        k += (IsDBCSLeadByte(static_cast<unsigned char>(name[k])) && k + 1 < name.size()) ? 2 : 1;
      }
      return false;
    }
    if (ni >= name.size()) return false;
    const size_t nlen = (IsDBCSLeadByte(static_cast<unsigned char>(name[ni])) && ni + 1 < name.size()) ? 2 : 1;
    if (m == '?') {
      ni += nlen;
      ++mi;
      continue;
    }
    const size_t mlen = (IsDBCSLeadByte(static_cast<unsigned char>(m)) && mi + 1 < mask.size()) ? 2 : 1;
    if (mlen != nlen) return false;
    if (nlen == 2) {
      if (name.compare(ni, 2, mask, mi, 2) != 0) return false;
    } else if (UpCase(name[ni]) != UpCase(m)) {
      return false;
    }
    ni += nlen;
    mi += mlen;
  }
  return ni == name.size();
}

}  // namespace

bool MatchesMask(const AnsiString& name, const AnsiString& mask) { return MatchFrom(name, 0, mask, 0); }

std::vector<AnsiString> ListDirectory(const AnsiString& dir, const AnsiString& mask, bool directories) {
  std::vector<AnsiString> out;
  const AnsiString base = IncludeTrailingPathDelimiter(dir.empty() ? AnsiString(".") : dir);
  DIR* d = ::opendir(HostPath(base).c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string host = e->d_name;
    if (host == "." || host == "..") continue;
    AnsiString name = FromHostPath(host);
    struct stat st;
    if (!StatOf(base + name, st)) continue;
    if (S_ISDIR(st.st_mode) != directories) continue;
    if (!mask.empty() && !MatchesMask(name, mask)) continue;
    out.push_back(name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

void Sleep(unsigned ms) {
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&req, &req) != 0 && errno == EINTR) {}
}
