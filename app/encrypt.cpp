#include "app/encrypt.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <cstdio>
#include <vector>

namespace {

// One state machine for both directions; the feedback is always the plain byte.
inline Word NextState(Byte plain, Word k, TFileKey key) {
  return static_cast<Word>(static_cast<Byte>(plain + (k & 0xFF)) * key.M + key.A);
}

}  // namespace

bool EncipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  if (SourceLen != TargetLen) return false;
  Word k = Key.K;
  for (size_t i = 0; i < SourceLen; ++i) {
    Byte p = Source[i];
    Target[i] = static_cast<Byte>(p ^ (k >> 8));
    k = NextState(p, k, Key);
  }
  return true;
}

bool DecipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  if (SourceLen != TargetLen) return false;
  Word k = Key.K;
  for (size_t i = 0; i < SourceLen; ++i) {
    Byte p = static_cast<Byte>(Source[i] ^ (k >> 8));
    Target[i] = p;
    k = NextState(p, k, Key);
  }
  return true;
}

bool TransformFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool Encipher) {
  std::vector<Byte> source;
  {
    TFileStream in(SourcePath, fmOpenRead | fmShareDenyWrite);
    source.resize(static_cast<size_t>(in.Size()));
    if (!source.empty()) in.ReadBuffer(source.data(), static_cast<LongInt>(source.size()));
  }
  std::vector<Byte> target(source.size());
  bool ok = Encipher ? EncipherBuffer(source.data(), source.size(), target.data(), Key, target.size())
                     : DecipherBuffer(source.data(), source.size(), target.data(), Key, target.size());
  // The target appears whole or not at all: an interrupted write must not leave a cut
  // database (or a cut enciphered copy of it) behind.
  AnsiString temp = TargetPath + ".partial";
  {
    auto undo = OnFailure([&] { DeleteFile(temp); });
    TFileStream out(temp, fmCreate);
    if (!target.empty()) out.WriteBuffer(target.data(), static_cast<LongInt>(target.size()));
  }
  if (std::rename(HostPath(temp).c_str(), HostPath(TargetPath).c_str()) != 0) {
    DeleteFile(temp);
    throw EFCreateError(Format("Cannot create file %s", {TargetPath}));
  }
  return ok;
}

bool EncipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key) {
  return TransformFile(SourcePath, TargetPath, Key, true);
}

bool DecipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key) {
  return TransformFile(SourcePath, TargetPath, Key, false);
}
