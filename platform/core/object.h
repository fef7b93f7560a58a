// The object model of the component framework: class references with virtual
// constructors, the class registry, published properties, enumerations by name and
// method pointers (events).
//
// Every framework class declares itself with BRI_CLASS(Class, Base). Objects are freed
// with Free() (or FreeAndNil), which runs BeforeDestruction while the object is still
// whole, so owners and partners are told with full virtual dispatch, as the framework
// does.
#pragma once

#include "platform/core/types.h"

#include <algorithm>
#include <any>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class Variant;
struct TClassInfo;
using TClass = const TClassInfo*;
struct TPropInfo;
struct TMethodInfo;
template <class C>
class TPublisher;

// ---------------------------------------------------------------------------------
// Enumerations by name

struct TEnumInfo {
  const char* TypeName;
  std::vector<std::string> Names;  // ordinal i has Names[i]
};

TEnumInfo MakeEnumInfo(const char* typeName, const char* commaSeparatedNames);
// Name of an ordinal ("" when out of range) and ordinal of a name (-1 when unknown;
// names compared without case).
std::string GetEnumName(const TEnumInfo* info, int ordinal);
int GetEnumValue(const TEnumInfo* info, const std::string& name);

// BRI_ENUM / BRI_ENUM_NAMES declare, next to the enumeration (in its namespace), a
// function found by argument-dependent lookup.
template <class E>
concept TNamedEnum = requires {
  BriEnumInfo(static_cast<E*>(nullptr));
};

template <class E>
const TEnumInfo* EnumInfo() {
  static_assert(TNamedEnum<E>, "enumeration has no names: declare it with BRI_ENUM");
  return BriEnumInfo(static_cast<E*>(nullptr));
}

