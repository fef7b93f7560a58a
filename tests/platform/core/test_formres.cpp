// Form resources: reading a component tree with nested objects, collections, string
// lists, references and events, writing it back, and the errors that name the place.
#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Form text gives these values by name. tkNone is missing here, which is why the error tests can
// use it as a wrong value.
BRI_ENUM(TTestKind, tkPlain, tkFancy, tkOdd)
BRI_ENUM(TTestOption, toOne, toTwo, toThree)
using TTestOptions = TSet<TTestOption>;

// An object that is no component: the control holding it creates it, and form text reaches its
// properties with a dotted name such as Font.Size.
class TTestFont : public TPersistent {
  BRI_CLASS(TTestFont, TPersistent)
 public:
  AnsiString Name() const { return name_; }
  void SetName(const AnsiString& n) { name_ = n; }
  int Size() const { return size_; }
  void SetSize(int s) { size_ = s; }
  static void Publish(TPublisher<TTestFont>& p) {
    p.Prop("Name", &TTestFont::Name, &TTestFont::SetName);
    // Has to agree with the initial size_. The writer leaves out a 9, and the reader then relies
    // on a new font having it already.
    p.Prop("Size", &TTestFont::Size, &TTestFont::SetSize).Default(9);
  }

 private:
  AnsiString name_;
  int size_ = 9;
};

// Made by the collection for each "item" in the text. An item that gives no Width keeps 64, the
// same number the writer leaves out.
class TTestColumn : public TCollectionItem {
  BRI_CLASS(TTestColumn, TCollectionItem)
 public:
  explicit TTestColumn(TCollection* c) : TCollectionItem(c) {}
  AnsiString FieldName;
  int Width = 64;
  static void Publish(TPublisher<TTestColumn>& p) {
    // A public field can stand for both getter and setter.
    p.Prop("FieldName", &TTestColumn::FieldName, &TTestColumn::FieldName);
    p.Prop("Width", &TTestColumn::Width, &TTestColumn::Width).Default(64);
  }
};

// Names in the order Loaded was called, as UTF-8. It outlives a single test, so a test that checks
// it clears it before reading.
std::vector<std::string> g_loaded;

// A component with properties of many kinds: text, number, enumeration, set, nested object,
// collection, string list, reference and event, plus one that is read and written by hand. Its
// owner and its parent are separate: the owner frees it, while the parent decides where it is
// nested in the text.
class TTestControl : public TComponent {
  BRI_CLASS(TTestControl, TComponent)
 public:
  explicit TTestControl(TComponent* AOwner) : TComponent(AOwner), columns_(this, TTestColumn::StaticClass()) {
    lines_.reset(new TStringList);
  }
  // font_ is a plain pointer and is freed by hand; lines_ and columns_ go with their own
  // destructors.
  ~TTestControl() override { delete font_; }

  AnsiString Caption;
  WideString Hint;
  int Left = 0;
  TTestKind Kind = tkPlain;
  TTestOptions Options = {toOne};
  double Ratio = 0;
  bool Flag = false;
  TNotifyEvent OnClick;
  TTestControl* ParentControl = nullptr;
  TComponent* Link = nullptr;
  std::vector<int> Widths;

