// The ini control: where and how a program keeps small settings (an ini file or a
// registry key, shared or per user), with an optional scrambling of the stored values.
#pragma once

#include "auxlibs/vx/vxobject.h"
#include "auxlibs/vx/vxsysutils.h"

BRI_ENUM(TVxRegRootKey, rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData)
BRI_ENUM(TVxIniTarget, itIniFile, itRegistry, itAuto)
BRI_ENUM(TVxIniCryptMode, icmKey, icmTextKey, icmCustom)

// May change Data in place.
using TVxIniCryptEvent = TEvent<void(TObject* Sender, AnsiString& Data)>;

class TVxIniCtrl : public TVxCustomComponent {
  BRI_CLASS(TVxIniCtrl, TVxCustomComponent)
 public:
  explicit TVxIniCtrl(TComponent* AOwner);

  bool AlphaCounter() const { return alphaCounter_; }
  // Lowers MaxEntries to 26 when it is above.
  void SetAlphaCounter(bool Value);
  bool Common() const { return common_; }
  void SetCommon(bool Value) { common_ = Value; }
  const AnsiString& IniFile() const { return iniFile_; }
  // A name whose extension is blank gets ".INI".
  void SetIniFile(const AnsiString& Value);
  TVxPathPrefix IniPrefix() const { return iniPrefix_; }
  void SetIniPrefix(TVxPathPrefix Value) { iniPrefix_ = Value; }
  Byte MaxEntries() const { return maxEntries_; }
  // Ignored above 26 while AlphaCounter is set.
  void SetMaxEntries(Byte Value);
  bool NetUser() const { return netUser_; }
  // Switching it on takes the logged-on user's name as User.
  void SetNetUser(bool Value);
  const AnsiString& User() const { return user_; }
  void SetUser(const AnsiString& Value) { user_ = Value; }
  const AnsiString& RegPath() const { return regPath_; }
  void SetRegPath(const AnsiString& Value) { regPath_ = Value; }
  TVxRegRootKey RegRoot() const { return regRoot_; }
  void SetRegRoot(TVxRegRootKey Value) { regRoot_ = Value; }
  TVxIniTarget Target() const { return target_; }
  // itAuto stores the settings in the registry.
  void SetTarget(TVxIniTarget Value);
  TVxIniTarget EffectiveTarget() const { return effectiveTarget_; }
  Word EncKey() const { return encKey_; }
  void SetEncKey(Word Value) { encKey_ = Value; }
  bool Encoded() const { return encoded_; }
  void SetEncoded(bool Value) { encoded_ = Value; }
  TVxIniCryptMode CryptMode() const { return cryptMode_; }
  void SetCryptMode(TVxIniCryptMode Value) { cryptMode_ = Value; }

  TVxIniCryptEvent OnEncodeString;
  TVxIniCryptEvent OnDecodeString;

  virtual AnsiString QueryUserName();
  virtual AnsiString EncodeString(const AnsiString& Text);
  virtual AnsiString DecodeString(const AnsiString& Text);

  static void Publish(TPublisher<TVxIniCtrl>& p);

 private:
  bool alphaCounter_ = false;
  bool common_ = true;
  AnsiString iniFile_;
  TVxPathPrefix iniPrefix_ = ppWindows;
  Byte maxEntries_ = 16;
  bool netUser_ = false;
  AnsiString user_;
  AnsiString regPath_;
  TVxRegRootKey regRoot_ = rpCurrentUser;
  TVxIniTarget target_ = itAuto;
  TVxIniTarget effectiveTarget_ = itRegistry;
  Word encKey_ = 53917;
  bool encoded_ = false;
  TVxIniCryptMode cryptMode_ = icmKey;
  AnsiString spare_;
};

// A key-seeded stream scrambling: the same length out; unscrambling with the same key
// gives the text back.
AnsiString ScrambleValue(const AnsiString& Text, Word Key);
AnsiString UnscrambleValue(const AnsiString& Text, Word Key);
// Printable text of characters "0" to "o": the byte length, ":", then four characters
// per three bytes (padded with spaces).
AnsiString ToSixBitText(const AnsiString& Data);
// Raises EConvertError when the part before ":" is no number (a text without ":").
AnsiString FromSixBitText(const AnsiString& Text);
