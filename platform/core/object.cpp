/*
 * Carries out the end of an object's life, the lazy filling of each class's published tables, and
 * the lookups by name over them. A TClassInfo calls its publish function when its lists are first
 * asked for; the searches then walk the Parent links and hand out pointers into those lists.
 * Enumeration names and registered integer constants are plain ordered lists searched from the
 * front. Identifiers mostly compare without case.
 */
#include "platform/core/object.h"

#include "platform/core/exceptions.h"

#include <strings.h>
#include <algorithm>
#include <map>
#include <utility>

namespace {

// The sizes are compared first, so a name does not match a longer one that begins with it.
bool SameIdent(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::vector<std::pair<std::string, int64_t>>& IntConsts() {
  static std::vector<std::pair<std::string, int64_t>> c;
  return c;
}

}  // namespace

// Serials start at 1, so a callable's code differs from the all-zero code of an empty event.
uint64_t NextEventSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, &FactoryOf<TObject>, &PublishOf<TObject>};
  return &info;
}

void TObject::Free() {
  // An error from BeforeDestruction reaches Free's caller with the object kept, and a
  // later Free tries again; a delete (a deallocation function, never throwing) could not
  // pass it on.
  if (!beforeDestructionDone_) {
    // Set before the hooks run, so the delete below, which goes through BeforeDestructionOnce,
    // does not run them again.
    beforeDestructionDone_ = true;
    try {
      BeginDestruction();
      BeforeDestruction();
    } catch (...) {
      // A later Free runs both hooks again, so BeginDestruction must bear being called more than
      // once.
      beforeDestructionDone_ = false;
      throw;
    }
  }
  delete this;
}

// A destroying delete receives the object still alive, so it must run the destructor and release
// the memory itself.
void TObject::operator delete(TObject* Obj, std::destroying_delete_t) {
  Obj->BeforeDestructionOnce();
  // The allocation starts at the complete object, which need not be where its TObject
  // part is (a class may list an interface before its framework base).
  void* block = dynamic_cast<void*>(Obj);
  // The block is found before this call because dynamic_cast needs a living object.
  Obj->~TObject();
  ::operator delete(block);
}

bool TClassInfo::InheritsFrom(TClass c) const {
  for (TClass k = this; k; k = k->Parent)
    if (k == c) return true;
  return false;
}

void TClassInfo::EnsurePublished() const {
  if (published_) return;
  // Marked first, so a publish function that asks for its own class's lists does not recurse. The
  // lists are filled only once, which keeps the entry pointers handed out by the searches valid.
  published_ = true;
  if (PublishFn) PublishFn(props_, methods_);
}

const std::vector<TPropInfo>& TClassInfo::OwnProps() const {
  EnsurePublished();
  return props_;
}

const std::vector<TMethodInfo>& TClassInfo::OwnMethods() const {
  EnsurePublished();
  return methods_;
}

TObject* TClassInfo::NewInstance(TObject* arg) const {
  if (!Factory) throw EInvalidOperation(AnsiString("Cannot create an instance of abstract class ") + Name);
  TObject* o = Factory(arg);
  // FactoryOf answers null for an abstract class and for one with no constructor it can call.
  if (!o) throw EInvalidOperation(AnsiString("Cannot create an instance of class ") + Name);
  return o;
}

std::vector<const TPropInfo*> GetPropList(TClass cls) {
  std::vector<TClass> chain;
  for (TClass k = cls; k; k = k->Parent) chain.push_back(k);
  std::vector<const TPropInfo*> out;
  // Walks from the root down, so ancestors' properties come first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropInfo& p : (*it)->OwnProps()) {
      if (p.IsField) continue;
      // A descendant that publishes a name again replaces the ancestor's entry.
      auto same = std::find_if(out.begin(), out.end(), [&](const TPropInfo* q) { return SameIdent(q->Name, p.Name); });
      // Replaced in its old place: an ancestor's A, B and a descendant's A, C give A (the
      // descendant's), B, C.
      if (same != out.end()) *same = &p;
      else out.push_back(&p);
    }
  }
  return out;
}

