// The whole-file stream cipher that keeps the contact database enciphered on disk.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <functional>
#include <vector>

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
// The deciphered target, a plain copy of the program's own, replaces a symbolic link in its
// place rather than write through it; the enciphered one goes where its link leads.
bool TransformFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool Encipher,
                   bool SyncFolder = true, const TWrittenEvent& Written = nullptr);
bool EncipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key);
bool DecipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool SyncFolder = true,
                  const TWrittenEvent& Written = nullptr);

// The first Count bytes of the source deciphered with Key (fewer when the file is shorter),
// with nothing written: enough to tell whether the key fits. A file that cannot be read
// raises the framework's file exception.
std::vector<Byte> DecipherHead(const AnsiString& SourcePath, TFileKey Key, size_t Count);