  TTestFont* Font() const { return font_; }
  TOwnedCollection* Columns() { return &columns_; }
  TStrings* Lines() const { return lines_.get(); }
  TComponent* GetLink() const { return Link; }
  // Asks the target to report its end. Without that, Link would go on pointing at a freed
  // component; Notification is the other half.
  void SetLink(TComponent* c) {
    Link = c;
    if (c) c->FreeNotification(this);
  }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return ParentControl; }
  // A parent of any other class becomes null.
  void SetParentComponent(TComponent* c) override { ParentControl = dynamic_cast<TTestControl*>(c); }
  // The root owns the components at every depth, so the children are found by going through its
  // whole list and keeping those whose parent is this one. In kForm the form owns both edt and
  // grid, yet grid is handed out only for edt, and so is written inside it.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override {
    for (int i = 0; i < Root->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TTestControl*>(Root->Components(i)); c && c->ParentControl == this) Proc(c);
  }
  void Loaded() override {
    TComponent::Loaded();
    g_loaded.push_back(AnsiToUtf8(Name()));
  }
  // Clears Link when its target goes away, whether or not the two share an owner.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Link) Link = nullptr;
  }
  // ColWidths is no published property: the two functions read and write its value themselves, and
  // the last argument tells the writer whether there is anything to store.
  void DefineProperties(TFiler* Filer) override {
    Filer->DefineProperty(
        "ColWidths",
        [this](TReader* r) {
          // What is read replaces the old widths; without this a second read would append to them.
          Widths.clear();
          r->ReadListBegin();
          while (!r->EndOfList()) Widths.push_back(r->ReadInteger());
          r->ReadListEnd();
        },
        [this](TWriter* w) {
          // The begin and end marks must match what the reading function expects, or the reader
          // loses its place in the values that follow.
          w->WriteListBegin();
          for (int x : Widths) w->WriteInteger(x);
          w->WriteListEnd();
        },
        !Widths.empty());
  }

  static void Publish(TPublisher<TTestControl>& p) {
    p.Prop("Caption", &TTestControl::Caption, &TTestControl::Caption);
    p.Prop("Hint", &TTestControl::Hint, &TTestControl::Hint);
    // No default is declared, so Left is written even when it is 0.
    p.Prop("Left", &TTestControl::Left, &TTestControl::Left);
    p.Prop("Kind", &TTestControl::Kind, &TTestControl::Kind);
    // The default of a set is given as its mask and has to match the initial value of Options.
    p.Prop("Options", &TTestControl::Options, &TTestControl::Options).Default(TTestOptions{toOne}.Mask());
    p.Prop("Ratio", &TTestControl::Ratio, &TTestControl::Ratio);
    p.Prop("Flag", &TTestControl::Flag, &TTestControl::Flag);
    p.Object("Font", &TTestControl::Font);
    p.Object("Columns", &TTestControl::Columns);
    p.Object("Lines", &TTestControl::Lines);
    // Goes through SetLink and not straight to the field, so that a link read from text is
    // registered for free notification too.
    p.Reference("Link", &TTestControl::GetLink, &TTestControl::SetLink);
    // The text holds the name of a method, which is looked up among those the root publishes, such
    // as edtClick.
    p.Event("OnClick", &TTestControl::OnClick);
  }

 private:
  TTestFont* font_ = new TTestFont;
  TOwnedCollection columns_;
  std::unique_ptr<TStringList> lines_;
};

// The root of the trees read here. Components named edt and grid in the text are put into the
// fields of the same name, at whatever depth they stand, and edtClick can be named by an event.
class TTestForm : public TTestControl {
  BRI_CLASS(TTestForm, TTestControl)
 public:
  explicit TTestForm(TComponent* AOwner) : TTestControl(AOwner) {}
  TTestControl* edt = nullptr;
  TTestControl* grid = nullptr;
  int clicks = 0;
  void edtClick(TObject*) { ++clicks; }
  // A root stands in no other control, unlike the class it derives from.
  bool HasParent() const override { return false; }
  static void Publish(TPublisher<TTestForm>& p) {
    p.Field("edt", &TTestForm::edt);
    p.Field("grid", &TTestForm::grid);
    p.Method("edtClick", &TTestForm::edtClick);
  }
};

// Form files are UTF-8, as they stand in the repository.
const std::string kForm = reinterpret_cast<const char*>(
    u8R"(object frm: TTestForm
  Caption = '塔维智能电话本'
  Left = -12
  Font.Name = '宋体'
  Font.Size = 12
  object edt: TTestControl
    Caption = 'It''s'#13#10'two lines' +
      ' and more'
    Hint = '张三'
    Kind = tkFancy
    Options = [toTwo, toThree]
    Ratio = 1.5
    Flag = True
    OnClick = edtClick
    Link = grid
    Lines.Strings = (
      '全部'
      'b')
    ColWidths = (10 20 30)
    object grid: TTestControl
      Columns = <
        item
          FieldName = 'id'
        end
        item
          FieldName = '姓名'
          Width = 100
        end>
    end
  end
end
)");

// The reader turns a class name in the text into a class through this registration. TTestFont and
// TTestColumn are not in it, as the control and its collection make those. A static instance in a
// test registers once for that test.
struct Registered {
  Registered() { RegisterClasses({TTestControl::StaticClass(), TTestForm::StaticClass()}); }
};

