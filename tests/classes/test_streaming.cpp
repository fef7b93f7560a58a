// Every class the program registers (and the second control library's controls that no
// registry lists), written to form text and read back: a fresh object writes none of the
// properties whose declared default it holds, and one whose every published property was
// changed reads back with the same values.
#include "app/main.h"
#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"
#include "platform/vcl/forms.h"
#include "tests/classes/cxclasses.h"
#include "tests/classes/publishednames.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds an object that is no component, so that the form writer and reader reach it.
class TSweepHolder : public TComponent {
  BRI_CLASS(TSweepHolder, TComponent)
 public:
  // Made by the reader, it makes a target of the class the sweep names.
  explicit TSweepHolder(TComponent* AOwner) : TComponent(AOwner) {
    if (NextTarget) target_ = static_cast<TPersistent*>(NextTarget->NewInstance(nullptr));
  }
  static inline TClass NextTarget = nullptr;
  ~TSweepHolder() override {
    BeforeDestructionOnce();
    FreeObject(target_);
  }
  TPersistent* Target() const { return target_; }
  static void Publish(TPublisher<TSweepHolder>& p) { p.Object("Target", &TSweepHolder::Target); }

 private:
  TPersistent* target_ = nullptr;
};

// The components of the published-names table that can be made (the abstract ones are
// checked by name only).
std::vector<TClass> ListedComponents() {
  std::vector<TClass> out;
  for (const auto& list : {classtest::PublishedNames(), classtest::AuxPublishedNames(), classtest::CxPublishedNames()})
    for (const classtest::TPublishedNames& e : list)
      if (e.Class->Factory && e.Class->InheritsFrom(TComponent::StaticClass())) out.push_back(e.Class);
  return out;
}

// The program started; the holder and the classes that no registry lists are registered,
// so that the reader finds them.
class TStreamingSweep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::StartHeadlessFramework());
    StartLibraryUnits();
    RegisterClass(TSweepHolder::StaticClass());
    std::vector<TClass> unlisted = classtest::UnregisteredCxClasses();
    for (TClass c : ListedComponents()) unlisted.push_back(c);
    for (TClass c : classtest::CxViewClasses()) unlisted.push_back(c);
    for (TClass c : unlisted)
      if (!GetClass(c->Name)) {
        RegisterClass(c);
        Registered().push_back(c);
      }
  }
  static void TearDownTestSuite() {
    for (TClass c : Registered()) UnRegisterClass(c);
    UnRegisterClass(TSweepHolder::StaticClass());
    FinishProgram();
    testsupport::EndHeadlessFramework();
  }
  static std::vector<TClass>& Registered() {
    static std::vector<TClass> r;
    return r;
  }
};

// Classes the sweep cannot make alone, and why.
const std::map<std::string, const char*>& Unmade() {
  static const std::map<std::string, const char*> m = {
      {"TcxGridItemDataBinding", "made by its grid item, reached through the item's DataBinding"},
      {"TcxCustomGridTableItem", "an item of a grid view, made and placed by its view"},
      {"TSweptTableItem", "an item of a view, written and read with the view that holds it"},
  };
  return m;
}

std::vector<TClass> SweptClasses() {
  std::vector<TClass> out = RegisteredClasses();
  out.erase(std::remove(out.begin(), out.end(), TSweepHolder::StaticClass()), out.end());
  std::vector<TClass> unlisted = classtest::UnregisteredCxClasses();
  for (TClass c : ListedComponents()) unlisted.push_back(c);
  for (TClass c : classtest::CxViewClasses()) unlisted.push_back(c);
  for (TClass c : unlisted)
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

// One object of a class and what is written for it: a form that owns it (controls are
// placed on it), as it stands in a form resource; a component that a form does not write
// by itself (a menu item, a field: they stand inside their parents) is written alone;
// what is no component stands in a holder on the form. Null for what the sweep cannot
// make (why).
struct TMade {
  TComponent* Root = nullptr;
  TPersistent* Object = nullptr;
};

TMade Make(TClass cls, std::string& why) {
  TMade m;
  if (!cls->Factory) {
    why = "abstract";
    return m;
  }
  if (cls->InheritsFrom(TCollectionItem::StaticClass())) {
    why = "a collection item, swept through the collections that hold it";
    return m;
  }
  if (auto u = Unmade().find(cls->Name); u != Unmade().end()) {
    why = u->second;
    return m;
  }
  auto* form = new TForm(nullptr);
  form->SetName("SweptForm");
  m.Root = form;
  if (cls->InheritsFrom(TComponent::StaticClass())) {
    // A grid's view stands in its grid, as a form holds it.
    TComponent* view = nullptr;
    TComponent* c = nullptr;
    try {
      view = classtest::PlaceCxView(cls, form);
      c = view ? view : static_cast<TComponent*>(cls->NewInstance(form));
    } catch (Exception& e) {
      // A class that only its descendants make (the custom grid view).
      why = e.Message();
      form->Free();
      m.Root = nullptr;
      return m;
    }
    c->SetName("Swept");
    if (view) {
    } else if (auto* control = dynamic_cast<TControl*>(c); control && control->HasParent()) {
      control->SetParent(form);
    } else if (c->HasParent()) {
      form->RemoveComponent(c);
      form->Free();
      m.Root = c;
    }
    m.Object = c;
  } else {
    TSweepHolder::NextTarget = cls;
    auto* holder = new TSweepHolder(form);
    holder->SetName("Swept");
    m.Object = holder->Target();
  }
  return m;
}

// The swept object of a root read back.
TPersistent* SweptIn(TComponent* root) {
  TComponent* c = root->Name() == "Swept" ? root : root->FindComponent("Swept");
  if (auto* holder = dynamic_cast<TSweepHolder*>(c)) return holder->Target();
  return c;
}

bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkInt64 || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet;
}

