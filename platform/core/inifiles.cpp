/*
 * Reads and edits INI settings as a list of text lines, parsed anew at each lookup, so that
 * remarks, blank lines and lines it cannot interpret survive an edit. A typed layer turns numbers,
 * Booleans and dates into strings and back through ReadString and WriteString. Under it, one class
 * loads the file for each call and writes it back whole, unless an update is open: then the calls
 * share a pending text that EndUpdate stores. The other class works on a text held in memory, and
 * its edits reach the file only through UpdateFile.
 */
#include "platform/core/inifiles.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

const char* const SIniFileWriteError = "Unable to write to %s";

namespace {

bool IsLead(char c) { return IsDBCSLeadByte(static_cast<unsigned char>(c)); }

// Every byte up to the space counts as blank, tabs and control characters included. The casts
// matter where char is signed: bytes above 127, as in double-byte text, would be negative and be
// trimmed away.
AnsiString TrimBlanks(const AnsiString& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A name or value ends at a line break: the rest could only break the file apart.
AnsiString OneLine(const AnsiString& s) { return s.substr(0, s.find_first_of("\r\n")); }

// lkOther covers blank lines, remarks that start with ';' and lines without '='. They stay in the
// text, but no lookup finds them.
enum TLineKind { lkOther, lkSection, lkKey };

struct TIniLine {
  TLineKind Kind = lkOther;
  AnsiString Name;   // section or key, trimmed
  AnsiString Value;  // key value, trimmed
};

TIniLine ParseLine(const AnsiString& line) {
  TIniLine r;
  AnsiString t = TrimBlanks(line);
  if (t.empty() || t[0] == ';') return r;
  if (t[0] == '[') {
    // The closing bracket is searched outside double-byte characters, whose second
    // byte may be ']'.
    size_t i = 1;
    while (i < t.size() && t[i] != ']') i += (IsLead(t[i]) && i + 1 < t.size()) ? 2 : 1;
    // Text after the closing bracket is ignored: "[ Main ] x" gives the name "Main". Without a
    // closing bracket i stops at the end of the line, and all the rest is the name.
    r.Kind = lkSection;
    r.Name = TrimBlanks(t.substr(1, i - 1));
    return r;
  }
  // The first '=' parts name and value, so "a=b=c" is the key "a" with the value "b=c".
  size_t eq = AnsiString::npos;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '=') {
      eq = i;
      break;
    }
    if (IsLead(t[i]) && i + 1 < t.size()) ++i;
  }
  if (eq == AnsiString::npos) return r;
  r.Kind = lkKey;
  r.Name = TrimBlanks(t.substr(0, eq));
  r.Value = TrimBlanks(t.substr(eq + 1));
  return r;
}