TEST(FormResource, ReadsNestedComponentsCollectionsEventsAndReferences) {
  static Registered reg;
  g_loaded.clear();
  auto* form = new TTestForm(nullptr);
  ReadComponentFromText(form, kForm, "test.form");

  EXPECT_EQ(form->Name(), "frm");
  EXPECT_EQ(form->Caption, "塔维智能电话本");  // GBK, as the program keeps its text
  EXPECT_EQ(form->Left, -12);
  EXPECT_EQ(form->Font()->Name(), "宋体");
  EXPECT_EQ(form->Font()->Size(), 12);
  ASSERT_NE(form->edt, nullptr);
  ASSERT_NE(form->grid, nullptr);
  TTestControl* edt = form->edt;
  EXPECT_EQ(edt->Owner(), form);
  EXPECT_EQ(edt->ParentControl, form);
  EXPECT_EQ(form->grid->ParentControl, edt);
  EXPECT_EQ(form->grid->Owner(), form);
  // A doubled quote is one quote, #13#10 are the two line end characters, and the plus joins the
  // string on the next line.
  EXPECT_EQ(edt->Caption, "It's\r\ntwo lines and more");
  EXPECT_EQ(edt->Hint, u"张三");
  EXPECT_EQ(edt->Kind, tkFancy);
  EXPECT_EQ(edt->Options, (TTestOptions{toTwo, toThree}));
  EXPECT_DOUBLE_EQ(edt->Ratio, 1.5);
  EXPECT_TRUE(edt->Flag);
  // The text names grid before it defines it, so the name can be resolved only after grid has been
  // read.
  EXPECT_EQ(edt->Link, form->grid);
  ASSERT_EQ(edt->Lines()->Count(), 2);
  EXPECT_EQ(edt->Lines()->Strings(0), "全部");
  EXPECT_EQ(edt->Widths, (std::vector<int>{10, 20, 30}));
  ASSERT_EQ(form->grid->Columns()->Count(), 2);
  auto* col = static_cast<TTestColumn*>(form->grid->Columns()->Items(1));
  EXPECT_EQ(col->FieldName, "姓名");
  EXPECT_EQ(col->Width, 100);
  // The first item gives no Width and keeps the initial 64.
  EXPECT_EQ(static_cast<TTestColumn*>(form->grid->Columns()->Items(0))->Width, 64);

  ASSERT_TRUE(Assigned(edt->OnClick));
  // Calling the event shows that it is bound to this form's method and not just filled in.
  edt->OnClick(edt);
  EXPECT_EQ(form->clicks, 1);

  // Loaded runs once for every component, the root first, after all are read.
  EXPECT_EQ(g_loaded, (std::vector<std::string>{"frm", "edt", "grid"}));
  EXPECT_FALSE(edt->ComponentState().Contains(csLoading));

  // The reference was registered for free notification.
  form->grid->Free();
  // SetLink registered edt with grid, so freeing grid reaches edt's Notification, which clears
  // Link.
  EXPECT_EQ(edt->Link, nullptr);
  form->Free();
}

TEST(FormResource, WritesWhatDiffersFromDefaultsAndReadsItBack) {
  static Registered reg;
  auto* form = new TTestForm(nullptr);
  ReadComponentFromText(form, kForm, "test.form");
  std::string text = WriteComponentToText(form);
  // Defaults are not stored.
  EXPECT_EQ(text.find("Width = 64"), std::string::npos);
  EXPECT_NE(text.find("OnClick = edtClick"), std::string::npos);
  EXPECT_NE(text.find("ColWidths"), std::string::npos);

  // A new form starts from the initial values, so whatever the writer left out must come from
  // there.
  auto* copy = new TTestForm(nullptr);
  ReadComponentFromText(copy, text, "written.form");
  EXPECT_EQ(copy->Caption, form->Caption);
  EXPECT_EQ(copy->edt->Caption, form->edt->Caption);
  EXPECT_EQ(copy->edt->Options, form->edt->Options);
  EXPECT_EQ(copy->edt->Link, copy->grid);
  EXPECT_EQ(copy->edt->Widths, form->edt->Widths);
  EXPECT_EQ(copy->grid->Columns()->Count(), 2);
  // Writing the copy must give the same text to the letter, which also covers the properties not
  // compared one by one above.
  EXPECT_EQ(WriteComponentToText(copy), text);
  copy->Free();
  form->Free();
}