std::string ValueText(const TPropInfo* pi, const TPropValue& v) {
  switch (pi->Kind) {
    case tkEnumeration: return GetEnumName(pi->Enum, static_cast<int>(v.Ord));
    case tkSet: {
      std::string s;
      for (int i = 0; i < 64; ++i)
        if (static_cast<uint64_t>(v.Ord) & (uint64_t(1) << i)) s += (s.empty() ? "" : ",") + GetEnumName(pi->Enum, i);
      return "[" + s + "]";
    }
    case tkFloat: return std::to_string(static_cast<double>(v.Float));
    case tkString:
    case tkLString: return "'" + AnsiToUtf8(v.Str) + "'";
    case tkWString: return "'" + WideToUtf8(v.WStr) + "'";
    case tkVariant: {
      const Variant* var = std::any_cast<Variant>(&v.Var);
      return var ? AnsiToUtf8(VarToStr(*var)) : std::string("Unassigned");
    }
    default: return std::to_string(v.Ord);
  }
}

bool SameValue(const TPropInfo* pi, const TPropValue& a, const TPropValue& b) {
  switch (pi->Kind) {
    case tkFloat: return a.Float == b.Float;
    case tkString:
    case tkLString: return a.Str == b.Str;
    case tkWString: return a.WStr == b.WStr;
    case tkVariant: {
      const Variant* x = std::any_cast<Variant>(&a.Var);
      const Variant* y = std::any_cast<Variant>(&b.Var);
      if (!x || !y) return !x == !y;
      return x->VType() == y->VType() && VarToStr(*x) == VarToStr(*y);
    }
    default: return a.Ord == b.Ord;
  }
}

// The objects a property holds that the sweep goes into: settings objects, collections
// and string lists. Components (sub-components, references) store themselves.
TPersistent* Held(TPersistent* obj, const TPropInfo* pi) {
  if (pi->Kind != tkClass || pi->IsReference || !pi->Get) return nullptr;
  auto* sub = dynamic_cast<TPersistent*>(pi->Get(obj).Obj);
  return Is<TComponent>(sub) ? nullptr : sub;
}

// ---------------------------------------------------------------------------------
// The names each class publishes

// A table entry's names and the defaults it gives ("AutoSize=True").
struct TListedName {
  std::string Name;
  std::string Default;  // empty: none given
};

std::vector<TListedName> ListedNames(const char* names) {
  std::vector<TListedName> out;
  std::string s = names;
  for (size_t at = 0, end; at < s.size(); at = end + 1) {
    end = s.find(' ', at);
    if (end == std::string::npos) end = s.size();
    const std::string word = s.substr(at, end - at);
    if (word.empty()) continue;
    const size_t eq = word.find('=');
    out.push_back({word.substr(0, eq), eq == std::string::npos ? std::string() : word.substr(eq + 1)});
  }
  return out;
}

// The table's classes in its order, each with its names.
const std::vector<std::pair<TClass, std::vector<TListedName>>>& Listed() {
  static const std::vector<std::pair<TClass, std::vector<TListedName>>> v = [] {
    std::vector<std::pair<TClass, std::vector<TListedName>>> r;
    for (const auto& list :
         {classtest::PublishedNames(), classtest::AuxPublishedNames(), classtest::CxPublishedNames()})
      for (const classtest::TPublishedNames& e : list) r.emplace_back(e.Class, ListedNames(e.Names));
    return r;
  }();
  return v;
}

