#!/usr/bin/env bash
# The class check of the test command: the tree passes; a copy of it with the framed
# controls' screen canvas named as the second control library's again fails and names
# both; a small tree shows what counts as two classes of one name and what does not, and
# which destructors must begin by running BeforeDestruction, which begin/end brackets
# are counted by hand, which loops tell a list's entries without the walk idiom (in each
# form a loop takes), and which marks of a safe loop give no reason.
set -uo pipefail
root="$1"
check="$root/scripts/check_classes.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Each line after the log and the count is in the log, and the log names no more faults.
expect_named() {
  local log="$1" count="$2"
  shift 2
  for expected in "$@"; do
    grep -qF "$expected" "$log" || { cat "$log"; fail "not named: $expected"; }
  done
  [ "$(grep -c '^[a-z].*:[0-9]*: ' "$log")" = "$count" ] || { cat "$log"; fail "more than the planted faults"; }
}

python3 "$check" "$root" > "$work/tree.log" || { cat "$work/tree.log"; fail "the tree does not pass"; }

# The two screen canvases of one name, as the framed controls and the second control
# library once both had them: every program linking both built one with the other's
# inline constructor.
copy="$work/copy"
mkdir -p "$copy"
(cd "$root" && find framed cx -name '*.h' -o -name '*.cpp' | tar -cf - -T -) | tar -xf - -C "$copy" ||
  fail "copying the tree"
sed -i 's/\bTRzScreenCanvas\b/TScreenCanvas/g' "$copy"/framed/*.h "$copy"/framed/*.cpp
python3 "$check" "$copy" > "$work/copy.log" && fail "two screen canvases of one name pass"
grep -q '^cx/base/cxGraphics.h:[0-9]* and framed/rzframing.h:[0-9]*: two classes named TScreenCanvas' "$work/copy.log" ||
  { cat "$work/copy.log"; fail "the two screen canvases are not named"; }
[ "$(grep -c ': two classes named ' "$work/copy.log")" = 1 ] || { cat "$work/copy.log"; fail "more than the planted name"; }

# A small tree of two libraries.
t="$work/shape"
mkdir -p "$t/platform/core" "$t/framed" "$t/cx/base"
cat > "$t/platform/core/object.h" <<'EOF'
#pragma once
class TObject {
 public:
  virtual ~TObject();
  virtual void BeforeDestruction() {}
};
class TComponent : public TObject {
  BRI_CLASS(TComponent, TObject)
 public:
  ~TComponent() override;
  void BeforeDestruction() override;
};
// Classes whose BeforeDestruction does nothing may end as they like.
class TStrings : public TObject {
  BRI_CLASS(TStrings, TObject)
 public:
  ~TStrings() override { Clear(); }
};
EOF
cat > "$t/platform/core/object.cpp" <<'EOF'
TComponent::~TComponent() {
  BeforeDestructionOnce();
}
void TComponent::BeforeDestruction() {}
EOF
cat > "$t/framed/framing.h" <<'EOF'
#pragma once
class THelper;  // declared only
struct TPoint2;
class TSame {
 public:
  class TInner {};  // nested: the enclosing class names it
};
namespace framed {
class TSpaced {};
}
template <class T>
struct TTraits {};
template <>
struct TTraits<int> {};
enum class TKind { a, b };
class TLayerOwner : public TComponent {
  BRI_CLASS(TLayerOwner, TComponent)
 public:
  ~TLayerOwner() override { BeforeDestructionOnce(); }
  const char* s = "class TQuoted {";  // text is no class
};
EOF
cat > "$t/framed/framing.cpp" <<'EOF'
namespace {
struct TLocal {};
}  // namespace
void F() {
  struct TInFunction {};
}
EOF
cat > "$t/cx/base/graphics.h" <<'EOF'
#pragma once
class TOther {
 public:
  class TInner {};
};
namespace cx {
class TSpaced {};
}
template <>
struct TTraits<long> {};
enum TKind2 { c };
EOF
cat > "$t/cx/base/graphics.cpp" <<'EOF'
namespace {
struct TLocal {};
}  // namespace
/* class TCommented { */
// Counts that are no bracket, and a bracket on the counter.
void TList2::Add() { ++count_; }
void TList2::Delete() { --count_; }
void TPainter::BeginPaint() { painting_.Begin(); }
void TPainter::EndPaint() { painting_.End(); }
void TPainter::EnableAlign() { --level_; }
EOF
python3 "$check" "$t" > "$work/shape.log" || { cat "$work/shape.log"; fail "a tree of distinct names fails"; }

