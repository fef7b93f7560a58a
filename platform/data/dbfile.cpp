#include "platform/data/dbfile.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The database header: its size and the fields read here, by offset, big-endian.
constexpr int kHeaderSize = 100;
constexpr int kPageSizeField = 16;           // 2 bytes; 1 stands for the largest size
constexpr int kFileChangeCounterField = 24;  // 4 bytes
constexpr int kDatabaseSizeField = 28;       // 4 bytes, in pages
constexpr int kVersionValidForField = 92;    // 4 bytes: the change counter that wrote the size
constexpr uint32_t kMinPageSize = 512, kMaxPageSize = 65536;

uint32_t BigEndian(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

uint32_t PageSizeOf(const unsigned char* h) {
  const uint32_t pageSize = BigEndian(h + kPageSizeField, 2);
  return pageSize == 1 ? kMaxPageSize : pageSize;
}

}  // namespace

bool IsDatabaseHeader(const Byte* Header, size_t Size) {
  if (Size < kPageSizeField + 2 || std::memcmp(Header, kMagic, sizeof kMagic) != 0) return false;
  const uint32_t pageSize = PageSizeOf(Header);
  return pageSize >= kMinPageSize && pageSize <= kMaxPageSize && (pageSize & (pageSize - 1)) == 0;
}

TDatabaseFileState DatabaseFileState(const AnsiString& FileName) {
  const int64_t size = FileSizeOf(FileName);
  if (size < 0) return dfMissing;
  if (size == 0) return dfEmpty;
  unsigned char h[kHeaderSize] = {};
  std::ifstream in(HostPath(FileName), std::ios::binary);
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const size_t got = static_cast<size_t>(in.gcount());
  if (std::memcmp(h, kMagic, std::min(got, sizeof kMagic)) != 0) return dfForeign;
  if (got < sizeof h) return dfCut;
  if (!IsDatabaseHeader(h, got)) return dfForeign;
  uint32_t pageSize = PageSizeOf(h);
  // SQLite puts a database right from its journal or log; what the file alone lacks
  // may be there.
  if (FileExists(FileName + "-journal") || FileExists(FileName + "-wal")) return dfWhole;
  if (size % pageSize != 0) return dfCut;
  // The page count is valid when written by the same change as the counter after it.
  const uint32_t pages = BigEndian(h + kDatabaseSizeField, 4);
  if (pages != 0 && BigEndian(h + kFileChangeCounterField, 4) == BigEndian(h + kVersionValidForField, 4) &&
      static_cast<uint64_t>(size) < uint64_t{pages} * pageSize)
    return dfCut;
  return dfWhole;
}