const std::vector<TListedName>* ListedFor(TClass cls) {
  for (const auto& [c, names] : Listed())
    if (c == cls) return &names;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// A fresh object

// An editor's assigned-value flags: their class declares them unassigned, and editors
// that assign bounds from the start (the time editor) write them. A bound's flag is
// stored only with the zero bound it marks (a bound of another value stores itself), so
// such an editor reads an unassigned bound back assigned: the sweep leaves those out.
bool EditorAssignedValues(TClass cls) {
  for (TClass k = cls; k; k = k->Parent)
    if (k->Name == std::string("TcxCustomEditPropertiesValues")) return true;
  return false;
}
bool BoundFlag(TClass cls, const TPropInfo* pi) {
  return EditorAssignedValues(cls) && (pi->Name == "MinValue" || pi->Name == "MaxValue");
}

// Properties whose value the place gives: a control's tab order on its parent.
bool PlacedValue(const std::string& name) { return name == "TabOrder"; }

// The written properties of a fresh object that have a declared default, and those of
// the new items of its collections (an owner may make items of its own otherwise: they
// are read back as new items, and write what differs).
void DefaultedWritten(TPersistent* obj, const std::vector<TResProperty>& written, const std::string& cls,
                      const std::set<TObject*>& added, std::vector<std::string>& out) {
  for (const TResProperty& w : written) {
    TPersistent* at = obj;
    std::string name = w.Name;
    for (size_t dot; at && (dot = name.find('.')) != std::string::npos; name = name.substr(dot + 1)) {
      const TPropInfo* pi = GetPropInfo(at->ClassType(), name.substr(0, dot));
      at = pi ? Held(at, pi) : nullptr;
    }
    if (!at || EditorAssignedValues(at->ClassType())) continue;
    const TPropInfo* pi = GetPropInfo(at->ClassType(), name);
    if (!pi) continue;
    if (auto* coll = dynamic_cast<TCollection*>(Held(at, pi)); coll && w.Value.kind == TResValue::rvCollection) {
      for (int i = 0; i < coll->Count() && i < static_cast<int>(w.Value.Items.size()); ++i)
        if (added.count(coll->Items(i)))
          DefaultedWritten(coll->Items(i), w.Value.Items[static_cast<size_t>(i)].Props,
                           cls + "." + w.Name + "[" + std::to_string(i) + "]", added, out);
    } else if (IsOrdinal(pi->Kind) && pi->Default && !PlacedValue(pi->Name)) {
      TPropValue d;
      d.Ord = *pi->Default;
      out.push_back(cls + "." + w.Name + " = " + ValueText(pi, pi->Get(at)) + " (default " + ValueText(pi, d) + ")");
    }
  }
}

// Gives every collection a new item, so that what items write is seen too.
void AddItems(TPersistent* obj, std::set<TObject*>& seen, std::set<TObject*>& added) {
  if (!seen.insert(obj).second) return;
  for (const TPropInfo* pi : GetPropList(obj->ClassType())) {
    TPersistent* sub = Held(obj, pi);
    if (auto* coll = dynamic_cast<TCollection*>(sub)) {
      try {
        TCollectionItem* item = coll->Add();
        added.insert(item);
        AddItems(item, seen, added);
      } catch (Exception&) {}
    } else if (sub && !Is<TStrings>(sub)) {
      AddItems(sub, seen, added);
    }
  }
}

// The written properties of the swept object in a form text: its own, or its target's.
std::vector<TResProperty> WrittenFor(const TResObject& o) {
  std::vector<TResProperty> out;
  if (o.Name == "Swept") {
    out = o.Props;
  } else {
    for (const TResObject& c : o.Children)
      if (c.Name == "Swept") out = c.Props;
  }
  for (TResProperty& p : out)
    if (p.Name.rfind("Target.", 0) == 0) p.Name = p.Name.substr(7);
  return out;
}

// A new object, and a new item of each of its collections.
TEST_F(TStreamingSweep, AFreshObjectWritesNoneOfItsDefaultedProperties) {
  std::vector<std::string> written;
  for (TClass cls : SweptClasses()) {
    std::string why;
    TMade m = Make(cls, why);
    if (!m.Root) continue;
    std::set<TObject*> seen, added;
    AddItems(m.Object, seen, added);
    const TResObject text = ParseFormText(WriteComponentToText(m.Root), cls->Name);
    DefaultedWritten(m.Object, WrittenFor(text), cls->Name, added, written);
    m.Root->Free();
  }
  std::string all;
  for (const std::string& w : written) all += "\n  " + w;
  EXPECT_TRUE(written.empty()) << written.size() << " defaulted properties written by fresh objects:" << all;
}

// ---------------------------------------------------------------------------------
// Every property changed

struct TSweepCounts {
  int Classes = 0;
  int Changed = 0;      // value properties changed and compared after the read
  int Refused = 0;      // settable, but no other value stays (it depends on others)
  int ReadOnly = 0;     // no setter
  int Events = 0;       // bound to methods of a form, not values
  int References = 0;   // name other components
  int Components = 0;   // sub-components, which store themselves
  int Collections = 0;  // collections given an item whose properties are changed too
  int StringLists = 0;  // string lists given two lines
  // Names the class of a swept object is listed with that its registry lacks.
  std::set<std::string> Unpublished;
};

// Gives the property another value: Booleans flipped, enumerations and sets to others,
// numbers to 0 where they are not (a colour to clBlack), text to other text. False when
// no other value stays.
bool Change(TPersistent* obj, const TPropInfo* pi) {
  const TPropValue now = pi->Get(obj);
  std::vector<TPropValue> candidates;
  auto other = [&](const std::function<void(TPropValue&)>& put) {
    TPropValue v = now;
    put(v);
    if (!SameValue(pi, v, now)) candidates.push_back(v);
  };
  auto ordinal = [&](int64_t x) { other([x](TPropValue& v) { v.Ord = x; }); };
  switch (pi->Kind) {
    case tkEnumeration: {
      const int n = static_cast<int>(pi->Enum->Names.size());
      for (int i = 1; i < n; ++i) ordinal((now.Ord + i) % n);
      break;
    }
    case tkSet: {
      const int n = std::min<int>(64, static_cast<int>(pi->Enum->Names.size()));
      const uint64_t v = static_cast<uint64_t>(now.Ord);
      const uint64_t all = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
      for (uint64_t x : {v ^ 1, v ^ (uint64_t(1) << (n - 1)), uint64_t(0), all, v ^ 2})
        ordinal(static_cast<int64_t>(x));
      break;
    }
    case tkChar:
    case tkWChar:
      for (int64_t x : {int64_t(0), int64_t('x'), int64_t('y')}) ordinal(x);
      break;
    case tkInteger:
    case tkInt64:
      for (int64_t x : {int64_t(0), now.Ord + 1, now.Ord - 1, int64_t(1), int64_t(7), int64_t(100)}) ordinal(x);
      break;
    case tkFloat:
      for (long double x : {0.0L, now.Float + 1.5L, 2.5L}) other([x](TPropValue& v) { v.Float = x; });
      break;
    case tkString:
    case tkLString:
      for (AnsiString x : {now.Str + "x", AnsiString("Swept"), AnsiString("全部")})
        other([x](TPropValue& v) { v.Str = x; });
      break;
    case tkWString:
      for (WideString x : {now.WStr + u"x", WideString(u"张三")}) other([x](TPropValue& v) { v.WStr = x; });
      break;
    case tkVariant:
      for (const Variant& x : {Variant(7), Variant("x")}) other([x](TPropValue& v) { v.Var = x; });
      break;
    default: break;
  }
  for (const TPropValue& v : candidates) {
    try {
      pi->Set(obj, v);
    } catch (Exception&) {
      continue;
    }
    if (SameValue(pi, pi->Get(obj), v)) return true;
  }
  return false;
}

// The properties of a class in the order the sweep changes them: the parent flags
// (ParentColor, ParentFont ...) first, as a user would, since changing what they stand
// for clears them.
std::vector<const TPropInfo*> SweepOrder(TClass cls) {
  std::vector<const TPropInfo*> props = GetPropList(cls);
  std::stable_partition(props.begin(), props.end(),
                        [](const TPropInfo* pi) { return pi->Name.rfind("Parent", 0) == 0; });
  return props;
}

void ChangeAll(TPersistent* obj, TSweepCounts& n, std::set<TObject*>& seen) {
  if (!seen.insert(obj).second) return;
  if (const std::vector<TListedName>* listed = ListedFor(obj->ClassType()))
    for (const TListedName& l : *listed)
      if (!GetPropInfo(obj->ClassType(), l.Name)) n.Unpublished.insert(obj->ClassName() + "." + l.Name);
  for (const TPropInfo* pi : SweepOrder(obj->ClassType())) {
    if (SameText(pi->Name, "Name") && Is<TComponent>(obj)) continue;
    if (pi->Kind == tkMethod) {
      ++n.Events;
    } else if (pi->Kind == tkClass && pi->IsReference) {
      ++n.References;
    } else if (pi->Kind == tkClass) {
      TObject* sub = pi->Get(obj).Obj;
      if (auto* coll = dynamic_cast<TCollection*>(sub)) {
        ++n.Collections;
        try {
          ChangeAll(coll->Add(), n, seen);
        } catch (Exception&) {}
      } else if (auto* lines = dynamic_cast<TStrings*>(sub)) {
        ++n.StringLists;
        try {
          lines->SetText("one\r\ntwo");
        } catch (Exception&) {}
      } else if (Is<TComponent>(sub)) {
        ++n.Components;
      } else if (auto* settings = dynamic_cast<TPersistent*>(sub)) {
        ChangeAll(settings, n, seen);
      }
    } else if (!pi->Set) {
      ++n.ReadOnly;
    } else if (Change(obj, pi)) {
      ++n.Changed;
    } else {
      ++n.Refused;
    }
  }
}

// The value properties of two objects of one class that differ, by path. A property
// whose stored rule leaves it out of both (Color under ParentColor, a constant About)
// stands for something else, and is not compared.
void Differences(TPersistent* a, TPersistent* b, const std::string& prefix, std::set<TObject*>& seen,
                 std::vector<std::string>& out) {
  if (!seen.insert(a).second) return;
  if (a->ClassType() != b->ClassType()) {
    out.push_back(prefix + ": " + a->ClassName() + " read back as " + b->ClassName());
    return;
  }
  for (const TPropInfo* pi : GetPropList(a->ClassType())) {
    if (pi->Kind == tkMethod || (pi->Kind == tkClass && pi->IsReference)) continue;
    if (SameText(pi->Name, "Name") && Is<TComponent>(a)) continue;
    if ((pi->Stored && !pi->Stored(a) && !pi->Stored(b)) || BoundFlag(a->ClassType(), pi)) continue;
    const std::string path = prefix + pi->Name;
    if (pi->Kind == tkClass) {
      TObject* x = pi->Get(a).Obj;
      TObject* y = pi->Get(b).Obj;
      if (auto* cx = dynamic_cast<TCollection*>(x)) {
        auto* cy = dynamic_cast<TCollection*>(y);
        if (!cy || cy->Count() != cx->Count()) {
          out.push_back(path + " has " + std::to_string(cx->Count()) + " items, read back " +
                        std::to_string(cy ? cy->Count() : -1));
          continue;
        }
        for (int i = 0; i < cx->Count(); ++i)
          Differences(cx->Items(i), cy->Items(i), path + "[" + std::to_string(i) + "].", seen, out);
      } else if (auto* lx = dynamic_cast<TStrings*>(x)) {
        auto* ly = dynamic_cast<TStrings*>(y);
        bool same = ly && ly->Count() == lx->Count();
        for (int i = 0; same && i < lx->Count(); ++i) same = lx->Strings(i) == ly->Strings(i);
        if (!same)
          out.push_back(path + " = '" + AnsiToUtf8(lx->Text()) + "' read back as '" +
                        (ly ? AnsiToUtf8(ly->Text()) : "") + "'");
      } else if (auto* sx = dynamic_cast<TPersistent*>(x); sx && !Is<TComponent>(sx)) {
        if (auto* sy = dynamic_cast<TPersistent*>(y)) Differences(sx, sy, path + ".", seen, out);
        else out.push_back(path + ": no object read back");
      }
      continue;
    }
    if (!pi->Set) continue;
    const TPropValue x = pi->Get(a);
    const TPropValue y = pi->Get(b);
    if (!SameValue(pi, x, y)) out.push_back(path + " = " + ValueText(pi, x) + " read back as " + ValueText(pi, y));
  }
}

// Lines the texts need not share: what a control writes from its last layout, which the
// next layout makes again (the framed page control's tab thickness), and the bound flags
// left out above.
bool NotCompared(const std::string& line) {
  for (const char* name : {"FixedDimension = ", "AssignedValues.MinValue = ", "AssignedValues.MaxValue = "})
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// The lines of one text missing from the other, each way.
std::string LinesApart(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& t) {
    std::multiset<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1)
      if (!NotCompared(t.substr(start, nl - start))) out.insert(t.substr(start, nl - start));
    return out;
  };
  const auto la = lines(a), lb = lines(b);
  std::vector<std::string> gone, added;
  std::set_difference(la.begin(), la.end(), lb.begin(), lb.end(), std::back_inserter(gone));
  std::set_difference(lb.begin(), lb.end(), la.begin(), la.end(), std::back_inserter(added));
  std::string out;
  for (const std::string& l : gone) out += "\n    - " + l;
  for (const std::string& l : added) out += "\n    + " + l;
  return out;
}

