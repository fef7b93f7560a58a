// Bytes of a stream for the data layer's tests.
#pragma once

#include "platform/core/streams.h"

#include <functional>
#include <string>
#include <vector>

namespace cxtest {

// What Write puts into a fresh stream.
inline std::vector<unsigned char> BytesOf(const std::function<void(TStream*)>& Write) {
  TMemoryStream* m = new TMemoryStream();
  try {
    Write(m);
  } catch (...) {
    m->Free();
    throw;
  }
  const auto* p = static_cast<const unsigned char*>(m->Memory());
  std::vector<unsigned char> r(p, p + m->Size());
  m->Free();
  return r;
}

// A stream that holds the bytes, at position 0; the caller frees it.
inline TMemoryStream* StreamOf(const std::vector<unsigned char>& Bytes) {
  TMemoryStream* m = new TMemoryStream();
  if (!Bytes.empty()) m->WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
  m->SetPosition(0);
  return m;
}

inline std::vector<unsigned char> Bytes(std::initializer_list<int> b) {
  std::vector<unsigned char> r;
  for (int x : b) r.push_back(static_cast<unsigned char>(x));
  return r;
}

}  // namespace cxtest