// Reading a form looks each component's name up in its owner (to find a component the
// form made already, to check the name, to resolve references to it), and each one read,
// or freed alone as a parent frees its controls, is told to every one the owner holds:
// counted, the names compared grow no faster than the components.
// Before, every lookup compared the name with every component read before it: a cost
// that grew with the square of the components.
TEST(FormResource, ReadingAndFreeingLookComponentsUpAtACostThatDoesNotGrowWithTheForm) {
  static Registered reg;
  // Builds a form of n components, each linked to the one before it, and returns how many name
  // comparisons it took to read it and free its components one at a time.
  auto counted = [](int n) {
    std::string text = "object frm: TTestForm\n";
    for (int i = 0; i < n; ++i) {
      text += "  object c" + std::to_string(i) + ": TTestControl\n";
      if (i > 0) text += "    Link = c" + std::to_string(i - 1) + "\n";
      text += "  end\n";
    }
    text += "end\n";
    auto* form = new TTestForm(nullptr);
    // The counter keeps running across forms, so only the difference between two readings tells
    // the cost of this one.
    const int64_t before = ComponentNameComparisons();
    ReadComponentFromText(form, text, "many.form");
    EXPECT_EQ(form->ComponentCount(), n);
    EXPECT_EQ(dynamic_cast<TTestControl*>(form->FindComponent("c" + std::to_string(n - 1)))->Link,
              form->FindComponent("c" + std::to_string(n - 2)));
    while (form->ComponentCount() > 0) form->Components(0)->Free();
    // Taken before the form itself is freed. The two FindComponent calls above are counted as
    // well, the same two for either size.
    const int64_t after = ComponentNameComparisons();
    form->Free();
    return after - before;
  };
  const int64_t few = counted(200), many = counted(800);
  // A counter that stood still would give 0 for both sizes and let the next check pass.
  EXPECT_GT(few, 0);
  // Four times the components may cost at most four times the comparisons; a cost growing with the
  // square would be about sixteen times.
  EXPECT_LE(many, 4 * few) << few << " names compared for 200 components, " << many << " for 800";
}

TEST(FormResource, ErrorsNameTheFileLineAndProperty) {
  static Registered reg;
  // Each expected text is only a fragment of the message, so the wording around it may change. The
  // first one ties together file, line and property.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"object f: TTestForm\n  Left = 'x'\nend\n", "bad.form', line 2, property 'Left'"},
      {"object f: TTestForm\n\n  Nope = 1\nend\n", "line 3, property 'Nope'"},
      {"object f: TTestForm\n  Kind = tkNone\nend\n", "property 'Kind'"},
      {"object f: TTestForm\n  OnClick = NoSuchMethod\nend\n", "NoSuchMethod"},
      {"object f: TTestForm\n  Link = nobody\nend\n", "Unresolved reference to nobody"},
      {"object f: TTestForm\n  object x: TNoSuchClass\n  end\nend\n", "Class TNoSuchClass not found"},
      {"object f: TTestForm\n  Caption = 'open\nend\n", "line 2: unterminated string"},
      {"object f: TTestForm\n  Left = 1\n", "'end' expected"},
  };
  for (const Case& c : cases) {
    auto* form = new TTestForm(nullptr);
    try {
      ReadComponentFromText(form, c.text, "bad.form");
      // Reached only when the read raised nothing.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (Exception& e) {
      EXPECT_NE(std::string(e.Message()).find(c.expected), std::string::npos) << e.Message();
      EXPECT_NE(std::string(e.Message()).find("bad.form"), std::string::npos) << e.Message();
    }
    // The caller still owns the form after a failed read.
    form->Free();
  }
}