// Removes one pair of equal quotes. Since the value was trimmed before, quotes are the way for it
// to keep outer blanks. The size check keeps a lone quote character from being taken for both
// ends.
AnsiString Unquote(const AnsiString& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Missing and failed are kept apart because a missing file may be created by a write, while one
// that exists but cannot be read must not be overwritten by TIniFile.
enum TReadResult { rrMissing, rrRead, rrFailed };

TReadResult ReadHostFile(const AnsiString& name, AnsiString& text) {
  text.clear();
  std::string host = HostPath(name);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return rrMissing;
  // Only a plain file is read: a folder has no text, and the reading of a pipe waited for
  // a writer that never came (the program never showed).
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return rrFailed;
  // From here on the stream owns the descriptor and closes it on every return. Only when fdopen
  // fails does fd still have to be closed by hand.
  std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
  if (!f) {
    ::close(fd);
    return rrFailed;
  }
  // Asks the opened descriptor rather than the path, so that the check is about the very file that
  // is read even if the path was changed since stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return rrFailed;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  // fread returns 0 both at the end and on an error; ferror tells them apart. After rrFailed the
  // text may hold a part of the file, so callers use it only on rrRead.
  return std::ferror(f.get()) ? rrFailed : rrRead;
}

// The file is replaced whole: a power cut while saving leaves the old settings or the
// new ones, never a cut file. A failure says why, after the settings' own words.
void WriteHostFile(const AnsiString& name, const AnsiString& text, bool FollowLink = true) {
  try {
    ReplaceFileDurably(name, text.data(), text.size(), true, FollowLink);
  } catch (const EStreamError& e) {
    // Only a stream error carries the system's error code, so it is caught ahead of the general
    // handler, which can give no reason.
    throw EIniFileException(WithSystemReason(Format(SIniFileWriteError, {name}), e.ErrorCode));
  } catch (const Exception&) {
    throw EIniFileException(Format(SIniFileWriteError, {name}));
  }
}

// The guard calls EndUpdate also when Add throws, so the list is not left in its updating state.
void FillList(TStrings* Strings, const std::vector<AnsiString>& items) {
  Strings->BeginUpdate();
  auto done = Finally([&] { Strings->EndUpdate(); });
  Strings->Clear();
  for (const AnsiString& s : items) Strings->Add(s);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  // Turns the C notation into the '$' prefix that StrToIntDef takes for hexadecimal: "0x1F"
  // becomes "$1F", which is 31. A bare "0x" has no digits and is left to fall back to Default.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
  return StrToIntDef(s, Default);
}

void TCustomIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) {
  // Any number but 0 is true. Words such as "yes" are no integers, so they give Default, as a
  // missing key does.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default) {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  double v;
  // v is set only when the conversion succeeds; an absent, empty or malformed value gives Default.
  // The date and time readers below follow the same pattern.
  return !s.empty() && TryStrToFloat(s, v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const AnsiString& Section, const AnsiString& Ident, TDateTime Default) {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  TDateTime d;
  return !s.empty() && TryStrToDate(s, d) ? d : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Default) {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  TDateTime d;
  return !s.empty() && TryStrToDateTime(s, d) ? d : Default;
}

TDateTime TCustomIniFile::ReadTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Default) {
  AnsiString s = ReadString(Section, Ident, AnsiString());
  TDateTime d;
  return !s.empty() && TryStrToTime(s, d) ? d : Default;
}

void TCustomIniFile::WriteDate(const AnsiString& Section, const AnsiString& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

// A section counts as existing only when it has at least one key; a header alone does not.
bool TCustomIniFile::SectionExists(const AnsiString& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.Count() > 0;
}

// Looks through the key names rather than the value, so a key with an empty value still exists.
// ReadString could not tell that from a missing key.
bool TCustomIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (TIniText::SameName(keys[i], Ident)) return true;
  return false;
}

// ---------------------------------------------------------------------------------
// TIniText

bool TIniText::SameName(const AnsiString& a, const AnsiString& b) {
  // Ignores case for the letters A to Z only. Double-byte characters must match byte for byte,
  // because their second byte can have the code of a letter: folding it would make two different
  // characters equal. Equal sizes, checked first, keep b[i + 1] in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

// Accepts CR LF, a lone CR or a lone LF as one line break. A break at the very end adds no empty
// line: "a\r\n" gives one line, "a\r\n\r\nb" gives three.
void TIniText::Parse(const AnsiString& Text) {
  lines_.clear();
  size_t i = 0;
  while (i < Text.size()) {
    size_t start = i;
    while (i < Text.size() && Text[i] != '\r' && Text[i] != '\n') ++i;
    lines_.push_back(Text.substr(start, i - start));
    if (i < Text.size() && Text[i] == '\r') ++i;
    if (i < Text.size() && Text[i] == '\n') ++i;
  }
}

// Every line, the last included, ends in CR LF, whatever breaks the parsed text had.
AnsiString TIniText::Text() const {
  AnsiString r;
  for (const AnsiString& line : lines_) {
    r += line;
    r += "\r\n";
  }
  return r;
}

// Gives the index of the first header with this name, or -1. Key lookups and writes therefore work
// on the first of several sections of the same name.
int TIniText::FindSection(const AnsiString& Section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    TIniLine l = ParseLine(lines_[i]);
    if (l.Kind == lkSection && SameName(l.Name, Section)) return static_cast<int>(i);
  }
  return -1;
}

// One past the section's last line: the index of the next header, or the number of lines for the
// last section.
size_t TIniText::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && ParseLine(lines_[i]).Kind != lkSection) ++i;
  return i;
}

