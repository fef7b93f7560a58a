// The whole-file stream cipher that keeps the contact database enciphered on disk.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <functional>

// The key typed as three groups of four digits: multiplier, addend and initial state.
struct TFileKey {
  Word M = 0;
  Word A = 0;
  Word K = 0;
};

// Tests run the cipher on 16-byte vectors also where the processor has wider ones.
void UseNarrowCipherVectors(bool Narrow);
// Tests decipher files in this many parts side by side (0: as the machine and the file's
// size say); without WarmUp each part but the first starts from a state guessed from no
// bytes at all, which is mostly wrong.
void UseDecipherParts(int Parts, bool WarmUp = true);

// Both answer false, leaving the target alone, when the two lengths differ.
bool EncipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen);
bool DecipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen);

// Reads the whole source file, transforms it and writes the target file. A missing or
// unreadable source, or an unwritable target, raises the framework's file exception.
// Without SyncFolder the target's bytes are on disk but its name may not outlast a power
// cut (see TDurableFileStream::Commit). Written, when given, is called with the name the
// target's bytes are under once they are all written, before they are synced and renamed:
// the same file, unchanged, is the target afterwards, or is gone when a later step fails.
using TWrittenEvent = std::function<void(const AnsiString& WrittenFile)>;
bool TransformFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool Encipher,
                   bool SyncFolder = true, const TWrittenEvent& Written = nullptr);
bool EncipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key);
bool DecipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool SyncFolder = true,
                  const TWrittenEvent& Written = nullptr);

// The source deciphered with Key beside a plain file, with nothing written: the same
// bytes (dmSame); the same first HeadBytes at least, not all (dmSameHead: where no wrong
// key gives that head, another state of the plain file); or not even those (dmOther). A
// file that cannot be read raises the framework's file exception.
enum TDecipheredMatch { dmSame, dmSameHead, dmOther };
TDecipheredMatch CompareDeciphered(const AnsiString& SourcePath, const AnsiString& PlainPath, TFileKey Key,
                                   size_t HeadBytes);