// A read that fails takes out the components it made, wherever the wrong value stands:
// the owner keeps only what it had, and what it had is no longer loading. Before, the
// half-read component stayed in its owner, loading for ever and never Loaded.
TEST(FormResource, AFailedReadLeavesTheOwnerAsItWas) {
  static Registered reg;
  // The wrong value stands at a different depth or position in each case, so the read fails with
  // more or less already built: nothing but edt begun, edt complete, or a collection half filled.
  struct Case {
    const char* where;
    const char* text;
  } cases[] = {
      {"first property",
       "object frm: TTestForm\n  object edt: TTestControl\n    Left = 'x'\n    Caption = 'a'\n"
       "    Flag = True\n  end\nend\n"},
      {"middle property",
       "object frm: TTestForm\n  object edt: TTestControl\n    Caption = 'a'\n    Left = 'x'\n"
       "    Flag = True\n  end\nend\n"},
      {"last property",
       "object frm: TTestForm\n  object edt: TTestControl\n    Caption = 'a'\n    Flag = True\n"
       "    Left = 'x'\n  end\nend\n"},
      {"nested child",
       "object frm: TTestForm\n  object edt: TTestControl\n    Caption = 'a'\n"
       "    object grid: TTestControl\n      Kind = tkNone\n    end\n  end\nend\n"},
      {"collection item",
       "object frm: TTestForm\n  object grid: TTestControl\n    Columns = <\n      item\n"
       "        FieldName = 'id'\n      end\n      item\n        Width = 'wide'\n      end>\n"
       "  end\nend\n"},
      {"a later sibling",
       "object frm: TTestForm\n  object edt: TTestControl\n    Caption = 'a'\n  end\n"
       "  object grid: TTestControl\n    Flag = 7\n  end\nend\n"},
      {"the component it had", "object frm: TTestForm\n  object kept: TTestControl\n    Left = 'x'\n  end\nend\n"},
  };
  for (const Case& c : cases) {
    auto* form = new TTestForm(nullptr);
    // Present before the read and owned by the form. In the last case the text names it, so the
    // reader fills this component and makes no new one, and the failure must not take it away.
    auto* kept = new TTestControl(form);
    kept->SetName("kept");
    g_loaded.clear();
    EXPECT_THROW(ReadComponentFromText(form, c.text, "bad.form"), EReadError) << c.where;
    ASSERT_EQ(form->ComponentCount(), 1) << c.where;
    EXPECT_EQ(form->Components(0), kept) << c.where;
    // In the later sibling case edt had been read in full before grid failed, so its field must be
    // cleared again when edt is taken out.
    EXPECT_EQ(form->edt, nullptr) << c.where;
    EXPECT_EQ(form->grid, nullptr) << c.where;
    // Both were there before the read, and neither may be left marked as being read.
    for (TComponent* had : {static_cast<TComponent*>(form), static_cast<TComponent*>(kept)}) {
      EXPECT_FALSE(had->ComponentState().Contains(csLoading)) << c.where;
      EXPECT_FALSE(had->ComponentState().Contains(csReading)) << c.where;
    }
    // Loaded waits until the whole text has been read, so a failure means that no component gets
    // the call, not even one that was complete.
    EXPECT_TRUE(g_loaded.empty()) << c.where;
    form->Free();
  }
}

// What a published default decides: a property without one is always written, one with
// one only where it differs, and a stored rule decides alone, writing even a default
// value. Before, every Boolean, enumeration and number had an unspoken default of 0 that
// the writer left out even where the stored rule said to write it. A default declared after
// the rule that leaves the default out was not seen by it, which wrote the default.
class TTestDefaults : public TComponent {
  BRI_CLASS(TTestDefaults, TComponent)
 public:
  explicit TTestDefaults(TComponent* AOwner) : TComponent(AOwner) {}
  bool Plain = false;
  bool TabStop = true;
  int Count = 5;
  bool Ruled = true;
  bool Unless = true;
  bool Reversed = true;
  // The answer the stored rules give. It is not published, so the text does not carry it.
  bool Store = true;
  static void Publish(TPublisher<TTestDefaults>& p) {
    using D = TTestDefaults;
    // The rule gets a plain TObject and casts it back to the class that published the property.
    auto store = [](TObject* o) { return static_cast<D*>(o)->Store; };
    p.Prop("Plain", &D::Plain, &D::Plain);
    p.Prop("TabStop", &D::TabStop, &D::TabStop).Default(1);
    p.Prop("Count", &D::Count, &D::Count).Default(5);
    p.Prop("Ruled", &D::Ruled, &D::Ruled).Default(1).Stored(store);
    p.Prop("Unless", &D::Unless, &D::Unless).Default(1).StoredUnlessDefault(store);
    // The same rule and default as Unless, declared in the opposite order; both must behave alike.
    p.Prop("Reversed", &D::Reversed, &D::Reversed).StoredUnlessDefault(store).Default(1);
  }
};

