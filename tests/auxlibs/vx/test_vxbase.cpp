// Change notification and links, system information and path routines, the theme
// library binding, and the ini control with its value codec.
#include "auxlibs/vx/vxinictrl.h"
#include "auxlibs/vx/vxobject.h"
#include "auxlibs/vx/vxsysutils.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "vx_fixture.h"

#include <cstdlib>

namespace {

using vxtest::VxTest;

// A settings object with one property, following the library's setter rule.
class TSample : public TVxObject {
  BRI_CLASS(TSample, TVxObject)
 public:
  int Size() const { return size_; }
  // SetProperty takes the field by reference, ignores an equal value, and otherwise notifies
  // unless an update bracket is open.
  void SetSize(int v) { SetProperty(size_, v); }

 private:
  // Starts at 0, so the first SetSize(3) is a real change and shows that a missing handler is
  // harmless.
  int size_ = 0;
};

TEST(VxObject, ChangesNotifyOnceOutsideAnUpdateBracket) {
  TOwned<TSample> s(new TSample);
  s->SetSize(3);  // no handler: silent
  int calls = 0;
  s->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, s.get());
    ++calls;
  };
  s->SetSize(3);
  EXPECT_EQ(calls, 0) << "an equal value does not notify";
  s->SetSize(4);
  EXPECT_EQ(calls, 1);
  s->BeginUpdate();
  s->SetSize(5);
  s->SetSize(6);
  s->SetSize(7);
  // The argument decides whether closing the bracket notifies. Here it does, once, for the values
  // 5, 6 and 7 together.
  s->EndUpdate(true);
  EXPECT_EQ(calls, 2) << "three changes in a bracket make one notification";
  s->BeginUpdate();
  s->SetSize(8);
  // Closes the bracket without a notification; the change to 8 is not reported later either.
  s->EndUpdate(false);
  EXPECT_EQ(calls, 2);
  // No counter: a nested bracket closes at its first EndUpdate.
  s->BeginUpdate();
  s->BeginUpdate();
  s->EndUpdate(false);
  s->SetSize(9);
  EXPECT_EQ(calls, 3);
  // A child's report is passed on as a change of the object itself, even though none of its own
  // properties changed and the child is null.
  s->ChildChanged(nullptr);
  EXPECT_EQ(calls, 4);
}

TEST(VxObject, AControllerTellsItselfThenItsLinksInOrder) {
  TOwned<TVxBaseController> c(new TVxBaseController(nullptr));
  // The base controller takes this style off itself, so it is absent without any setting by the
  // user.
  EXPECT_FALSE(c->ComponentStyle().Contains(csInheritable));
  std::vector<std::string> heard;
  c->OnChange = [&](TObject*) { heard.push_back("controller"); };
  TOwned<TVxChangeLink> a(new TVxChangeLink), b(new TVxChangeLink);
  a->OnChange = [&](TObject* sender) {
    // A link's handler receives the controller as sender, not the link.
    EXPECT_EQ(sender, c.get());
    heard.push_back("a");
  };
  b->OnChange = [&](TObject*) { heard.push_back("b"); };
  c->RegisterChanges(a.get());
  c->RegisterChanges(b.get());
  // Null is ignored and takes no place in the list; otherwise the count checked below would be 4
  // and not 3.
  c->RegisterChanges(nullptr);
  // Sets the state a controller has while it is read from a form resource. Handlers must not run
  // on half-read properties.
  c->SetState(csLoading, true);
  c->NotifyChange();
  EXPECT_TRUE(heard.empty()) << "a controller still loading tells nobody";
  c->SetState(csLoading, false);
  c->NotifyChange();
  EXPECT_EQ(heard, (std::vector<std::string>{"controller", "a", "b"}));

  // A link registered twice is in the list twice; one unregistration takes one entry.
  c->RegisterChanges(a.get());
  EXPECT_EQ(c->LinkCount(), 3);
  // The list is a, b, a and the first match goes, leaving b, a. That is why b is now at index 0.
  c->UnregisterChanges(a.get());
  EXPECT_EQ(c->LinkCount(), 2);
  EXPECT_EQ(c->Links(0), b.get());
  // The link loses its Sender with the first unregistration, although its second entry is still in
  // the list.
  EXPECT_FALSE(a->Sender());
  // Destroying the controller leaves its links without a Sender; they go safely later.
  c->RegisterChanges(a.get());
  // The controller goes first on purpose, with a listed twice again. It has to clear the Sender of
  // its links, or their own destructors would reach into a freed object.
  c.reset();
  EXPECT_FALSE(a->Sender());
  EXPECT_FALSE(b->Sender());
  a.reset();
  b.reset();
}

