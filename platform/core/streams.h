// Streams of bytes: the abstract stream, file streams, memory streams and string
// streams of the component framework.
#pragma once

#include "platform/core/classes.h"

#include <cstdint>
#include <functional>

// Seek origins.
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;
constexpr Word soBeginning = soFromBeginning;
constexpr Word soCurrent = soFromCurrent;
constexpr Word soEnd = soFromEnd;

// File open modes. The share flags are accepted and have no effect on this host.
constexpr Word fmCreate = 0xFFFF;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
  BRI_CLASS(TStream, TObject)
 public:
  // Reads or writes up to Count bytes at the position; returns the bytes moved.
  virtual LongInt Read(void* Buffer, LongInt Count) = 0;
  virtual LongInt Write(const void* Buffer, LongInt Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, Word Origin) = 0;

  // Move exactly Count bytes or raise EReadError / EWriteError (saying why when the
  // stream knows: WriteFailure).
  void ReadBuffer(void* Buffer, LongInt Count);
  void WriteBuffer(const void* Buffer, LongInt Count);
  // Copies Count bytes from Source's position; Count 0 copies the whole of Source from
  // its start. Returns the bytes copied.
  int64_t CopyFrom(TStream* Source, int64_t Count);

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soFromBeginning); }
  int64_t Size() { return GetSize(); }
  virtual int64_t GetSize();
  virtual void SetSize(int64_t NewSize);
  // The host's errno that cut the last Write short; 0 when it did not say.
  virtual int WriteFailure() { return 0; }

  // Little-endian integers; a short read raises EReadError.
  uint8_t ReadUInt8();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
  int64_t ReadInt64();
  void WriteUInt8(uint8_t v);
  void WriteUInt16(uint16_t v);
  void WriteUInt32(uint32_t v);
  void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
  void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
  void WriteInt64(int64_t v);
  // Count bytes as text (EReadError when fewer are left); the bytes of a text.
  AnsiString ReadAnsi(LongInt Count);
  void WriteAnsi(const AnsiString& s);
};

// A stream over an open host file descriptor; the descriptor is not closed.
class THandleStream : public TStream {
  BRI_CLASS(THandleStream, TStream)
 public:
  explicit THandleStream(int AHandle) : handle_(AHandle) {}
  LongInt Read(void* Buffer, LongInt Count) override;
  LongInt Write(const void* Buffer, LongInt Count) override;
  int64_t Seek(int64_t Offset, Word Origin) override;
  void SetSize(int64_t NewSize) override;
  int WriteFailure() override { return writeFailure_; }
  int Handle() const { return handle_; }
  // Move exactly Count bytes at Offset, leaving the position alone (so that several
  // threads may at once), or raise EReadError / EWriteError.
  void ReadBufferAt(void* Buffer, LongInt Count, int64_t Offset);
  void WriteBufferAt(const void* Buffer, LongInt Count, int64_t Offset);

 protected:
  int handle_;

 private:
  int writeFailure_ = 0;
};

// A stream on a named file. Names are the system's text.
class TFileStream : public THandleStream {
  BRI_CLASS(TFileStream, THandleStream)
 public:
  // fmCreate creates or truncates; otherwise fmOpenRead / fmOpenWrite / fmOpenReadWrite,
  // or-ed with a share flag. Raises EFCreateError / EFOpenError naming the file.
  TFileStream(const AnsiString& AFileName, Word Mode);
  TFileStream(const AnsiString& AFileName, Word Mode, Cardinal Rights);
  ~TFileStream() override;
  const AnsiString& FileName() const { return fileName_; }

 private:
  AnsiString fileName_;
};

// A file replaced whole and durably. What is written goes to a temporary file beside the
// target (DurableTempName); Commit syncs it, renames it over the target and syncs the
// folder, so that after a power cut at any moment the target is either the old file or
// the new one, never a cut one. Freed without Commit (an error on the way), the stream
// removes the temporary file and the target stays as it was. A target that is a
// symbolic link has the file it names replaced, or, without FollowLink, the link itself
// (a file of the program's own, whose link nobody but an intruder makes); a link another
// user put into a shared folder (sticky, writable by all) is refused with EACCES, unless
// that user owns the folder, as the system refuses to follow it. The temporary file is
// the owner's alone (0600, less the umask) while it is written; just before the rename it
// takes the old file's mode (the umask's for a new file), or, with OwnerOnly, stays the
// owner's alone (0600 whatever the umask: a file that holds what others must not read).
// Raises EFCreateError naming the target when the temporary file cannot be made or any
// step of Commit fails.
class TDurableFileStream : public THandleStream {
  BRI_CLASS(TDurableFileStream, THandleStream)
 public:
  // Without Replace, Commit fails when the target exists by then, and leaves it alone.
  explicit TDurableFileStream(const AnsiString& AFileName, bool Replace = true, bool FollowLink = true,
                              bool OwnerOnly = false);
  ~TDurableFileStream() override;
  // Without SyncFolder the rename may be lost to a power cut (the file's bytes are synced
  // all the same): for a file whose name nothing trusts, renamed again durably next.
  void Commit(bool SyncFolder = true);
  // Starts the disk on what is written so far without waiting for it, so that a writer
  // that computes between its writes leaves Commit's sync less to wait for.
  void StartWriteBack();
  const AnsiString& FileName() const { return fileName_; }