# Each planted fault is named.
cat >> "$t/cx/base/graphics.h" <<'EOF'
class TSame : public TObject {};
namespace framed {
struct TSpaced {
  int x;
};
}  // namespace framed
EOF
cat >> "$t/cx/base/graphics.cpp" <<'EOF'
struct TPoint2 {
  int x, y;
};
struct TPoint2;
class TPoint2 *p;
EOF
cat >> "$t/framed/framing.cpp" <<'EOF'
struct TPoint2 {
  long x, y;
};
// A control whose destructor tears down before BeforeDestruction has run.
class TEarly : public TLayerOwner {
  BRI_CLASS(TEarly, TLayerOwner)
 public:
  ~TEarly() override;
};
TEarly::~TEarly() { Free(parts_); }
class TDefaulted : public TComponent {
  BRI_CLASS(TDefaulted, TComponent)
 public:
  ~TDefaulted() override = default;
};
// Its own BeforeDestruction, which a scope's end would skip.
class TSkipped : public TEarly {
  BRI_CLASS(TSkipped, TEarly)
 public:
  void BeforeDestruction() override;
};
// A template layer between a component class and its base.
template <class TBase>
class TLayer : public TBase {
 public:
  ~TLayer() override { Free(link_); }
};
class TLayered : public TLayer<TLayerOwner> {
  BRI_CLASS(TLayered, TLayer<TLayerOwner>)
};
// Brackets counted by hand, in a header's class and in a file's routines.
class TAligner {
  void DisableAlign() { ++alignLevel_; }
  void EnableAlign() {
    if (--alignLevel_ == 0) Realign();
  }
  int alignLevel_ = 0;
};
void TCopy::WriteBegins() {
  if (writing_++ == 0) staged_.clear();
}
void TCopy::WriteEnded() { writing_ -= 1; }
// An unnamed namespace keeps its name apart, not its teardown.
namespace {
class THidden : public TLayerOwner {
  BRI_CLASS(THidden, TLayerOwner)
 public:
  ~THidden() override { Free(parts_); }
};
}  // namespace
EOF
python3 "$check" "$t" > "$work/shape.log" && fail "a tree with planted faults passes"
expect_named "$work/shape.log" 10 \
  'cx/base/graphics.h:12 and framed/framing.h:4: two classes named TSame' \
  'cx/base/graphics.h:14 and framed/framing.h:9: two classes named framed::TSpaced' \
  'cx/base/graphics.cpp:11 and framed/framing.cpp:7: two classes named TPoint2' \
  'framed/framing.cpp:16: the destructor of TEarly does not begin with BeforeDestructionOnce()' \
  'framed/framing.cpp:20: the destructor of TDefaulted does not begin with BeforeDestructionOnce()' \
  'framed/framing.cpp:23: TSkipped overrides BeforeDestruction and declares no destructor' \
  'framed/framing.cpp:32: the destructor of TLayer does not begin with BeforeDestructionOnce()' \
  'framed/framing.cpp:39: DisableAlign/EnableAlign count alignLevel_ by hand' \
  'framed/framing.cpp:45: WriteBegins/WriteEnded count writing_ by hand' \
  'framed/framing.cpp:54: the destructor of THidden does not begin with BeforeDestructionOnce()'
# Loops over what is told: those that call out to each entry without the idiom are named;
# the idiom, a loop that calls out to nothing of its entries, a marked loop and the tests'
# own loops are not.
w="$work/walks"
mkdir -p "$w/platform/vcl" "$w/tests/platform"
cat > "$w/platform/vcl/walks.cpp" <<'EOF'
void TParent::Ctl3DChanged() {
  for (TControl* c : controls_) c->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}