// ---------------------------------------------------------------------------------

TEST(VxSysUtils, PathRoutines) {
  // Built from PathDelim, so the table holds whichever delimiter the platform uses.
  const AnsiString d(1, PathDelim);
  // Each row gives the input and both results. Adding does nothing if a delimiter is already at
  // the end, removing takes just one away, and spaces are not trimmed.
  struct {
    AnsiString in, added, removed;
  } cases[] = {
      {"dir", "dir" + d, "dir"},
      {"dir" + d, "dir" + d, "dir"},
      {"", d, ""},
      {"   ", "   " + d, "   "},
      {"dir" + d + d, "dir" + d + d, "dir" + d},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddTrailingBackslash(c.in), c.added) << c.in;
    EXPECT_EQ(RemoveTrailingBackslash(c.in), c.removed) << c.in;
  }
  // An empty prefix stays empty even when a trailing delimiter is asked for, unlike
  // AddTrailingBackslash, which turns an empty text into a delimiter.
  EXPECT_EQ(PathForPrefix(ppFixed, true), "") << "not a single delimiter";
  EXPECT_EQ(PathForPrefix(ppProgram, true), AppDirectory());
  // With false the path comes without its delimiter, so adding one must give the program's
  // directory again.
  EXPECT_EQ(PathForPrefix(ppProgram, false) + d, AppDirectory());
  EXPECT_EQ(AppDirectory(), ExtractFilePath(ParamStr0()));
  EXPECT_FALSE(WindowsDirectoryPath().empty());
  EXPECT_NE(SystemDirectoryPath().back(), PathDelim);
  EXPECT_TRUE(IsBlank("  "));
  EXPECT_FALSE(IsBlank("\t")) << "only the space character is blank";
  // Trimming also removes tabs and line ends, so a text of tabs alone is not blank to IsBlank but
  // is empty once trimmed.
  EXPECT_EQ(TrimmedText("\t x \r\n"), "x");
}

TEST(VxSysUtils, TheMachineAsThePlatformReportsIt) {
  EXPECT_EQ(ScreenColorDepth(), 32);
  // Fields are read by index: 0 and 1 give version 6.1, and 3 gives the build, 7601.
  EXPECT_EQ(WindowsVersionField(0), 6);
  EXPECT_EQ(WindowsVersionField(1), 1);
  EXPECT_EQ(WindowsVersionField(2), 2);
  EXPECT_EQ(WindowsVersionField(3), 7601);
  EXPECT_EQ(WindowsVersionField(7), 1) << "a workstation";
  EXPECT_EQ(WindowsVersionField(8), 0);
  EXPECT_EQ(WindowsMajorVersion(), 6);
  // Sets the global flags checked below. Version 6.1 is of the NT line but is not XP, so both XP
  // flags stay false.
  DetectPlatformFlags();
  EXPECT_TRUE(IsWinNT);
  EXPECT_FALSE(IsWin9x);
  EXPECT_FALSE(IsWinXP);
  EXPECT_FALSE(IsWinXPNotSuite3);
  EXPECT_TRUE(WindowsExtensionPresent);
}

TEST(VxSysUtils, TheUsersNameOrUnknown) {
  const char* saved = std::getenv("USER");
  // The text is copied because setenv may invalidate the pointer getenv returned. From here on the
  // pointer only tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  // The name goes in as UTF-8, written with escapes so that the source's own encoding has no part
  // in it, and must come back converted.
  setenv("USER", reinterpret_cast<const char*>(u8"\u5f20\u4e09"), 1);
  EXPECT_EQ(CurrentUserName(), "张三") << "the host's name in the system's code page";
  // Seventy characters do not fit the 63 that are asked for, and a name that is too long gives the
  // placeholder, not a cut-off name.
  setenv("USER", std::string(70, 'u').c_str(), 1);
  EXPECT_EQ(CurrentUserName(), "(Unknown)") << "longer than the 63 characters asked for";
  // A variable that was not set before is removed again, not left behind empty.
  if (saved) setenv("USER", keep.c_str(), 1);
  else unsetenv("USER");
}

// ---------------------------------------------------------------------------------

class VxUxTheme : public VxTest {};

TEST_F(VxUxTheme, EntryPointsOfThePlatformsLibrary) {
  // Looks up each entry point by name in the loaded library and stores it in the UxTheme table.
  BindUxThemeLibrary();
  EXPECT_TRUE(ThemeLibraryLoaded);
  EXPECT_EQ(UxTheme.OpenThemeData, &OpenThemeData);
  EXPECT_EQ(UxTheme.IsThemeActive, &IsThemeActive);
  EXPECT_EQ(UxTheme.SetThemeAppProperties, &SetThemeAppProperties);
  EXPECT_EQ(UxTheme.DrawThemeEdge, &DrawThemeEdge);
  EXPECT_FALSE(UxTheme.EnableTheming) << "an entry point the platform does not offer";
  // Clears the library's handle but not the flag, so the flag says that binding succeeded and not
  // that the library is still held.
  FreeUxThemeLibrary();
  EXPECT_FALSE(ThemeLibrary);
  EXPECT_TRUE(ThemeLibraryLoaded) << "the flag stays after the exit";
}