// Declares an enumeration with ordinals 0..n-1 and its names, like a framework enum type.
#define BRI_ENUM(Name, ...)                                          \
  enum Name : int { __VA_ARGS__ };                                   \
  inline const TEnumInfo* BriEnumInfo(Name*) {                       \
    static const TEnumInfo info = MakeEnumInfo(#Name, #__VA_ARGS__); \
    return &info;                                                    \
  }

// Names for an enumeration declared elsewhere (ordinals 0..n-1).
#define BRI_ENUM_NAMES(Name, ...)                                    \
  inline const TEnumInfo* BriEnumInfo(Name*) {                       \
    static const TEnumInfo info = MakeEnumInfo(#Name, #__VA_ARGS__); \
    return &info;                                                    \
  }

// ---------------------------------------------------------------------------------
// Method pointers

// An event: a method of an object, or any callable. Two events compare equal when they
// call the same method of the same object (or are copies of one callable), so code can
// tell whether a handler is still its own.
template <class Sig>
class TEvent;
uint64_t NextEventSerial();

template <class R, class... A>
class TEvent<R(A...)> {
 public:
  using Signature = R(A...);
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  template <class C, class Cls>
  TEvent(C* object, R (Cls::*method)(A...)) {
    static_assert(std::is_base_of_v<Cls, C>);
    fn_ = [object, method](A... args) -> R { return (object->*method)(std::forward<A>(args)...); };
    data_ = static_cast<const void*>(object);
    static_assert(sizeof(method) <= sizeof(code_));
    std::memcpy(code_.data(), &method, sizeof(method));
  }

  template <class F,
            class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> && !std::is_same_v<std::decay_t<F>, TEvent>>>
  TEvent(F f) : fn_(std::move(f)) {
    // Each callable gets an identity of its own; copies share it.
    uint64_t id = NextEventSerial();
    std::memcpy(code_.data(), &id, sizeof id);
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  R operator()(A... args) const { return fn_(std::forward<A>(args)...); }
  // The object whose method this is (null for a plain callable), and the method.
  const void* Data() const { return data_; }
  const std::array<unsigned char, 16>& Code() const { return code_; }
  bool operator==(const TEvent& o) const {
    if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
    return data_ == o.data_ && code_ == o.code_;
  }
  bool operator!=(const TEvent& o) const { return !(*this == o); }

 private:
  std::function<R(A...)> fn_;
  const void* data_ = nullptr;
  std::array<unsigned char, 16> code_{};
};

template <class Sig>
bool Assigned(const TEvent<Sig>& e) {
  return static_cast<bool>(e);
}
template <class T>
bool Assigned(const T* p) {
  return p != nullptr;
}

using TNotifyEvent = TEvent<void(TObject* Sender)>;

// ---------------------------------------------------------------------------------
// Published properties

enum TTypeKind : int {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64
};

// A property value on its way between a resource and an object.
struct TPropValue {
  TTypeKind Kind = tkUnknown;
  int64_t Ord = 0;         // integers, chars, enumerations, Boolean, set bit masks
  long double Float = 0;   // floats
  AnsiString Str;          // ANSI text (code page 936)
  WideString WStr;         // UTF-16 text
  TObject* Obj = nullptr;  // objects and component references
  std::any Method;         // a TEvent<...> for method properties
  std::any Var;            // a Variant for variant properties (empty: Unassigned)
};

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = tkUnknown;
  const TEnumInfo* Enum = nullptr;  // enumerations, Boolean and the element type of sets
  TClass PropClass = nullptr;       // declared class of object properties
  bool IsReference = false;         // object property naming another component
  std::function<TPropValue(TObject*)> Get;
  std::function<void(TObject*, const TPropValue&)> Set;  // empty: read-only
  std::optional<int64_t> Default;                        // ordinal default; empty means "nodefault"
  // The values an integer or character property holds (its type's, or fewer where the
  // class bounds them): a form value outside them is refused.
  int64_t MinOrd = std::numeric_limits<int64_t>::min();
  int64_t MaxOrd = std::numeric_limits<int64_t>::max();
  // A float property's size in bytes: a form value its type turns into an infinity is
  // refused.
  uint8_t FloatSize = 0;
  std::function<bool(TObject*)> Stored;
  // Object and method of an assigned event (method properties), to write its name.
  std::function<std::pair<const void*, std::array<unsigned char, 16>>(TObject*)> MethodIdentity;
  // A field of a form that holds the component of that name once the form is read;
  // not a property of the form.
  bool IsField = false;
  bool HasSetter() const { return static_cast<bool>(Set); }
};

// A published method that a form resource can bind an event to by name.
struct TMethodInfo {
  std::string Name;
  // Makes a TEvent<Sig> for this method of the given object, boxed.
  std::function<std::any(TObject*)> Bind;
  // Code identity of the method, to find the name of an assigned event.
  std::array<unsigned char, 16> Code{};
};

// ---------------------------------------------------------------------------------
// Class references

struct TClassInfo {
  TClassInfo(const char* name, TClass parent, TObject* (*factory)(TObject*),
             void (*publish)(std::vector<TPropInfo>&, std::vector<TMethodInfo>&))
      : Name(name), Parent(parent), Factory(factory), PublishFn(publish) {}
  const char* Name;
  TClass Parent;
  // Virtual constructor: components get their owner, collection items their
  // collection; other classes ignore the argument. Null for abstract classes.
  TObject* (*Factory)(TObject* arg);
  void (*PublishFn)(std::vector<TPropInfo>&, std::vector<TMethodInfo>&);

  bool InheritsFrom(TClass c) const;
  AnsiString ClassName() const { return Name; }
  // Properties and methods declared by this class itself (not its ancestors).
  const std::vector<TPropInfo>& OwnProps() const;
  const std::vector<TMethodInfo>& OwnMethods() const;
  TObject* NewInstance(TObject* arg) const;

 private:
  void EnsurePublished() const;
  mutable bool published_ = false;
  mutable std::vector<TPropInfo> props_;
  mutable std::vector<TMethodInfo> methods_;
};

// All published properties of a class, ancestors first.
std::vector<const TPropInfo*> GetPropList(TClass cls);
// Property by name (without case), searching from the class to its ancestors.
const TPropInfo* GetPropInfo(TClass cls, const std::string& name);
const TMethodInfo* FindMethod(TClass cls, const std::string& name);
// A component field of a form class by name (without case).
const TPropInfo* FindFieldInfo(TClass cls, const std::string& name);

template <class Cls>
TObject* FactoryOf(TObject* arg);
template <class Cls>
void PublishOf(std::vector<TPropInfo>& props, std::vector<TMethodInfo>& methods);

template <class Cls, class Base>
TClass ClassInfoOf(const char* name) {
  static const TClassInfo info{name, Base::StaticClass(), &FactoryOf<Cls>, &PublishOf<Cls>};
  return &info;
}

#define BRI_CLASS(Cls, Base)                                             \
 public:                                                                 \
  using inherited = Base;                                                \
  static TClass StaticClass() { return ::ClassInfoOf<Cls, Base>(#Cls); } \
  TClass ClassType() const override { return Cls::StaticClass(); }

// The root of every framework class.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  AnsiString ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->Parent; }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }

  // Runs while the object is still whole, before the destructors.
  virtual void BeforeDestruction() {}
  // Frees the object. Null pointers are freed with FreeObject or FreeAndNil.
  void Free();
  // A plain delete does what Free does: a C++ caller who writes it gets BeforeDestruction
  // too, instead of an object torn down without telling its owner, parent or windows.
  void operator delete(TObject* Obj, std::destroying_delete_t);

  static void Publish(TPublisher<TObject>&) {}

 protected:
  // The first statement of the destructor of every class whose BeforeDestruction does
  // work (scripts/check_classes.py holds them to it). A scope's end, the end of an object
  // holding this one as a member and a destructor called by hand go through no Free:
  // there the first destructor to run, the most derived one that has this, runs
  // BeforeDestruction while the object is still whole, and only once.
  void BeforeDestructionOnce() {
    if (!beforeDestructionDone_) {
      beforeDestructionDone_ = true;
      BeginDestruction();
      BeforeDestruction();
    }
  }
  // Runs first as the object starts to end (Free, delete, the end of its scope), before
  // any class's BeforeDestruction: whatever a class's own teardown may set off (a window
  // going, a form activated) must find the object already let go of and marked as going.
  virtual void BeginDestruction() {}

 private:
  bool beforeDestructionDone_ = false;
};

template <class T>
void FreeObject(T* p) {
  if (p) p->Free();
}
template <class T>
void FreeAndNil(T*& p) {
  T* q = p;
  p = nullptr;
  if (q) q->Free();
}

// The "is" and "as" operators.
template <class T, class U>
bool Is(const U* obj) {
  return dynamic_cast<const T*>(obj) != nullptr;
}
template <class T, class U>
T* As(U* obj);  // raises EInvalidCast on a wrong class (sysutils.h)
// A checked cast (null on a wrong class) that answers an object of T's own class at once:
// some are made at every cell a grid paints, where the type information's search cost
// more than the work the cast was for.
template <class T, class U>
T* OwnClassOrCast(U* obj) {
  if (obj && obj->ClassType() == T::StaticClass()) return static_cast<T*>(obj);
  return dynamic_cast<T*>(obj);
}

// Interfaces are abstract classes here; Supports is a checked cast.
struct IInterface {
  virtual ~IInterface() = default;
};
template <class I, class U>
I* Supports(U* obj) {
  return obj ? dynamic_cast<I*>(obj) : nullptr;
}

// ---------------------------------------------------------------------------------
// The class registry used by form resources, with its class groups
//
// A group holds the registered classes that descend from its group classes: the class
// that started it and those that GroupDescendentsWith joined to it. A class belongs to
// the group of its nearest such ancestor; classes that descend from none stay in the
// default group, whose class is TPersistent. Streaming finds a class by name in the
// active group, then in the default group, so two libraries may register classes of one
// name in different groups. Membership follows the group classes, whatever the order
// in which classes and groups were registered.

void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
TClass GetClass(const std::string& name);   // null when unknown
TClass FindClass(const std::string& name);  // raises EClassNotFound
// Every registered class, in the order of registration.
std::vector<TClass> RegisteredClasses();

// Starts a group with cls as its class; nothing when cls already belongs to a group
// other than the default one (a library names a class of the group it means to join).
void StartClassGroup(TClass cls);
// cls and its descendants join the group that groupClass belongs to.
void GroupDescendentsWith(TClass cls, TClass groupClass);
// Makes the group that cls belongs to the active one; answers the class of the group
// that was active.
TClass ActivateClassGroup(TClass cls);
// The class of the group that cls belongs to (TPersistent for the default group).
TClass ClassGroupOf(TClass cls);
TClass ActiveClassGroup();

// Identifiers that integer properties accept in resources (colours, cursors ...).
void RegisterIntegerConsts(std::initializer_list<std::pair<const char*, int64_t>> consts);
bool IdentToInt(const std::string& ident, int64_t& value);
bool IntToIdent(int64_t value, const std::string& prefix, std::string& ident);

// ---------------------------------------------------------------------------------
// Publisher: what a class's static Publish(TPublisher<Class>&) uses to declare its
// published properties and methods.

template <class T>
struct TIsSet : std::false_type {};
template <class E, size_t N>
struct TIsSet<TSet<E, N>> : std::true_type {
  using Element = E;
};

namespace detail {
template <class M>
struct MethodSig;
template <class R, class C, class... A>
struct MethodSig<R (C::*)(A...)> {
  using Class = C;
  using Sig = R(A...);
};
template <class G, class C>
using GetterResult = std::decay_t<std::invoke_result_t<G, C*>>;
}  // namespace detail

class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& p) : p_(p) {}
  // The value a class's constructor gives an ordinal property (Boolean, enumeration, set,
  // character, number): the writer leaves it out. One without is always written.
  TPropBuilder& Default(int64_t v) {
    p_.Default = v;
    ComposeUnlessDefault();
    return *this;
  }
  // A stored rule decides alone: what it answers true for is written even when it equals
  // the default.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<bool, F, TObject*>>>
  TPropBuilder& Stored(F f) {
    unlessDefault_ = nullptr;
    p_.Stored = std::move(f);
    return *this;
  }
  TPropBuilder& Stored(bool b) {
    return Stored([b](TObject*) { return b; });
  }
  // A rule that also leaves out the default: written where it answers true and the value
  // differs from the default (an ordinal property's declared one, empty text, 0), whether
  // the default is declared before this or after it.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<bool, F, TObject*>>>
  TPropBuilder& StoredUnlessDefault(F f) {
    unlessDefault_ = std::move(f);
    ComposeUnlessDefault();
    return *this;
  }
  // The values a form may give an integer property, within its type's: one outside is
  // refused as a number its type does not hold is.
  TPropBuilder& Range(int64_t Min, int64_t Max) {
    p_.MinOrd = std::max(p_.MinOrd, Min);
    p_.MaxOrd = std::min(p_.MaxOrd, Max);
    return *this;
  }

 private:
  void ComposeUnlessDefault() {
    if (!unlessDefault_) return;
    p_.Stored = [f = unlessDefault_, get = p_.Get, d = p_.Default, kind = p_.Kind](TObject* o) {
      if (!f(o)) return false;
      const TPropValue v = get(o);
      switch (kind) {
        case tkFloat: return v.Float != 0;
        case tkString:
        case tkLString: return !v.Str.empty();
        case tkWString: return !v.WStr.empty();
        default: return !(d && v.Ord == *d);
      }
    };
  }

  TPropInfo& p_;
  std::function<bool(TObject*)> unlessDefault_;
};

template <class C>
class TPublisher {
 public:
  TPublisher(std::vector<TPropInfo>& props, std::vector<TMethodInfo>& methods) : props_(props), methods_(methods) {}

  // A value property through a getter (method or field) and a setter (method or field).
  // The kind follows the value type: integers, bool, enumerations declared with
  // BRI_ENUM, TSet of such, floats, AnsiString, WideString, Variant (the publishing
  // file includes platform/core/variant.h). A Variant property is stored when it is
  // neither Unassigned nor Null, unless Stored says otherwise.
  template <class G, class S>
  TPropBuilder Prop(const char* name, G getter, S setter) {
    using T = detail::GetterResult<G, C>;
    TPropInfo& p = NewProp(name);
    p.Get = [getter](TObject* o) { return ToValue<T>(std::invoke(getter, static_cast<C*>(o))); };
    p.Set = [setter](TObject* o, const TPropValue& v) { Assign<T>(static_cast<C*>(o), setter, FromValue<T>(v)); };
    Describe<T>(p);
    return TPropBuilder(p);
  }
  // A read-only value property.
  template <class G>
  TPropBuilder ReadOnly(const char* name, G getter) {
    using T = detail::GetterResult<G, C>;
    TPropInfo& p = NewProp(name);
    p.Get = [getter](TObject* o) { return ToValue<T>(std::invoke(getter, static_cast<C*>(o))); };
    Describe<T>(p);
    return TPropBuilder(p);
  }
  // An owned object whose own properties are set in place (Font, Columns, Items ...).
  template <class G>
  TPropBuilder Object(const char* name, G getter) {
    using T = std::remove_pointer_t<detail::GetterResult<G, C>>;
    TPropInfo& p = NewProp(name);
    p.Kind = tkClass;
    p.PropClass = T::StaticClass();
    p.Get = [getter](TObject* o) {
      TPropValue v;
      v.Kind = tkClass;
      v.Obj = std::invoke(getter, static_cast<C*>(o));
      return v;
    };
    return TPropBuilder(p);
  }
  // A reference to another component, resolved by name after loading.
  template <class G, class S>
  TPropBuilder Reference(const char* name, G getter, S setter) {
    using T = std::remove_pointer_t<detail::GetterResult<G, C>>;
    TPropInfo& p = NewProp(name);
    p.Kind = tkClass;
    p.IsReference = true;
    p.PropClass = T::StaticClass();
    p.Get = [getter](TObject* o) {
      TPropValue v;
      v.Kind = tkClass;
      v.Obj = std::invoke(getter, static_cast<C*>(o));
      return v;
    };
    p.Set = [setter](TObject* o, const TPropValue& v) {
      T* t = v.Obj ? dynamic_cast<T*>(v.Obj) : nullptr;
      Assign<T*>(static_cast<C*>(o), setter, t);
    };
    return TPropBuilder(p);
  }
  // An event: a TEvent field, or getter and setter.
  template <class G, class S>
  TPropBuilder Event(const char* name, G getter, S setter) {
    using E = detail::GetterResult<G, C>;
    TPropInfo& p = NewProp(name);
    p.Kind = tkMethod;
    p.Get = [getter](TObject* o) {
      TPropValue v;
      v.Kind = tkMethod;
      v.Method = E(std::invoke(getter, static_cast<C*>(o)));
      return v;
    };
    p.Set = [setter](TObject* o, const TPropValue& v) {
      const E* e = std::any_cast<E>(&v.Method);
      if (!e) ThrowPropertyError("Invalid property value", "");
      Assign<E>(static_cast<C*>(o), setter, *e);
    };
    p.MethodIdentity = [getter](TObject* o) {
      const E e = std::invoke(getter, static_cast<C*>(o));
      return std::make_pair(e ? e.Data() : nullptr, e ? e.Code() : std::array<unsigned char, 16>{});
    };
    return TPropBuilder(p);
  }
  template <class F>
  TPropBuilder Event(const char* name, F field) {
    return Event(name, field, field);
  }

  // A field that the form-resource reader points at the component of the same name.
  template <class T>
  void Field(const char* name, T* C::*field) {
    TPropInfo& p = NewProp(name);
    p.Kind = tkClass;
    p.IsField = true;
    p.PropClass = T::StaticClass();
    p.Get = [field](TObject* o) {
      TPropValue v;
      v.Kind = tkClass;
      v.Obj = static_cast<C*>(o)->*field;
      return v;
    };
    p.Set = [field](TObject* o, const TPropValue& v) {
      T* t = v.Obj ? dynamic_cast<T*>(v.Obj) : nullptr;
      if (v.Obj && !t) ThrowPropertyError("Component of the wrong class for field", "");
      static_cast<C*>(o)->*field = t;
    };
  }

  // A method that events can be bound to by name.
  template <class M>
  void Method(const char* name, M method) {
    using Sig = typename detail::MethodSig<M>::Sig;
    TMethodInfo m;
    m.Name = name;
    m.Bind = [method](TObject* o) -> std::any { return TEvent<Sig>(static_cast<C*>(o), method); };
    std::memcpy(m.Code.data(), &method, sizeof(method));
    methods_.push_back(std::move(m));
  }

 private:
  [[noreturn]] static void ThrowPropertyError(const char* msg, const char* name);

  TPropInfo& NewProp(const char* name) {
    props_.emplace_back();
    props_.back().Name = name;
    return props_.back();
  }

  template <class T, class S, class V>
  static void Assign(C* obj, S setter, V&& value) {
    if constexpr (std::is_member_object_pointer_v<S>) obj->*setter = std::forward<V>(value);
    else std::invoke(setter, obj, std::forward<V>(value));
  }

  template <class T>
  static void Describe(TPropInfo& p) {
    if constexpr (std::is_same_v<T, bool>) {
      p.Kind = tkEnumeration;
      p.Enum = BooleanInfo();
    } else if constexpr (std::is_enum_v<T>) {
      p.Kind = tkEnumeration;
      p.Enum = EnumInfo<T>();
    } else if constexpr (TIsSet<T>::value) {
      p.Kind = tkSet;
      p.Enum = EnumInfo<typename TIsSet<T>::Element>();
    } else if constexpr (std::is_same_v<T, char>) {
      // A code page byte, whatever the sign of char.
      p.Kind = tkChar;
      p.MinOrd = 0;
      p.MaxOrd = 255;
    } else if constexpr (std::is_same_v<T, char16_t>) {
      p.Kind = tkWChar;
      p.MinOrd = 0;
      p.MaxOrd = 0xFFFF;
    } else if constexpr (std::is_integral_v<T>) {
      p.Kind = sizeof(T) > 4 ? tkInt64 : tkInteger;
      p.MinOrd = static_cast<int64_t>(std::numeric_limits<T>::min());
      if constexpr (sizeof(T) < 8 || std::is_signed_v<T>)
        p.MaxOrd = static_cast<int64_t>(std::numeric_limits<T>::max());
    } else if constexpr (std::is_floating_point_v<T>) {
      p.Kind = tkFloat;
      p.FloatSize = sizeof(T);
    } else if constexpr (std::is_same_v<T, AnsiString>) {
      p.Kind = tkLString;
    } else if constexpr (std::is_same_v<T, WideString>) {
      p.Kind = tkWString;
    } else if constexpr (std::is_same_v<T, Variant>) {
      p.Kind = tkVariant;
    } else {
      static_assert(sizeof(T) == 0, "unsupported published property type");
    }
  }

  template <class T>
  static TPropValue ToValue(const T& v) {
    TPropValue r;
    if constexpr (TIsSet<T>::value) {
      r.Ord = static_cast<int64_t>(v.Mask());
    } else if constexpr (std::is_same_v<T, char>) {
      r.Ord = static_cast<unsigned char>(v);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      r.Ord = static_cast<int64_t>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      r.Float = v;
    } else if constexpr (std::is_same_v<T, AnsiString>) {
      r.Str = v;
    } else if constexpr (std::is_same_v<T, WideString>) {
      r.WStr = v;
    } else if constexpr (std::is_same_v<T, Variant>) {
      r.Kind = tkVariant;
      r.Var = v;
    }
    return r;
  }

  template <class T>
  static T FromValue(const TPropValue& v) {
    if constexpr (TIsSet<T>::value) {
      return T::FromMask(static_cast<uint64_t>(v.Ord));
    } else if constexpr (std::is_same_v<T, bool>) {
      return v.Ord != 0;
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      return static_cast<T>(v.Ord);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(v.Float);
    } else if constexpr (std::is_same_v<T, Variant>) {
      if (const T* var = std::any_cast<T>(&v.Var)) return *var;
      return T();
    } else {
      if constexpr (std::is_same_v<T, AnsiString>) return v.Str;
      else return v.WStr;
    }
  }

  static const TEnumInfo* BooleanInfo();

  std::vector<TPropInfo>& props_;
  std::vector<TMethodInfo>& methods_;
};

void ThrowPropertyErrorImpl(const char* msg, const char* name);
const TEnumInfo* BooleanEnumInfo();

template <class C>
void TPublisher<C>::ThrowPropertyError(const char* msg, const char* name) {
  ThrowPropertyErrorImpl(msg, name);
  std::abort();
}
template <class C>
const TEnumInfo* TPublisher<C>::BooleanInfo() {
  return BooleanEnumInfo();
}

template <class Cls>
void PublishOf(std::vector<TPropInfo>& props, std::vector<TMethodInfo>& methods) {
  if constexpr (requires { static_cast<void (*)(TPublisher<Cls>&)>(&Cls::Publish); }) {
    TPublisher<Cls> p(props, methods);
    Cls::Publish(p);
  }
}

// The argument of a virtual constructor as the owner or collection its class takes: an
// object of another class raises EInvalidCast instead of being taken for one.
template <class T>
T* DownCast(TObject* p) {
  return As<T>(p);
}

template <class Cls>
TObject* FactoryOf(TObject* arg) {
  if constexpr (std::is_abstract_v<Cls>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<Cls, TPersistent*>) {
    // Settings objects take their owner, a persistent (a component takes only a
    // component, so it never matches here).
    return new Cls(DownCast<TPersistent>(arg));
  } else if constexpr (std::is_constructible_v<Cls, TComponent*>) {
    return new Cls(DownCast<TComponent>(arg));
  } else if constexpr (std::is_constructible_v<Cls, TCollection*>) {
    return new Cls(DownCast<TCollection>(arg));
  } else if constexpr (std::is_default_constructible_v<Cls>) {
    (void)arg;
    return new Cls();
  } else {
    (void)arg;
    return nullptr;
  }
}