void TParent::Align() {
  std::vector<TControl*> list = controls_;
  for (TControl* c : list) {
    c->SetBounds(0, 0, 1, 1);
  }
}
void TParent::Paint(TControl* First) {
  auto it = std::find(controls_.begin(), controls_.end(), First);
  for (; it != controls_.end(); ++it) {
    TControl* c = *it;
    if (c->Visible()) c->Perform(WM_PAINT, 0, 0);
  }
}
void TParent::Scale() {
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(2, 1);
}
void TParent::Tell() {
  for (size_t i = links_.size(); i-- > 0;)
    if (auto* l = dynamic_cast<TLink*>(links_[i])) l->OnChange(this);
}
void TParent::Uncheck() {
  for (HWND h : group_) SendMessageA(h, BM_SETCHECK, 0, 0);
}
// What is not named.
using TChildWalk = TListWalk<std::vector<TControl*>>;
void TParent::Walked(TChildWalk& Children) {
  for (size_t i = 0; i < Children.Count(); ++i)
    if (TControl* c = Children[i]) c->SetBounds(0, 0, 1, 1);
  TListWalk<std::vector<TControl*>> walk(WalkGuard(), controls_);
  for (size_t i = 0; i < walk.Count(); ++i) {
    TControl* c = walk[i];
    if (c) c->Perform(CM_HITTEST, 0, 0);
  }
  WalkNotified(WalkGuard(), controls_, [](TControl* c) { c->Perform(CM_PARENTFONTCHANGED, 0, 0); });
  for (TControl* c : controls_) c->Invalidate();
  for (int i = 0; i < count_; ++i) DoChange(i);
  for (TControl* c : controls_) SendMessageA(handle_, WM_USER, 0, 0);
  // plain loop: it tells the one child under the point and ends.
  for (TControl* c : controls_)
    if (c->Visible()) return c->Perform(CM_HITTEST, 0, 0);
}
// The same loops in other forms: while, do, for_each, and the entry taken by braces.
void TParent::Forms() {
  size_t i = 0;
  while (i < controls_.size()) {
    controls_[i]->Perform(CM_PARENTFONTCHANGED, 0, 0);
    ++i;
  }
  auto it = controls_.begin();
  while (it != controls_.end()) (*it++)->SetBounds(0, 0, 1, 1);
  int k = 0;
  do {
    links_[k]->Notification(this, opRemove);
  } while (++k < linkCount_);
  std::for_each(controls_.begin(), controls_.end(), [](TControl* c) { c->Perform(CM_SHOWINGCHANGED, 0, 0); });
  std::ranges::for_each(links_, [this](TLink* l, int = 0) { l->OnChange(this); });
  for (int j = 0; j < ControlCount(); ++j) {
    TControl* c{Controls(j)};
    c->ChangeScale(2, 1);
  }
}
// What is not named: a list drained entry by entry, a for_each that tells nothing of its
// entries, a braced value that is no entry.
void TParent::NotForms() {
  while (!pending_.empty()) {
    TControl* c = pending_.back();
    pending_.pop_back();
    c->Perform(CM_RELEASE, 0, 0);
  }
  std::for_each(controls_.begin(), controls_.end(), [this](TControl* c) { Perform(CM_CHANGED, 0, 0); });
  for (TControl* c : controls_) {
    TRect r{0, 0, 1, 1};
    r.Perform(c);
  }
}
// Marks that give no reason.
void TParent::Marked() {
  // plain loop:
  for (TControl* c : controls_) c->Perform(CM_HITTEST, 0, 0);
  // plain loop: safe.
  for (TControl* c : controls_) c->Perform(CM_HITTEST, 0, 0);
  // plain loop: the group's own buttons, made here, which
  // no handler sees before the loop ends.
  for (TControl* c : controls_) c->Perform(CM_HITTEST, 0, 0);
}
// A walk of a class drawn from one is the idiom too.
class TWakingWalk : public TChildWalk {};
void TParent::Woken(TWakingWalk& Kids) {
  for (size_t i = 0; i < Kids.Count(); ++i)
    if (TControl* c = Kids[i]) c->SetBounds(0, 0, 1, 1);
}
EOF
cat > "$w/tests/platform/test_walks.cpp" <<'EOF'
void TTest::Tell() {
  for (TControl* c : made_) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}
EOF
python3 "$check" "$w" > "$work/walks.log" && fail "a tree with unguarded walks passes"
expect_named "$work/walks.log" 14 \
  'platform/vcl/walks.cpp:2: a loop tells each entry (Perform)' \
  'platform/vcl/walks.cpp:6: a loop tells each entry (SetBounds)' \
  'platform/vcl/walks.cpp:12: a loop tells each entry (Perform)' \
  'platform/vcl/walks.cpp:18: a loop tells each entry (ChangeScale)' \
  'platform/vcl/walks.cpp:21: a loop tells each entry (OnChange)' \
  'platform/vcl/walks.cpp:25: a loop tells each entry (SendMessageA)' \
  'platform/vcl/walks.cpp:48: a while loop tells each entry (Perform)' \
  'platform/vcl/walks.cpp:53: a while loop tells each entry (SetBounds)' \
  'platform/vcl/walks.cpp:55: a while loop tells each entry (Notification)' \
  'platform/vcl/walks.cpp:58: a for_each tells each entry (Perform)' \
  'platform/vcl/walks.cpp:59: a for_each tells each entry (OnChange)' \
  'platform/vcl/walks.cpp:60: a loop tells each entry (ChangeScale)' \
  'platform/vcl/walks.cpp:81: a '"'plain loop:'"' mark gives no reason' \
  'platform/vcl/walks.cpp:83: a '"'plain loop:'"' mark gives no reason'
echo "class check: passes on the tree, fails on each planted class and walk"