// Of several equal keys in the section, the first one counts.
int TIniText::FindKey(const AnsiString& Section, const AnsiString& Ident) const {
  int h = FindSection(Section);
  if (h < 0) return -1;
  size_t end = SectionEnd(static_cast<size_t>(h));
  for (size_t i = static_cast<size_t>(h) + 1; i < end; ++i) {
    TIniLine l = ParseLine(lines_[i]);
    if (l.Kind == lkKey && SameName(l.Name, Ident)) return static_cast<int>(i);
  }
  return -1;
}

bool TIniText::Find(const AnsiString& Section, const AnsiString& Ident, AnsiString& Value) const {
  int k = FindKey(Section, Ident);
  if (k < 0) return false;
  // Quotes are removed only here, on reading; Value is left untouched when the key is missing.
  Value = Unquote(ParseLine(lines_[static_cast<size_t>(k)]).Value);
  return true;
}

void TIniText::Write(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  // Cut before the lookup, so that the name searched for is the name that would be stored. A value
  // "a\nb" is stored as "a".
  AnsiString section = OneLine(Section), ident = OneLine(Ident), value = OneLine(Value);
  int h = FindSection(section);
  if (h < 0) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(ident + "=" + value);
    return;
  }
  int k = FindKey(section, ident);
  if (k >= 0) {
    // The key keeps the spelling the file has.
    AnsiString& line = lines_[static_cast<size_t>(k)];
    // The line is built anew, so blanks around '=' and quotes around the old value go: "Width = 5"
    // becomes "Width=7" when 7 is written.
    line = ParseLine(line).Name + "=" + value;
    return;
  }
  // After the section's last non-blank line, so that blank lines still separate it
  // from the next section.
  size_t pos = SectionEnd(static_cast<size_t>(h));
  while (pos > static_cast<size_t>(h) + 1 && TrimBlanks(lines_[pos - 1]).empty()) --pos;
  // With the lines "[A]", "x=1", "", "[B]" the section ends at 3, pos steps back over the blank
  // line to 2, and the new key lands right after "x=1". In a section without keys pos stops just
  // below the header.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), ident + "=" + value);
}

bool TIniText::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
  int k = FindKey(Section, Ident);
  if (k < 0) return false;
  lines_.erase(lines_.begin() + k);
  return true;
}

// Removes every section of this name. Were only the first erased, the next one, hidden until then,
// would be found in its place. The search starts over each time because erasing shifts the
// indexes.
bool TIniText::EraseSection(const AnsiString& Section) {
  bool erased = false;
  for (int h; (h = FindSection(Section)) >= 0;) {
    size_t end = SectionEnd(static_cast<size_t>(h));
    lines_.erase(lines_.begin() + h, lines_.begin() + static_cast<std::ptrdiff_t>(end));
    erased = true;
  }
  return erased;
}

// Each name is listed once, at its first place and in its first spelling, which is also the line
// that Find reads.
std::vector<AnsiString> TIniText::Keys(const AnsiString& Section) const {
  std::vector<AnsiString> keys;
  int h = FindSection(Section);
  if (h < 0) return keys;
  size_t end = SectionEnd(static_cast<size_t>(h));
  for (size_t i = static_cast<size_t>(h) + 1; i < end; ++i) {
    TIniLine l = ParseLine(lines_[i]);
    if (l.Kind != lkKey) continue;
    bool seen = false;
    for (const AnsiString& k : keys) seen = seen || SameName(k, l.Name);
    if (!seen) keys.push_back(l.Name);
  }
  return keys;
}

std::vector<AnsiString> TIniText::Sections() const {
  std::vector<AnsiString> sections;
  for (const AnsiString& line : lines_) {
    TIniLine l = ParseLine(line);
    if (l.Kind != lkSection) continue;
    bool seen = false;
    for (const AnsiString& s : sections) seen = seen || SameName(s, l.Name);
    if (!seen) sections.push_back(l.Name);
  }
  return sections;
}

// ---------------------------------------------------------------------------------
// TIniFile