const TPropInfo* GetPropInfo(TClass cls, const std::string& name) {
  // The nearest class is searched first, so a republished name finds the descendant's entry, as in
  // GetPropList.
  for (TClass k = cls; k; k = k->Parent)
    for (const TPropInfo& p : k->OwnProps())
      if (!p.IsField && SameIdent(p.Name, name)) return &p;
  return nullptr;
}

// Fields share the list with properties and are told apart by IsField, so each search skips the
// other kind.
const TPropInfo* FindFieldInfo(TClass cls, const std::string& name) {
  for (TClass k = cls; k; k = k->Parent)
    for (const TPropInfo& p : k->OwnProps())
      if (p.IsField && SameIdent(p.Name, name)) return &p;
  return nullptr;
}

const TMethodInfo* FindMethod(TClass cls, const std::string& name) {
  for (TClass k = cls; k; k = k->Parent)
    for (const TMethodInfo& m : k->OwnMethods())
      if (SameIdent(m.Name, name)) return &m;
  return nullptr;
}

TEnumInfo MakeEnumInfo(const char* typeName, const char* names) {
  TEnumInfo info{typeName, {}};
  std::string cur;
  bool skipping = false;  // after '=' up to the next comma
  // The closing null ends a name as a comma does. "a = 0, b" gives "a", "b" with ordinals 0 and 1;
  // text after "=" is dropped, and a trailing comma adds no name.
  for (const char* p = names;; ++p) {
    char c = *p;
    if (c == ',' || c == '\0') {
      if (!cur.empty()) info.Names.push_back(cur);
      cur.clear();
      skipping = false;
      if (c == '\0') break;
    } else if (c == '=') {
      skipping = true;
    } else if (!skipping && c != ' ' && c != '\t' && c != '\n') {
      cur.push_back(c);
    }
  }
  return info;
}

std::string GetEnumName(const TEnumInfo* info, int ordinal) {
  if (!info || ordinal < 0 || ordinal >= static_cast<int>(info->Names.size())) return std::string();
  return info->Names[ordinal];
}

int GetEnumValue(const TEnumInfo* info, const std::string& name) {
  if (!info) return -1;
  for (size_t i = 0; i < info->Names.size(); ++i)
    if (SameIdent(info->Names[i], name)) return static_cast<int>(i);
  return -1;
}

const TEnumInfo* BooleanEnumInfo() {
  // The order matters: a bool is carried as ordinal 0 or 1, which indexes these names.
  static const TEnumInfo info{"Boolean", {"False", "True"}};
  return &info;
}

void ThrowPropertyErrorImpl(const char* msg, const char* name) {
  AnsiString m = msg;
  if (name && *name) m += AnsiString(": ") + name;
  throw EPropertyError(m);
}

void RegisterIntegerConsts(std::initializer_list<std::pair<const char*, int64_t>> consts) {
  // Duplicates are kept, and the earliest registered wins in both searches below.
  for (auto& c : consts) IntConsts().emplace_back(c.first, c.second);
}

bool IdentToInt(const std::string& ident, int64_t& value) {
  for (auto& c : IntConsts())
    if (SameIdent(c.first, ident)) {
      value = c.second;
      return true;
    }
  return false;
}

bool IntToIdent(int64_t value, const std::string& prefix, std::string& ident) {
  // The prefix picks among constants of equal value. It compares with case, unlike IdentToInt, and
  // an empty one matches every name.
  for (auto& c : IntConsts())
    if (c.second == value && c.first.compare(0, prefix.size(), prefix) == 0) {
      ident = c.first;
      return true;
    }
  return false;
}

void Abort() { throw EAbort("Operation aborted"); }

void AbstractError() { throw EAbstractError("Abstract Error"); }