// Writes what was made, reads it into another of the class and answers what differs
// (the properties, then the text the copy writes).
std::vector<std::string> RoundTrip(TClass cls, const TMade& a) {
  std::vector<std::string> diff;
  const std::string text = WriteComponentToText(a.Root);
  // Read into what the text was written from: an empty form, or an object of the class.
  TSweepHolder::NextTarget = cls;
  TComponent* into = a.Root == a.Object ? static_cast<TComponent*>(cls->NewInstance(nullptr)) : new TForm(nullptr);
  try {
    ReadComponentFromText(into, text, cls->Name);
    std::set<TObject*> seen;
    if (TPersistent* copy = SweptIn(into)) Differences(a.Object, copy, "", seen, diff);
    else diff.push_back("not read back");
    // Where no property differs, the copy still writes what the original wrote.
    const std::string again = WriteComponentToText(into);
    if (const std::string apart = LinesApart(text, again); diff.empty() && !apart.empty())
      diff.push_back("another text written after the read:" + apart);
  } catch (Exception& e) {
    diff.push_back(std::string("read failed: ") + e.Message() + "\n" + text);
  }
  into->Free();
  return diff;
}

// The object and property a path of Differences names, in a fresh object (collections
// given the items the path goes through).
std::pair<TPersistent*, const TPropInfo*> Resolve(TPersistent* obj, std::string path) {
  for (;;) {
    const size_t dot = path.find('.');
    std::string head = path.substr(0, dot);
    int item = -1;
    if (const size_t br = head.find('['); br != std::string::npos) {
      item = std::stoi(head.substr(br + 1));
      head = head.substr(0, br);
    }
    const TPropInfo* pi = GetPropInfo(obj->ClassType(), head);
    if (!pi || dot == std::string::npos) return {obj, pi};
    TPersistent* sub = Held(obj, pi);
    if (auto* coll = dynamic_cast<TCollection*>(sub); coll && item >= 0) {
      while (coll->Count() <= item) coll->Add();
      sub = coll->Items(item);
    }
    if (!sub) return {obj, nullptr};
    obj = sub;
    path = path.substr(dot + 1);
  }
}

