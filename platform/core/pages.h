// Fresh memory that is about to be written whole.
#pragma once

#include <cstddef>
#include <vector>

// Brings in, with one call, the pages wholly within [Block, Block + Bytes): otherwise each
// 4 kB page faults as it is first written, and on a virtual machine a fault costs about as
// much as filling the page. For blocks written whole right after (a picture's pixels);
// small blocks, and a system that cannot, are left to fault as before. Memory that is in
// already (its first and last page) is left alone.
void FaultInForWriting(void* Block, size_t Bytes);

// Asks that the 2 MB spans wholly within [Block, Block + Bytes) come in large pages as
// they are first written: one fault then brings 512 small pages' worth, where filling
// tens of megabytes of small pages on a virtual machine was mostly faults (a sort's lists
// of a million records). For large arrays of the ordinary allocator, written whole right
// after; what is in already, a span under 2 MB and a system without large pages are left
// as they are. Only a hint: what the memory holds stays.
void AdviseLargePages(void* Block, size_t Bytes);

// Room for N elements in Rows, the room added asked for in large pages (AdviseLargePages)
// before anything is written there.
template <class T>
void ReserveInLargePages(std::vector<T>& Rows, size_t N) {
  if (N <= Rows.capacity()) return;
  Rows.reserve(N);
  AdviseLargePages(Rows.data() + Rows.size(), (Rows.capacity() - Rows.size()) * sizeof(T));
}

// Makes To a copy of From, any room it needs asked for in large pages first.
template <class T>
void CopyInLargePages(std::vector<T>& To, const std::vector<T>& From) {
  To.clear();
  ReserveInLargePages(To, From.size());
  To.assign(From.begin(), From.end());
}