 private:
  [[noreturn]] void Fail(int error);
  int64_t writeBackFrom_ = 0;
  AnsiString fileName_;
  std::string target_, temp_;  // host paths
  bool replace_, followLink_, ownerOnly_;
};

// The temporary file a durable replacement of FileName writes first.
AnsiString DurableTempName(const AnsiString& FileName);
// Size bytes of Data as the new content of FileName, through TDurableFileStream.
void ReplaceFileDurably(const AnsiString& FileName, const void* Data, size_t Size, bool Replace = true,
                        bool FollowLink = true);

// Size bytes of Data as the whole content of FileName, written in place without a sync (a
// small mark a power cut may cost): a symbolic link in its place is replaced by the file,
// never written through. Raises EFCreateError naming the file when it cannot be written.
void WriteFileInPlace(const AnsiString& FileName, const void* Data, size_t Size);
// Deletes a file unless a durable replacement is writing it right now (in any process):
// for the temporary file of one a killed writer left. A symbolic link is deleted, never
// followed. False when nothing was deleted.
bool DeleteUnwrittenFile(const AnsiString& FileName);

// Deletes a file and syncs its folder, so that the deletion outlasts a power cut; false
// when there was no file to delete or it could not be deleted, errno saying why.
bool DeleteFileDurably(const AnsiString& FileName);
// Renames From over To (replacing it) and syncs the folder; raises EFCreateError naming
// To when either step fails.
void RenameFileDurably(const AnsiString& From, const AnsiString& To);

// The steps of a durable replacement, in order: all bytes written (not yet synced), the
// temporary file synced and closed, renamed over the target (the folder not yet synced);
// and the one of a durable deletion, before a file that is there is deleted.
enum TDurableStep { dsWritten, dsSynced, dsRenamed, dsDeleting };
// Called at each step with the target's name; tests stop or fail a replacement there
// (by raising, or by ending the process). A deletion failed there by an EStreamError
// answers as one the system refuses: false, errno the error's code. An empty hook
// removes it.
using TDurableStepHook = std::function<void(TDurableStep Step, const AnsiString& FileName)>;
void SetDurableStepHook(TDurableStepHook Hook);

// A stream over a block of memory the descendant provides.
class TCustomMemoryStream : public TStream {
  BRI_CLASS(TCustomMemoryStream, TStream)
 public:
  LongInt Read(void* Buffer, LongInt Count) override;
  int64_t Seek(int64_t Offset, Word Origin) override;
  int64_t GetSize() override { return size_; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const AnsiString& FileName);
  void* Memory() const { return memory_; }

 protected:
  void SetPointer(void* Ptr, int64_t ASize) {
    memory_ = Ptr;
    size_ = ASize;
  }
  void* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// A growable memory stream. The block is a malloc block owned by the stream.
class TMemoryStream : public TCustomMemoryStream {
  BRI_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  LongInt Write(const void* Buffer, LongInt Count) override;
  void SetSize(int64_t NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const AnsiString& FileName);
  int64_t Capacity() const { return capacity_; }
  void SetCapacity(int64_t NewCapacity);

 protected:
  // Chooses the block for a new capacity: may round NewCapacity up (the stream keeps
  // the value it leaves) and returns the block, normally through ReallocBlock. It runs
  // before the size changes, so Size() is still the old size. The default rounds to
  // 8,192 bytes unless the request equals the current size.
  virtual void* Realloc(int64_t& NewCapacity);
  // Resizes the block to exactly NewCapacity bytes, keeping the contents; 0 frees it.
  // Raises EStreamError when memory runs out, leaving the stream as it was.
  void* ReallocBlock(int64_t NewCapacity);

 private:
  int64_t capacity_ = 0;
};

// A stream over a text held in the stream.
class TStringStream : public TStream {
  BRI_CLASS(TStringStream, TStream)
 public:
  explicit TStringStream(const AnsiString& AString = AnsiString()) : data_(AString) {}
  LongInt Read(void* Buffer, LongInt Count) override;
  LongInt Write(const void* Buffer, LongInt Count) override;
  int64_t Seek(int64_t Offset, Word Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t NewSize) override;
  // Up to Count bytes from the position.
  AnsiString ReadString(LongInt Count);
  void WriteString(const AnsiString& AString);
  const AnsiString& DataString() const { return data_; }

 private:
  AnsiString data_;
  int64_t position_ = 0;
};

// Writes all Count bytes at the descriptor's position, or at Offset when it is not
// negative, going on after an interrupted or a short write. Answers 0, or the errno that
// stopped it (EIO for a write that moved nothing); Written counts the bytes that went.
int WriteAll(int Handle, const void* Buffer, size_t Count, size_t& Written, int64_t Offset = -1);
// Message followed by the system's text of Error (": No space left on device"), the form
// every failed file write of the platform takes; Error 0 adds nothing.
AnsiString WithSystemReason(const AnsiString& Message, int Error);
// Raises E with that message, keeping the code in the exception.
template <class E>
[[noreturn]] void RaiseFileError(const AnsiString& Message, int Error) {
  throw E(WithSystemReason(Message, Error), Error);
}

// The framework's resource texts used by this unit.
extern const char* const SReadError;          // "Stream read error"
extern const char* const SWriteError;         // "Stream write error"
extern const char* const SFCreateError;       // "Cannot create file %s"
extern const char* const SFOpenError;         // "Cannot open file %s"
extern const char* const SMemoryStreamError;  // "Out of memory while expanding memory stream"
