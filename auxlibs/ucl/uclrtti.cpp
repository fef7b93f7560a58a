/*
 * Keeps a locked list of run-time types, each with a reference count, and frees a type when its
 * count runs out. Entries are found by pointer, and a release can call itself for the type
 * underneath. StartUclRTTI creates the list ahead of use; ClearTypeList releases from the end
 * until it is empty, then destroys it.
 */
#include "auxlibs/ucl/uclrtti.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TTypeEntry {
  TUclTypeInfo* TypeInfo;
  int References;
};

struct TTypeList {
  // Recursive because ReleaseTypeInfo is called with the lock already held, by itself for a base
  // type and by ClearTypeList.
  std::recursive_mutex Lock;
  std::vector<TTypeEntry> Entries;
};

std::unique_ptr<TTypeList> g_list;

TTypeList& List() {
  if (!g_list) g_list = std::make_unique<TTypeList>();
  return *g_list;
}

int FindLast(TTypeList& l, const TUclTypeInfo* t) {
  for (int i = static_cast<int>(l.Entries.size()) - 1; i >= 0; --i)
    if (l.Entries[static_cast<size_t>(i)].TypeInfo == t) return i;
  return -1;
}

}  // namespace

void RetainTypeInfo(TUclTypeInfo* TypeInfo) {
  TTypeList& l = List();
  std::lock_guard<std::recursive_mutex> g(l.Lock);
  int i = FindLast(l, TypeInfo);
  if (i >= 0) ++l.Entries[static_cast<size_t>(i)].References;
  else l.Entries.push_back({TypeInfo, 1});
}

void ReleaseTypeInfo(TUclTypeInfo* TypeInfo) {
  TTypeList& l = List();
  std::lock_guard<std::recursive_mutex> g(l.Lock);
  int i = FindLast(l, TypeInfo);
  if (i < 0) return;
  if (--l.Entries[static_cast<size_t>(i)].References > 0) return;
  if (TypeInfo->BaseTypeCell) {
    TUclTypeInfo* base = *TypeInfo->BaseTypeCell;
    // An enumeration may name itself as its base; following that would recurse without end.
    const bool standsOn = TypeInfo->Kind == tkSet || (TypeInfo->Kind == tkEnumeration && base != TypeInfo);
    if (standsOn && base) ReleaseTypeInfo(base);
    delete TypeInfo->BaseTypeCell;
  }
  delete TypeInfo;
  // The base type's release may have moved entries.
  i = FindLast(l, TypeInfo);
  // With entries [element, set], releasing the set can erase the element at 0 and move the set
  // from 1 to 0, hence the second search.
  if (i >= 0) l.Entries.erase(l.Entries.begin() + i);
}

int TypeListCount() {
  TTypeList& l = List();
  std::lock_guard<std::recursive_mutex> g(l.Lock);
  return static_cast<int>(l.Entries.size());
}

int TypeInfoReferences(const TUclTypeInfo* TypeInfo) {
  TTypeList& l = List();
  std::lock_guard<std::recursive_mutex> g(l.Lock);
  int i = FindLast(l, TypeInfo);
  return i < 0 ? 0 : l.Entries[static_cast<size_t>(i)].References;
}

void StartUclRTTI() { List(); }

void ClearTypeList() {
  if (!g_list) return;
  {
    std::lock_guard<std::recursive_mutex> g(g_list->Lock);
    while (!g_list->Entries.empty()) ReleaseTypeInfo(g_list->Entries.back().TypeInfo);
  }
  // The guard's block has ended, so the mutex is unlocked before it is destroyed.
  g_list.reset();
}
