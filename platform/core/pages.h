// Fresh memory that is about to be written whole.
#pragma once

#include <cstddef>

// Brings in, with one call, the pages wholly within [Block, Block + Bytes): otherwise each
// 4 kB page faults as it is first written, and on a virtual machine a fault costs about as
// much as filling the page. For blocks written whole right after (a picture's pixels);
// small blocks, and a system that cannot, are left to fault as before. Memory that is in
// already (its first and last page) is left alone.
void FaultInForWriting(void* Block, size_t Bytes);
