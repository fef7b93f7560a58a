/*
 * Holds one process-wide table of registered classes and class groups, and finds classes by name
 * within it. A class's group is not stored: each query works it out from the nearest ancestor
 * listed in a group, so starting or joining a group also moves classes registered earlier. Lookup
 * by name prefers the active group and then falls back to the default one.
 */
#include "platform/core/classes.h"

#include <strings.h>
#include <algorithm>
#include <climits>

namespace {

struct TRegGroup {
  std::vector<TClass> GroupClasses;  // [0] started the group
};

struct TRegistry {
  std::vector<TRegGroup> Groups;  // [0] is the default group
  size_t Active = 0;
  std::vector<TClass> Classes;  // registration order
};

// Built on first call, so registrations made during static initialization find it ready. Group 0
// starts with TPersistent, which gives front() a class to return.
TRegistry& Registry() {
  static TRegistry r{{TRegGroup{{TPersistent::StaticClass()}}}, 0, {}};
  return r;
}

// Steps from cls up to ancestor; -1 when cls does not descend from it.
int Distance(TClass cls, TClass ancestor) {
  int d = 0;
  for (TClass k = cls; k; k = k->Parent, ++d)
    if (k == ancestor) return d;
  return -1;
}

// With groups {TPersistent} and {TComponent}, a direct child of TComponent is 2 steps from the
// first and 1 from the second, so it lands in group 1. A class that descends from no listed class
// falls into group 0.
size_t GroupIndexOf(TClass cls) {
  const TRegistry& r = Registry();
  size_t best = 0;
  int bestDistance = INT_MAX;
  for (size_t g = 0; g < r.Groups.size(); ++g)
    for (TClass groupClass : r.Groups[g].GroupClasses) {
      const int d = Distance(cls, groupClass);
      if (d >= 0 && d < bestDistance) {
        best = g;
        bestDistance = d;
      }
    }
  return best;
}

bool SameName(const char* a, const std::string& b) { return strcasecmp(a, b.c_str()) == 0; }

}  // namespace

void RegisterClass(TClass cls) {
  TRegistry& r = Registry();
  if (std::find(r.Classes.begin(), r.Classes.end(), cls) != r.Classes.end()) return;
  // A class of the same name in the same group is replaced, as a later registration
  // always was.
  const size_t group = GroupIndexOf(cls);
  std::erase_if(r.Classes, [&](TClass c) { return SameName(c->Name, cls->Name) && GroupIndexOf(c) == group; });
  r.Classes.push_back(cls);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

std::vector<TClass> RegisteredClasses() { return Registry().Classes; }

void UnRegisterClass(TClass cls) { std::erase(Registry().Classes, cls); }

// A match in a group that is neither active nor the default is passed over, so the answer can be
// null although the name is registered.
TClass GetClass(const std::string& name) {
  const TRegistry& r = Registry();
  TClass fallback = nullptr;
  for (TClass c : r.Classes) {
    if (!SameName(c->Name, name)) continue;
    const size_t group = GroupIndexOf(c);
    if (group == r.Active) return c;
    if (group == 0) fallback = c;
  }
  return fallback;
}

TClass FindClass(const std::string& name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound("Class " + name + " not found");
  return c;
}

// Only a class still in the default group can start one; a second call finds it in its own group
// and does nothing.
void StartClassGroup(TClass cls) {
  if (GroupIndexOf(cls) != 0) return;
  Registry().Groups.push_back(TRegGroup{{cls}});
}

void GroupDescendentsWith(TClass cls, TClass groupClass) {
  TRegistry& r = Registry();
  // Taken before the erase below, which may remove groupClass itself when it equals cls.
  const size_t group = GroupIndexOf(groupClass);
  // Joined classes leave the group they were joined to before; starting classes stay.
  for (TRegGroup& g : r.Groups)
    g.GroupClasses.erase(std::remove(g.GroupClasses.begin() + 1, g.GroupClasses.end(), cls), g.GroupClasses.end());
  std::vector<TClass>& classes = r.Groups[group].GroupClasses;
  if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
}

TClass ActivateClassGroup(TClass cls) {
  TRegistry& r = Registry();
  const TClass previous = r.Groups[r.Active].GroupClasses.front();
  r.Active = GroupIndexOf(cls);
  return previous;
}

TClass ClassGroupOf(TClass cls) { return Registry().Groups[GroupIndexOf(cls)].GroupClasses.front(); }

TClass ActiveClassGroup() {
  const TRegistry& r = Registry();
  return r.Groups[r.Active].GroupClasses.front();
}