TEST_F(TStreamingSweep, EveryPropertyChangedReadsBackTheSame) {
  TSweepCounts n;
  std::vector<std::string> unmade, faults, dependent;
  for (TClass cls : SweptClasses()) {
    std::string why;
    TMade a = Make(cls, why);
    if (!a.Root) {
      unmade.push_back(std::string(cls->Name) + ": " + why);
      continue;
    }
    ++n.Classes;
    std::set<TObject*> seen;
    ChangeAll(a.Object, n, seen);
    const std::vector<std::string> diff = RoundTrip(cls, a);
    a.Root->Free();
    // A property that differs is changed again alone: what then reads back is one that
    // the others changed with it (Width under Constraints), not a fault of its own.
    for (const std::string& d : diff) {
      const std::string path = d.substr(0, d.find_first_of(" :"));
      TMade alone = Make(cls, why);
      auto [obj, pi] = Resolve(alone.Object, path);
      bool own = true;
      if (pi && pi->Set && pi->Kind != tkClass && Change(obj, pi)) own = !RoundTrip(cls, alone).empty();
      alone.Root->Free();
      (own ? faults : dependent).push_back(std::string(cls->Name) + "." + d);
    }
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " properties differ after the read:" << all;
  all.clear();
  for (const std::string& u : n.Unpublished) all += "\n  " + u;
  EXPECT_TRUE(n.Unpublished.empty()) << n.Unpublished.size() << " listed names that swept objects lack:" << all;
  // The sweep's size, for the record; the classes it cannot make, and why.
  std::string skipped, others;
  for (const std::string& u : unmade) skipped += "\n  " + u;
  for (const std::string& d : dependent) others += "\n  " + d;
  printf(
      "swept %d classes, %d properties changed (refused %d, read-only %d, events %d, references %d, "
      "sub-components %d, collections %d, string lists %d); not made:%s\n"
      "read back otherwise only with the others changed too:%s\n",
      n.Classes, n.Changed, n.Refused, n.ReadOnly, n.Events, n.References, n.Components, n.Collections, n.StringLists,
      skipped.c_str(), others.c_str());
  EXPECT_GT(n.Classes, 150);
}

// Values that were lost, each set alone, written and read back. The unspoken default of
// 0 left out TabStop = False on every class whose constructor sets it True, a style's
// assigned HotTrack = False or TextColor = clBlack, and Ctl3D = False; a declared default
// other than what the constructor sets left out ValidateOnEnter = False; a font's
// declared defaults left out what its owner sets otherwise (a group font not bold); a
// grid view read before anything made its settings had no navigator buttons to read
// into, and the declared default left out their ConfirmDelete = True although a view
// makes them without confirmation.
TEST_F(TStreamingSweep, ValuesThatWereLostReadBack) {
  const struct {
    const char* cls;
    const char* line;  // as written
  } cases[] = {
      {"TEdit", "TabStop = False"},
      {"TEdit", "Ctl3D = False"},
      {"TDBEditEh", "TabStop = False"},
      {"TDBGridEh", "TabStop = False"},
      {"TMxPageControl", "TabStop = False"},
      {"TcxTextEdit", "TabStop = False"},
      {"TcxListBox", "TabStop = False"},
      {"TcxCheckListBox", "TabStop = False"},
      {"TcxImage", "TabStop = False"},
      {"TcxPageControl", "TabStop = False"},
      {"TcxRadioGroup", "TabStop = False"},
      {"TcxTextEdit", "Style.HotTrack = False"},
      {"TcxTextEdit", "Style.TransparentBorder = False"},
      {"TcxTextEdit", "Style.TextColor = 0"},
      {"TcxListBox", "Style.Edges = []"},
      {"TcxListBox", "Style.BorderStyle = cbsNone"},
      {"TcxListBox", "StyleFocused.TextColor = 0"},
      {"TcxCurrencyEdit", "Properties.ValidateOnEnter = False"},
      {"TRzListBox", "GroupFont.Style = []"},
      {"TSweptFreeTableView", "NavigatorButtons.ConfirmDelete = True"},
      {"TSweptFreeTableView", "NavigatorButtons.Insert.Visible = False"},
      {"TSweptTableView", "NavigatorButtons.ConfirmDelete = True"},
  };
  for (const auto& c : cases) {
    const TClass cls = GetClass(c.cls);
    ASSERT_NE(cls, nullptr) << c.cls;
    std::string why;
    TMade a = Make(cls, why);
    const std::string line = c.line;
    ReadPropertiesFromText(a.Object, a.Root, line, c.cls);
    const std::string text = WriteComponentToText(a.Root);
    EXPECT_NE(text.find(line), std::string::npos) << c.cls << ": " << line << " not written";
    const std::vector<std::string> diff = RoundTrip(cls, a);
    for (const std::string& d : diff) ADD_FAILURE() << c.cls << ": " << d;
    a.Root->Free();
    // A new object writes none of its TabStop = True.
    TMade fresh = Make(cls, why);
    EXPECT_EQ(WriteComponentToText(fresh.Root).find("TabStop = True"), std::string::npos) << c.cls;
    fresh.Root->Free();
  }
}

// The ordinal value of a listed default: True or False, a number, an identifier of the
// property's enumeration or of the integer constants (clBtnFace), a set in brackets.
bool ListedDefault(const TPropInfo* pi, const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  if (text.front() == '[') {
    uint64_t mask = 0;
    std::string inner = text.substr(1, text.size() - 2);
    for (size_t at = 0, end; at < inner.size(); at = end + 1) {
      end = inner.find(',', at);
      if (end == std::string::npos) end = inner.size();
      const int e = GetEnumValue(pi->Enum, inner.substr(at, end - at));
      if (e < 0) return false;
      mask |= uint64_t(1) << e;
    }
    value = static_cast<int64_t>(mask);
    return true;
  }
  if (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-') {
    value = std::stoll(text);
    return true;
  }
  if (pi->Enum)
    if (const int e = GetEnumValue(pi->Enum, text); e >= 0) {
      value = e;
      return true;
    }
  return IdentToInt(text, value);
}

// Every name a class is listed with is in its class's registry (its own or an ancestor's),
// and an ordinal one with a listed default declares that default, unless a stored rule
// decides alone what it writes. Before, the editors' properties classes, the editors and
// several controls left most of these out, and a form text naming one was refused.
TEST_F(TStreamingSweep, EveryListedNameIsPublishedWithItsDefault) {
  std::vector<std::string> missing, defaults;
  size_t names = 0;
  for (const auto& [cls, listed] : Listed()) {
    for (const TListedName& n : listed) {
      ++names;
      const TPropInfo* pi = GetPropInfo(cls, n.Name);
      if (!pi || pi->IsField) {
        missing.push_back(std::string(cls->Name) + "." + n.Name);
        continue;
      }
      int64_t want = 0;
      if (!IsOrdinal(pi->Kind) || !ListedDefault(pi, n.Default, want)) continue;
      if (pi->Default ? *pi->Default != want : !pi->Stored)
        defaults.push_back(std::string(cls->Name) + "." + n.Name + " declares " +
                           (pi->Default ? std::to_string(*pi->Default) : std::string("none")) + ", listed " +
                           n.Default);
    }
  }
  std::string all;
  for (const std::string& m : missing) all += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " listed names not published:" << all;
  all.clear();
  for (const std::string& d : defaults) all += "\n  " + d;
  EXPECT_TRUE(defaults.empty()) << defaults.size() << " listed defaults not declared:" << all;
  printf("%zu classes, %zu listed names\n", Listed().size(), names);
}

// The object a dotted path names below an object ("Properties.AssignedValues.").
TPersistent* At(TPersistent* obj, const std::string& path) {
  for (size_t at = 0, dot; obj && (dot = path.find('.', at)) != std::string::npos; at = dot + 1) {
    const TPropInfo* pi = GetPropInfo(obj->ClassType(), path.substr(at, dot - at));
    obj = pi ? Held(obj, pi) : nullptr;
  }
  return obj;
}

// Values the sweep gives that are none of the property's own, and what the class makes of
// them when it reads them.
const std::map<std::string, const char*>& OutsideTheValues() {
  static const std::map<std::string, const char*> m = {
      {"TcxTimeEdit.EditValue", "a number given to the time editor is read as the date-time it stands for"},
      {"TcxImageComboBox.EditValue", "a value that no item has (the sweep's editor has none) is read as none"},
  };
  return m;
}

// Each listed value property of a class, changed alone on a fresh object: the form text
// written names it (unless its stored rule says it stands for something else), and another
// object reads it back equal. Settings objects a listed name holds are reached through it,
// with their own class's names.
void ReadBackListed(TClass cls, TClass at, const std::string& path, std::set<TClass>& seen,
                    std::vector<std::string>& faults, int& checked) {
  if (!seen.insert(at).second) return;
  const std::vector<TListedName>* listed = ListedFor(at);
  if (!listed) return;
  for (const TListedName& n : *listed) {
    std::string why;
    TMade m = Make(cls, why);
    if (!m.Root) return;
    TPersistent* obj = At(m.Object, path);
    const TPropInfo* pi = obj ? GetPropInfo(obj->ClassType(), n.Name) : nullptr;
    const std::string where = std::string(cls->Name) + "." + path + n.Name;
    if (pi && pi->Kind == tkClass && !pi->IsReference) {
      if (TPersistent* sub = Held(obj, pi); sub && !Is<TCollection>(sub) && !Is<TStrings>(sub)) {
        const TClass subClass = sub->ClassType();
        m.Root->Free();
        ReadBackListed(cls, subClass, path + n.Name + ".", seen, faults, checked);
        continue;
      }
    }
    if (!pi || !pi->Set || pi->Kind == tkMethod || pi->Kind == tkClass || OutsideTheValues().count(where) ||
        !Change(obj, pi)) {
      m.Root->Free();
      continue;
    }
    ++checked;
    const TPropValue value = pi->Get(obj);
    const std::string text = WriteComponentToText(m.Root);
    bool named = false;
    for (const TResProperty& w : WrittenFor(ParseFormText(text, cls->Name))) named = named || w.Name == path + n.Name;
    if (!named && !(pi->Stored && !pi->Stored(obj)))
      faults.push_back(where + " = " + ValueText(pi, value) + " not written");
    TSweepHolder::NextTarget = cls;
    TComponent* into = m.Root == m.Object ? static_cast<TComponent*>(cls->NewInstance(nullptr)) : new TForm(nullptr);
    try {
      ReadComponentFromText(into, text, cls->Name);
      TPersistent* copy = At(SweptIn(into), path);
      if (named && (!copy || !SameValue(pi, pi->Get(copy), value)))
        faults.push_back(where + " = " + ValueText(pi, value) + " read back as " +
                         (copy ? ValueText(pi, pi->Get(copy)) : std::string("nothing")));
    } catch (Exception& e) {
      faults.push_back(where + ": " + e.Message());
    }
    into->Free();
    m.Root->Free();
  }
}

TEST_F(TStreamingSweep, EachListedPropertyReadsBackFromAFormText) {
  // Made from the classes the sweep makes, each listed class once, through the first of
  // them that holds it.
  std::vector<std::string> faults;
  int checked = 0;
  std::set<TClass> seen;
  const std::vector<TClass> swept = SweptClasses();
  for (const auto& [cls, listed] : Listed()) {
    if (std::find(swept.begin(), swept.end(), cls) == swept.end()) continue;
    std::string why;
    TMade m = Make(cls, why);
    if (!m.Root) continue;
    m.Root->Free();
    ReadBackListed(cls, cls, "", seen, faults, checked);
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " listed properties not read back:" << all;
  EXPECT_GT(checked, 1000);
}

}  // namespace