TEST(FormResource, DefaultsAndStoredRulesDecideWhatIsWritten) {
  struct Case {
    const char* name;
    std::function<void(TTestDefaults*)> set;
    // Fragments that must be in the text, and names that must not be in it at all.
    std::vector<const char*> written, left;
  } cases[] = {
      {"fresh", [](TTestDefaults*) {}, {"Plain = False", "Ruled = True"}, {"TabStop", "Count", "Unless", "Reversed"}},
      {"TabStop False", [](TTestDefaults* d) { d->TabStop = false; }, {"TabStop = False"}, {}},
      {"Count 0", [](TTestDefaults* d) { d->Count = 0; }, {"Count = 0"}, {}},
      {"Plain True", [](TTestDefaults* d) { d->Plain = true; }, {"Plain = True"}, {}},
      {"not stored",
       [](TTestDefaults* d) { d->Ruled = d->Unless = d->Reversed = false, d->Store = false; },
       {},
       {"Ruled", "Unless", "Reversed"}},
      {"Unless False",
       [](TTestDefaults* d) { d->Unless = d->Reversed = false; },
       {"Unless = False", "Reversed = False", "Ruled = True"},
       {}},
  };
  for (const Case& c : cases) {
    auto* d = new TTestDefaults(nullptr);
    d->SetName("d");
    c.set(d);
    const std::string text = WriteComponentToText(d);
    for (const char* w : c.written) EXPECT_NE(text.find(w), std::string::npos) << c.name << ": " << w << "\n" << text;
    for (const char* l : c.left) EXPECT_EQ(text.find(l), std::string::npos) << c.name << ": " << l << "\n" << text;
    auto* copy = new TTestDefaults(nullptr);
    // Set by hand, as reading the text cannot bring it over.
    copy->Store = d->Store;
    ReadComponentFromText(copy, text, "defaults.form");
    // These three have no stored rule, so they must always come back: either the value was
    // written, or it is the default that a new object has.
    EXPECT_EQ(std::tie(copy->Plain, copy->TabStop, copy->Count), std::tie(d->Plain, d->TabStop, d->Count)) << c.name;
    // What a stored rule leaves out stands for something else and is not read back.
    if (d->Store) {
      EXPECT_EQ(std::tie(copy->Ruled, copy->Unless, copy->Reversed), std::tie(d->Ruled, d->Unless, d->Reversed))
          << c.name;
    }
    copy->Free();
    d->Free();
  }
}

// A property of each kind the text bounds: a code page character, a UTF-16 one, floats of
// three sizes and a number its class bounds.
class TTestBounds : public TComponent {
  BRI_CLASS(TTestBounds, TComponent)
 public:
  explicit TTestBounds(TComponent* AOwner) : TComponent(AOwner) {}
  // Starts away from 0. If the writer left out a 0, the object read back would still hold 'a' and
  // the comparison would fail.
  char Letter = 'a';
  char16_t Wide = u'a';
  float Single = 0;
  double Ratio = 0;
  long double Extended = 0;
  int Ranged = 0;
  static void Publish(TPublisher<TTestBounds>& p) {
    using B = TTestBounds;
    p.Prop("Letter", &B::Letter, &B::Letter);
    p.Prop("Wide", &B::Wide, &B::Wide);
    p.Prop("Single", &B::Single, &B::Single);
    p.Prop("Ratio", &B::Ratio, &B::Ratio);
    p.Prop("Extended", &B::Extended, &B::Extended);
    // Both ends belong to the range: 5 is held and 6 is refused.
    p.Prop("Ranged", &B::Ranged, &B::Ranged).Range(-5, 5);
  }
};

