// A small PCM wave file (8 kHz, mono, 8 bits) for the tests of the wave object and the
// wave lists.
#pragma once

#include "platform/core/types.h"

namespace vxtest {

inline AnsiString WaveBytes(int frames) {
  AnsiString b;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
  };
  b += "RIFF";
  put32(36 + static_cast<uint32_t>(frames));
  b += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  b += "data";
  put32(static_cast<uint32_t>(frames));
  for (int i = 0; i < frames; ++i) b.push_back(static_cast<char>(128 + (i % 20) * 3));
  return b;
}

}  // namespace vxtest