TIniText TIniFile::Load(bool ForWrite) const {
  // This matters only when the pending text is used: it recalls that the file behind that text
  // could not be read, so later writes in the same update are refused too.
  bool failed = readFailed_;
  TIniText text;
  if (updating_.Locked() && pending_) {
    text = *pending_;
  } else {
    AnsiString s;
    TReadResult r = ReadHostFile(fileName_, s);
    failed = r == rrFailed;
    // A missing or unreadable file leaves the text empty, so plain reads give their defaults.
    if (r == rrRead) text.Parse(s);
    // The first load within an update becomes the text that its later reads and writes share.
    if (updating_.Locked()) {
      pending_ = text;
      readFailed_ = failed;
    }
  }
  // Writing over a file that could not be read would lose its other lines.
  if (failed && ForWrite) throw EIniFileException(Format(SIniFileWriteError, {fileName_}));
  return text;
}

// During an update only the pending text changes, so a run of writes costs one replacement of the
// file.
void TIniFile::Save(const TIniText& text) {
  if (updating_.Locked()) {
    pending_ = text;
    dirty_ = true;
    return;
  }
  WriteHostFile(fileName_, text.Text(), followLinks_);
}

void TIniFile::EndUpdate() {
  if (!updating_.End()) return;
  // Moving from an optional leaves it engaged with an emptied value, hence the reset. The state is
  // cleared before saving, so a write that throws leaves no old text for the next update.
  std::optional<TIniText> text = std::move(pending_);
  pending_.reset();
  readFailed_ = false;
  if (!dirty_) return;
  dirty_ = false;
  // dirty_ is set only together with pending_, so text holds a value here. The update is closed by
  // now, which makes Save write the file.
  Save(*text);
}

AnsiString TIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
  AnsiString v;
  return Load().Find(Section, Ident, v) ? v : Default;
}

void TIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  // Outside an update the file is read afresh for each write, so changes made to its other lines
  // in the meantime are kept.
  TIniText text = Load(true);
  text.Write(Section, Ident, Value);
  Save(text);
}

void TIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) { FillList(Strings, Load().Keys(Section)); }

void TIniFile::ReadSections(TStrings* Strings) { FillList(Strings, Load().Sections()); }

void TIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
  // Loaded once, so that the names and the values come from the same state of the file.
  TIniText text = Load();
  std::vector<AnsiString> lines;
  for (const AnsiString& key : text.Keys(Section)) {
    AnsiString v;
    text.Find(Section, key, v);
    lines.push_back(key + "=" + v);
  }
  FillList(Strings, lines);
}

void TIniFile::EraseSection(const AnsiString& Section) {
  TIniText text = Load(true);
  // Saves only when something was removed; otherwise the file is neither rewritten nor created.
  if (text.EraseSection(Section)) Save(text);
}

void TIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
  TIniText text = Load(true);
  if (text.DeleteKey(Section, Ident)) Save(text);
}

// ---------------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const AnsiString& AFileName) : TCustomIniFile(AFileName) { Rename(AFileName, true); }

AnsiString TMemIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
  AnsiString v;
  return text_.Find(Section, Ident, v) ? v : Default;
}

// Changes the text in memory only; the edit is lost unless UpdateFile follows.
void TMemIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  text_.Write(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) { FillList(Strings, text_.Keys(Section)); }

void TMemIniFile::ReadSections(TStrings* Strings) { FillList(Strings, text_.Sections()); }

void TMemIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
  std::vector<AnsiString> lines;
  for (const AnsiString& key : text_.Keys(Section)) {
    AnsiString v;
    text_.Find(Section, key, v);
    lines.push_back(key + "=" + v);
  }
  FillList(Strings, lines);
}

void TMemIniFile::EraseSection(const AnsiString& Section) { text_.EraseSection(Section); }

void TMemIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) { text_.DeleteKey(Section, Ident); }

void TMemIniFile::UpdateFile() { WriteHostFile(fileName_, text_.Text()); }

// Hands out the raw lines, remarks and blank lines included, with values still quoted.
void TMemIniFile::GetStrings(TStrings* List) { FillList(List, text_.Lines()); }

void TMemIniFile::SetStrings(TStrings* List) { text_.Parse(List->Text()); }

// Without Reload the text in memory stays, and the next UpdateFile writes it under the new name.
// With Reload it is replaced by the file's content, and edits not yet written are dropped.
void TMemIniFile::Rename(const AnsiString& AFileName, bool Reload) {
  fileName_ = AFileName;
  if (!Reload) return;
  AnsiString s;
  if (ReadHostFile(fileName_, s) == rrRead) text_.Parse(s);
  else text_.Clear();
}