TEST_F(VxUxTheme, AbsentLibraryOrMissingEntryPoint) {
  UnregisterModule("UxTheme.dll");
  // Binding without the library must leave the table's pointers null, also when an earlier binding
  // in this process had filled them.
  BindUxThemeLibrary();
  EXPECT_FALSE(ThemeLibraryLoaded);
  EXPECT_FALSE(UxTheme.OpenThemeData);
  EXPECT_FALSE(UxTheme.IsThemeActive);

  // Offers the library with just two entry points. Binding still counts as loaded, so code using
  // the table has to test the pointer it wants to call.
  RegisterModule("UxTheme.dll",
                 {{"OpenThemeData", ProcOf(&OpenThemeData)}, {"SetThemeAppProperties", ProcOf(&SetThemeAppProperties)}},
                 false);
  BindUxThemeLibrary();
  EXPECT_TRUE(ThemeLibraryLoaded);
  EXPECT_TRUE(UxTheme.OpenThemeData);
  EXPECT_FALSE(UxTheme.IsThemeActive) << "only the missing entry point is null";
}

// ---------------------------------------------------------------------------------

TEST(VxIniCtrl, SixBitTextAndScrambling) {
  // The text is the byte count, a colon, and each group of six bits added to '0'. "abc" splits
  // into 24, 22, 9 and 35, giving H, F, 9 and S. Output comes in groups of four, so "a" fills four
  // characters too, and the count in front tells how many bytes to keep.
  struct {
    AnsiString data, text;
  } cases[] = {{"abc", "3:HF9S"}, {"a", "1:HB0P"}, {"abcd", "4:HF9SI20P"}, {"", "0:8200"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToSixBitText(c.data), c.text);
    EXPECT_EQ(FromSixBitText(c.text), c.data);
  }
  EXPECT_THROW(FromSixBitText("HF9S"), EConvertError) << "no length before a colon";

  // Holds each byte value once, including zero, so scrambling is shown to be reversible for any
  // byte and not just for text.
  AnsiString every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const AnsiString scrambled = ScrambleValue(every, 53917);
  EXPECT_EQ(scrambled.size(), every.size());
  EXPECT_NE(scrambled, every);
  EXPECT_EQ(UnscrambleValue(scrambled, 53917), every);
  // A key that is off by one must not restore the data.
  EXPECT_NE(UnscrambleValue(scrambled, 53918), every);
}

TEST(VxIniCtrl, ValuesAreEncodedInEveryModeAndComeBackByteExact) {
  TOwned<TVxIniCtrl> ini(new TVxIniCtrl(nullptr));
  // The last text is given with its length because a zero byte inside would otherwise end it. It
  // checks that coding goes by length and not by terminator.
  const AnsiString texts[] = {"塔维智能电话本", "13800138000", "", AnsiString("a\0b\xff", 4)};
  for (TVxIniCryptMode mode : {icmKey, icmTextKey}) {
    ini->SetCryptMode(mode);
    for (const AnsiString& t : texts) {
      const AnsiString stored = ini->EncodeString(t);
      if (mode == icmTextKey) {
        // Six bits give 0 to 63, and added to '0' that is '0' to 'o'. The colon after the length
        // lies within this range as well.
        for (char ch : stored) EXPECT_TRUE(ch >= '0' && ch <= 'o') << "printable: " << stored;
      }
      EXPECT_EQ(ini->DecodeString(stored), t);
    }
  }
  ini->SetCryptMode(icmCustom);
  EXPECT_EQ(ini->EncodeString("原样"), "原样") << "without a handler the text stays";
  // The handlers change the text in place through the reference. The decoder undoes the encoder by
  // dropping the first and last byte.
  ini->OnEncodeString = [](TObject*, AnsiString& data) { data = "[" + data + "]"; };
  ini->OnDecodeString = [](TObject*, AnsiString& data) { data = data.substr(1, data.size() - 2); };
  EXPECT_EQ(ini->EncodeString("值"), "[值]");
  EXPECT_EQ(ini->DecodeString("[值]"), "值");
}

