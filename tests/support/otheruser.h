// What another user of the machine may do with a file a test made.
#pragma once

#include "platform/core/types.h"

namespace testsupport {

// The user a test becomes to try what another user of the machine may do.
inline constexpr unsigned kNobody = 65534;

// Whether another user opens File with Flags (O_RDONLY or O_WRONLY), from the folder it
// lies in (the scratch folders above it are the test's own). Run as root (which opens
// whatever the modes say), a child that has become nobody tries, never following a link
// in File's place; otherwise the modes say.
bool OthersOpen(const AnsiString& File, int Flags);

}  // namespace testsupport
