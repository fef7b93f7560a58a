/*
 * Holds the settings of an ini or registry store and turns strings into their stored form and
 * back. Some setters adjust a second field to keep the settings consistent. EncodeString and
 * DecodeString choose by CryptMode and mirror each other: the text is scrambled and then made
 * printable on the way out, and taken back in the opposite order on the way in. Neither of them
 * looks at Encoded.
 */
#include "auxlibs/vx/vxinictrl.h"

#include "platform/core/sysutils.h"

TVxIniCtrl::TVxIniCtrl(TComponent* AOwner) : TVxCustomComponent(AOwner) {}

void TVxIniCtrl::SetAlphaCounter(bool Value) {
  if (alphaCounter_ == Value) return;
  alphaCounter_ = Value;
  // With the check in SetMaxEntries this keeps maxEntries_ at 26 or less while alphaCounter_ is
  // set. Switching it off does not bring the earlier value back.
  if (maxEntries_ > 26) maxEntries_ = 26;
}

void TVxIniCtrl::SetIniFile(const AnsiString& Value) {
  iniFile_ = IsBlank(ExtractFileExt(Value)) ? Value + ".INI" : Value;
}

void TVxIniCtrl::SetMaxEntries(Byte Value) {
  if (Value == maxEntries_ || (alphaCounter_ && Value > 26)) return;
  maxEntries_ = Value;
}

void TVxIniCtrl::SetNetUser(bool Value) {
  if (netUser_ == Value) return;
  netUser_ = Value;
  // The name is taken once, at the switch; switching off leaves it in place.
  if (Value) user_ = CurrentUserName();
}

void TVxIniCtrl::SetTarget(TVxIniTarget Value) {
  if (target_ == Value) return;
  target_ = Value;
  // effectiveTarget_ never holds itAuto, so its readers need not handle that value.
  effectiveTarget_ = Value == itAuto ? itRegistry : Value;
}

AnsiString TVxIniCtrl::QueryUserName() { return CurrentUserName(); }

AnsiString TVxIniCtrl::EncodeString(const AnsiString& Text) {
  AnsiString r = Text;
  switch (cryptMode_) {
    case icmKey: r = ScrambleValue(Text, encKey_); break;
    case icmTextKey: r = ToSixBitText(ScrambleValue(Text, encKey_)); break;
    case icmCustom:
      // r already holds the text, so without a handler it passes through unchanged.
      if (OnEncodeString) OnEncodeString(this, r);
      break;
  }
  return r;
}

AnsiString TVxIniCtrl::DecodeString(const AnsiString& Text) {
  AnsiString r = Text;
  switch (cryptMode_) {
    case icmKey: r = UnscrambleValue(Text, encKey_); break;
    case icmTextKey: r = UnscrambleValue(FromSixBitText(Text), encKey_); break;
    case icmCustom:
      if (OnDecodeString) OnDecodeString(this, r);
      break;
  }
  return r;
}

void TVxIniCtrl::Publish(TPublisher<TVxIniCtrl>& p) {
  using C = TVxIniCtrl;
  // The defaults here repeat the field initialisers and must change with them, because a default
  // only says which value need not be stored.
  p.Prop("AlphaCounter", &C::AlphaCounter, &C::SetAlphaCounter).Default(0);
  p.Prop("Common", &C::Common, &C::SetCommon).Default(1);
  p.Prop("CryptMode", &C::CryptMode, &C::SetCryptMode).Default(icmKey);
  p.Prop("EncKey", &C::EncKey, &C::SetEncKey).Default(53917);
  p.Prop("Encoded", &C::Encoded, &C::SetEncoded).Default(0);
  p.Prop("IniFile", &C::IniFile, &C::SetIniFile);
  p.Prop("IniPrefix", &C::IniPrefix, &C::SetIniPrefix).Default(ppWindows);
  p.Prop("MaxEntries", &C::MaxEntries, &C::SetMaxEntries).Default(16);
  p.Prop("NetUser", &C::NetUser, &C::SetNetUser).Default(0);
  p.Prop("RegPath", &C::RegPath, &C::SetRegPath);
  p.Prop("RegRoot", &C::RegRoot, &C::SetRegRoot).Default(rpCurrentUser);
  p.Prop("Target", &C::Target, &C::SetTarget).Default(itAuto);
  p.Prop("User", &C::User, &C::SetUser);
  p.Event("OnDecodeString", &C::OnDecodeString);
  p.Event("OnEncodeString", &C::OnEncodeString);
}

// ---------------------------------------------------------------------------------

namespace {

constexpr unsigned kMultiplier = 23969, kIncrement = 95805;

// The register advances on the scrambled byte, so both directions stay in step.
AnsiString Stream(const AnsiString& Text, Word Key, bool Scramble) {
  AnsiString out(Text.size(), '\0');
  unsigned r = Key;
  for (size_t i = 0; i < Text.size(); ++i) {
    // With key 53917 the first mask byte is 53917 >> 8 = 210, so "A" (65) becomes 147. The
    // register then turns into (53917 + 147) * 23969 + 95805, cut to 16 bits: 46957.
    const unsigned in = static_cast<unsigned char>(Text[i]);
    const unsigned o = (in ^ (r >> 8)) & 0xFF;
    out[i] = static_cast<char>(o);
    const unsigned scrambled = Scramble ? o : in;
    r = ((r + scrambled) * kMultiplier + kIncrement) & 0xFFFF;
  }
  return out;
}

}  // namespace

AnsiString ScrambleValue(const AnsiString& Text, Word Key) { return Stream(Text, Key, true); }
AnsiString UnscrambleValue(const AnsiString& Text, Word Key) { return Stream(Text, Key, false); }

AnsiString ToSixBitText(const AnsiString& Data) {
  AnsiString padded = Data;
  // Empty data still yields one group, giving "0:8200". Otherwise 4 bytes get 2 - 3 % 3 = 2 spaces
  // and 5 bytes get 1, while multiples of three get none.
  if (padded.empty()) padded = AnsiString("  \0", 3);
  else padded.append(static_cast<size_t>(2 - (static_cast<int>(Data.size()) - 1) % 3), ' ');
  AnsiString r = IntToStr(static_cast<int64_t>(Data.size())) + ":";
  for (size_t i = 0; i + 2 < padded.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(padded[i]) << 16) |
                       (static_cast<unsigned char>(padded[i + 1]) << 8) | static_cast<unsigned char>(padded[i + 2]);
    // "Man" is 4D616E, which splits into 19, 22, 5 and 46; adding 48 to each gives "3:CF5^".
    r += static_cast<char>((v >> 18) + 48);
    r += static_cast<char>(((v >> 12) & 63) + 48);
    r += static_cast<char>(((v >> 6) & 63) + 48);
    r += static_cast<char>((v & 63) + 48);
  }
  return r;
}

AnsiString FromSixBitText(const AnsiString& Text) {
  const size_t colon = Text.find(':');
  const AnsiString body = colon == AnsiString::npos ? AnsiString() : Text.substr(colon + 1);
  AnsiString out;
  // A last group of fewer than four characters is ignored.
  for (size_t i = 0; i + 3 < body.size(); i += 4) {
    int64_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v * 64 + (static_cast<unsigned char>(body[i + k]) - 48);
    out += static_cast<char>((v >> 16) & 255);
    out += static_cast<char>((v >> 8) & 255);
    out += static_cast<char>(v & 255);
  }
  const int n = StrToInt(colon == AnsiString::npos ? Text : Text.substr(0, colon));
  // The stored length cuts off the padding spaces.
  return Copy(out, 1, n);
}