// Before: a char took 256 as #0 and a double 1E309 as infinity without a word, and an
// infinity was written as inf.0, which the reader refused.
TEST(FormResource, AValueThePropertyCannotHoldIsRefusedAndWhatIsWrittenReadsBack) {
  // Most cases come in pairs on either side of a limit. For Single, 3.4028234663852886E38 is the
  // largest float, while 3.4028236E38 would already round to infinity; Ratio has the same pair for
  // double. The quoted Letter is one character in UTF-8 but needs two bytes in the code page, so a
  // char can't hold it. Extended takes 1E309, which a double can't, and refuses 1E4933.
  struct Case {
    const char* prop;
    const char* value;
    bool holds;
  } cases[] = {
      {"Letter", "-1", false},
      {"Letter", "0", true},
      {"Letter", "255", true},
      {"Letter", "256", false},
      {"Letter", "'\xe5\xbc\xa0'", false},
      {"Wide", "-1", false},
      {"Wide", "65535", true},
      {"Wide", "65536", false},
      {"Ranged", "-6", false},
      {"Ranged", "-5", true},
      {"Ranged", "5", true},
      {"Ranged", "6", false},
      {"Single", "3.4028234663852886E38", true},
      {"Single", "-3.4028234663852886E38", true},
      {"Single", "3.4028236E38", false},
      {"Single", "1E39", false},
      {"Ratio", "1.7976931348623157E308", true},
      {"Ratio", "-1.7976931348623157E308", true},
      {"Ratio", "1.797693134862316E308", false},
      {"Ratio", "1E309", false},
      {"Ratio", "-1E309", false},
      {"Ratio", "4.9406564584124654E-324", true},
      {"Ratio", "inf", false},
      {"Ratio", "NaN", false},
      {"Extended", "1E309", true},
      // More digits than a double's 17 (written before as 17, read back as another number).
      {"Extended", "0.33333333333333333334", true},
      {"Extended", "1E4933", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " = " + c.value);
    // The property stands on the second line of the text, the line the error has to name.
    const std::string text = std::string("object b: TTestBounds\n  ") + c.prop + " = " + c.value + "\nend\n";
    auto* b = new TTestBounds(nullptr);
    try {
      ReadComponentFromText(b, text, "bounds.form");
      EXPECT_TRUE(c.holds) << "read";
      auto* back = new TTestBounds(nullptr);
      // A value that was accepted must also survive being written and read again, into an object
      // that starts from the initial values.
      ReadComponentFromText(back, WriteComponentToText(b), "written.form");
      EXPECT_EQ(std::tie(back->Letter, back->Wide, back->Single, back->Ratio, back->Extended, back->Ranged),
                std::tie(b->Letter, b->Wide, b->Single, b->Ratio, b->Extended, b->Ranged));
      back->Free();
    } catch (const Exception& e) {
      EXPECT_FALSE(c.holds) << e.Message();
      EXPECT_NE(e.Message().find("line 2"), std::string::npos) << e.Message();
    }
    b->Free();
  }

  // A byte beyond 127 in a signed char is written as the byte it is.
  auto* b = new TTestBounds(nullptr);
  // As a signed char this is -95. Written that way it would be refused on reading, as -1 is above;
  // as 161 it lies within 0 to 255.
  b->Letter = static_cast<char>(0xA1);
  const std::string written = WriteComponentToText(b);
  EXPECT_NE(written.find("Letter = 161"), std::string::npos) << written;
  auto* back = new TTestBounds(nullptr);
  ReadComponentFromText(back, written, "written.form");
  EXPECT_EQ(back->Letter, b->Letter);
  back->Free();

  // No text reads back as an infinity or a NaN: the writer says so, naming the property.
  for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    // Set directly on the object, since the reader would not let such a value in.
    b->Ratio = v;
    try {
      WriteComponentToText(b);
      ADD_FAILURE() << "written: " << v;
    } catch (const EWriteError& e) {
      EXPECT_NE(e.Message().find("Ratio"), std::string::npos) << e.Message();
    }
  }
  b->Free();
}

// Hostile text gets the parser's error, never a library exception or a stack overflow.
TEST(FormResource, HostileTextRaisesTheParserError) {
  // A parser that calls itself for each bracket would run out of stack without a depth limit.
  const std::string deepLists = "object f: TTestForm\n  Tag = " + std::string(100000, '(') + "\nend\n";
  std::string deepObjects;
  // The objects are never closed, so the depth has to be checked on the way in, before the missing
  // ends are noticed.
  for (int i = 0; i < 100000; ++i) deepObjects += "object x: TTestForm\n";
  // The numbers go past their type: eighteen hex digits where 64 bits hold sixteen, twenty decimal
  // digits where int64 holds nineteen, and 65536, one more than the last UTF-16 unit.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {deepLists, "nesting too deep"},
      {deepObjects, "nesting too deep"},
      {"object f: TTestForm\n  Tag = $123456789ABCDEF012\nend\n", "invalid number '$123456789ABCDEF012'"},
      {"object f: TTestForm\n  Caption = #99999999999999999999\nend\n", "invalid character code"},
      {"object f: TTestForm\n  Caption = #65536\nend\n", "invalid character code '65536'"},
      {"object f: TTestForm\n  Tag = 99999999999999999999\nend\n", "invalid number"},
  };
  for (const Case& c : cases) {
    try {
      // Only parses the text and builds no component, so neither the classes nor the properties
      // named in it matter.
      ParseFormText(c.text, "bad.form");
      // Cut short, as two of the texts are at least 100000 characters long.
      ADD_FAILURE() << "no error for: " << c.text.substr(0, 60);
    } catch (const EParserError& e) {
      EXPECT_NE(std::string(e.Message()).find(c.expected), std::string::npos) << e.Message();
    }
  }
  // The deepest nesting allowed still reads.
  EXPECT_NO_THROW(ParseFormText(
      "object f: TTestForm\n  Tag = " + std::string(150, '(') + std::string(150, ')') + "\nend\n", "deep.form"));
}