TEST(VxIniCtrl, SettersAndDefaults) {
  TOwned<TVxIniCtrl> ini(new TVxIniCtrl(nullptr));
  EXPECT_TRUE(ini->Common());
  EXPECT_EQ(ini->MaxEntries(), 16);
  EXPECT_EQ(ini->EncKey(), 53917);
  EXPECT_EQ(ini->Target(), itAuto);
  // The automatic target resolves to the registry; Target() itself goes on reporting itAuto.
  EXPECT_EQ(ini->EffectiveTarget(), itRegistry);
  EXPECT_EQ(ini->RegRoot(), rpCurrentUser);
  EXPECT_EQ(ini->IniPrefix(), ppWindows);

  ini->SetMaxEntries(40);
  // Turning the alphabetic counter on lowers a limit that is already set: 40 becomes 26.
  ini->SetAlphaCounter(true);
  EXPECT_EQ(ini->MaxEntries(), 26);
  // While the counter is on, the cap also holds for later values: 30 becomes 26, and 20, below, is
  // kept.
  ini->SetMaxEntries(30);
  EXPECT_EQ(ini->MaxEntries(), 26);
  ini->SetMaxEntries(20);
  EXPECT_EQ(ini->MaxEntries(), 20);

  // ".INI" is added when the name has no extension, even to an empty name; an extension that is
  // there is kept.
  ini->SetIniFile("settings");
  EXPECT_EQ(ini->IniFile(), "settings.INI");
  ini->SetIniFile("");
  EXPECT_EQ(ini->IniFile(), ".INI");
  ini->SetIniFile("电话本.cfg");
  EXPECT_EQ(ini->IniFile(), "电话本.cfg");

  ini->SetTarget(itIniFile);
  EXPECT_EQ(ini->EffectiveTarget(), itIniFile);
  // Fills in the user from the current login name as a side effect.
  ini->SetNetUser(true);
  EXPECT_EQ(ini->User(), CurrentUserName());
}

// A root that writes the components it owns.
struct TRoot : TComponent {
  explicit TRoot(TComponent* o) : TComponent(o) {}
  // The form writer asks the root for its children through this call, so without it the ini
  // control would be missing from the text.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};

TEST(VxIniCtrl, EveryPropertyGoesThroughAFormResourceUnchanged) {
  // The reader creates components from the class names in the text, so the class has to be
  // registered first.
  RegisterClass(TVxIniCtrl::StaticClass());
  TOwned<TRoot> writer(new TRoot(nullptr));
  writer->SetName("Settings");
  // Owned by the writer root and destroyed with it, so it is not wrapped in an owner here.
  auto* ini = new TVxIniCtrl(writer.get());
  ini->SetName("Ini");
  ini->SetAlphaCounter(true);
  ini->SetCommon(false);
  ini->SetCryptMode(icmTextKey);
  ini->SetEncKey(1234);
  ini->SetEncoded(true);
  ini->SetIniFile("塔维.INI");
  ini->SetIniPrefix(ppProgram);
  // Unlike the default of 16, so a lost property would show, and below the alphabetic cap of 26,
  // so the cap leaves it alone.
  ini->SetMaxEntries(9);
  ini->SetRegPath("软件\\塔维\\电话本");
  ini->SetRegRoot(rpLocalMachine);
  ini->SetTarget(itIniFile);
  ini->SetUser("张三");
  const std::string text = WriteComponentToText(writer.get());

  TOwned<TRoot> reader(new TRoot(nullptr));
  ReadComponentFromText(reader.get(), text, "settings");
  // Finds the control by the name it was written with; the cast also proves that the right class
  // was created.
  auto* back = dynamic_cast<TVxIniCtrl*>(reader->FindComponent("Ini"));
  ASSERT_TRUE(back) << text;
  EXPECT_TRUE(back->AlphaCounter());
  EXPECT_FALSE(back->Common());
  EXPECT_EQ(back->CryptMode(), icmTextKey);
  EXPECT_EQ(back->EncKey(), 1234);
  EXPECT_TRUE(back->Encoded());
  EXPECT_EQ(back->IniFile(), "塔维.INI");
  EXPECT_EQ(back->IniPrefix(), ppProgram);
  EXPECT_EQ(back->MaxEntries(), 9);
  EXPECT_EQ(back->RegPath(), "软件\\塔维\\电话本");
  EXPECT_EQ(back->RegRoot(), rpLocalMachine);
  EXPECT_EQ(back->Target(), itIniFile);
  EXPECT_EQ(back->EffectiveTarget(), itIniFile);
  EXPECT_EQ(back->User(), "张三");
  // Writing the copy again must give the same text, which also catches properties that are not
  // checked one by one above.
  EXPECT_EQ(WriteComponentToText(reader.get()), text);
}

}  // namespace