TEST(FormResource, EmbeddedResourcesAreFoundByKindAndName) {
  static const unsigned char data[] = "object frm: TTestForm\n  Left = 7\nend\n";
  // The length leaves out the zero that ends the literal, which is no part of the form text.
  RegisterResource("FORM", "TTestForm", data, sizeof data - 1);
  static Registered reg;
  auto* form = new TTestForm(nullptr);
  // The form's resource is found by its class name, TTestForm, and the class passed is the
  // ancestor at which the search stops.
  EXPECT_TRUE(InitInheritedComponent(form, TTestControl::StaticClass()));
  EXPECT_EQ(form->Left, 7);
  form->Free();
  const unsigned char* d;
  size_t n;
  // Neither kind nor name depends on case.
  EXPECT_TRUE(FindResourceData("form", "ttestform", d, n));
  // The name alone is not enough; the kind has to match as well.
  EXPECT_FALSE(FindResourceData("BITMAP", "TTestForm", d, n));
}

// A resource made when first looked for is there however it is first asked, made once,
// and yields to one registered under its name before or after it.
TEST(FormResource, AResourceMadeWhenFirstLookedForIsThereWhenAsked) {
  // The checks compare addresses and not contents, so a lookup has to hand back the very bytes
  // that were registered or made. Being static, they outlive the test, as the registry goes on
  // pointing to them.
  static const unsigned char made[] = "made", shipped[] = "shipped";
  enum TFirst { fFind, fFindOtherCase, fAllOfKind, fShippedBefore, fRegisteredAfter };
  const struct {
    TFirst First;
    const unsigned char* Expected;
    // How often the maker may run in the whole case; 0 where a registered resource takes its
    // place.
    int Makes;
  } kCases[] = {
      {fFind, made, 1},
      {fFindOtherCase, made, 1},
      {fAllOfKind, made, 1},
      {fShippedBefore, shipped, 0},
      {fRegisteredAfter, shipped, 0},
  };
  for (const auto& c : kCases) {
    // Registrations stay for the rest of the run, so each case gets a kind of its own, MADE0 to
    // MADE4, and sees nothing of the others.
    const std::string kind = "MADE" + std::to_string(c.First);
    int makes = 0;
    if (c.First == fShippedBefore) RegisterResource(kind, "Glyph", shipped, sizeof shipped - 1);
    // The maker refers to makes, which lives for one turn of the loop, so lookups of this kind
    // have to stay within that turn.
    RegisterResourceMaker(kind, "Glyph", [&] {
      ++makes;
      return std::pair<const unsigned char*, size_t>(made, sizeof made - 1);
    });
    EXPECT_EQ(makes, 0) << c.First << ": made only when looked for";
    // Registered in other letter case, and still it must replace the maker for "Glyph".
    if (c.First == fRegisteredAfter) RegisterResource(kind, "GLYPH", shipped, sizeof shipped - 1);
    const unsigned char* d = nullptr;
    size_t n = 0;
    if (c.First == fAllOfKind) {
      // Listing a kind has to make what is not made yet, or the resource would be missing from the
      // list.
      const auto all = ResourcesOfKind(kind);
      ASSERT_EQ(all.size(), 1u) << c.First;
      EXPECT_EQ(all[0].first, c.Expected) << c.First;
    }
    ASSERT_TRUE(FindResourceData(kind, c.First == fFindOtherCase ? "glyph" : "Glyph", d, n)) << c.First;
    EXPECT_EQ(d, c.Expected) << c.First;
    EXPECT_TRUE(FindResourceData(kind, "Glyph", d, n)) << c.First;
    // By now the resource has been asked for at least twice, so 1 shows that the first result was
    // kept.
    EXPECT_EQ(makes, c.Makes) << c.First;
  }
}

}  // namespace
