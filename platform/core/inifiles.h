// Settings files of "[section]" and "key=value" lines.
//
// The text is code page 936 bytes, taken and written as they are. Section and key names
// compare without case (ASCII letters folded, double-byte characters compared as they
// are). TIniFile behaves as the platform's private-profile functions: every call reads
// the file, and every write changes its line in place and writes the file back at
// once, keeping the other lines, comments and their order. TMemIniFile keeps the same
// text in memory until UpdateFile.
#pragma once

#include "platform/core/classes.h"

#include <optional>
#include <vector>

class TStrings;

class TCustomIniFile : public TObject {
  BRI_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const AnsiString& AFileName) : fileName_(AFileName) {}
  const AnsiString& FileName() const { return fileName_; }

  virtual AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) = 0;
  virtual void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) = 0;
  // Decimal, or hexadecimal after "$" or "0x"; anything else gives Default.
  virtual int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default);
  virtual void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value);
  // True for any non-zero integer; a value that is no integer gives Default.
  virtual bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default);
  // Writes "1" or "0".
  virtual void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
  virtual double ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default);
  virtual void WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value);
  virtual TDateTime ReadDate(const AnsiString& Section, const AnsiString& Ident, TDateTime Default);
  virtual TDateTime ReadDateTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Default);
  virtual TDateTime ReadTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Default);
  virtual void WriteDate(const AnsiString& Section, const AnsiString& Ident, TDateTime Value);
  virtual void WriteDateTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Value);
  virtual void WriteTime(const AnsiString& Section, const AnsiString& Ident, TDateTime Value);

  // Keys of a section, in file order.
  virtual void ReadSection(const AnsiString& Section, TStrings* Strings) = 0;
  // Section names, in file order.
  virtual void ReadSections(TStrings* Strings) = 0;
  // "key=value" lines of a section.
  virtual void ReadSectionValues(const AnsiString& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const AnsiString& Section) = 0;
  virtual void DeleteKey(const AnsiString& Section, const AnsiString& Ident) = 0;
  virtual void UpdateFile() = 0;
  // A section with at least one key.
  bool SectionExists(const AnsiString& Section);
  virtual bool ValueExists(const AnsiString& Section, const AnsiString& Ident);

 protected:
  AnsiString fileName_;
};

// The lines of a settings text and the edits made on them.
class TIniText {
 public:
  void Parse(const AnsiString& Text);
  // Every line followed by CR LF.
  AnsiString Text() const;
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  const std::vector<AnsiString>& Lines() const { return lines_; }

  // The value of the first matching key of the first matching section, trimmed and
  // without matching enclosing quotes.
  bool Find(const AnsiString& Section, const AnsiString& Ident, AnsiString& Value) const;
  void Write(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
  bool DeleteKey(const AnsiString& Section, const AnsiString& Ident);
  bool EraseSection(const AnsiString& Section);
  std::vector<AnsiString> Keys(const AnsiString& Section) const;
  std::vector<AnsiString> Sections() const;

  // Names compare without case: ASCII letters folded, double-byte characters as bytes.
  static bool SameName(const AnsiString& a, const AnsiString& b);

 private:
  // Index of the header line of the first matching section, or -1.
  int FindSection(const AnsiString& Section) const;
  // First line after a section's header that belongs to the next section (or the end).
  size_t SectionEnd(size_t header) const;
  int FindKey(const AnsiString& Section, const AnsiString& Ident) const;

  std::vector<AnsiString> lines_;
};

class TIniFile : public TCustomIniFile {
  BRI_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const AnsiString& AFileName) : TCustomIniFile(AFileName) {}

  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) override;
  // Raises EIniFileException "Unable to write to %s" when the file cannot be written,
  // followed by the system's reason when it gave one (": Permission denied").
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
  void ReadSection(const AnsiString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
  void EraseSection(const AnsiString& Section) override;
  void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
  // Writes reach the file at once; nothing is pending.
  void UpdateFile() override {}

  // Between BeginUpdate and the matching EndUpdate the file is read once and the writes
  // go out together, in one replacement of the file at EndUpdate (reads see them
  // before). EndUpdate raises EIniFileException when the file cannot be written.
  void BeginUpdate() { updating_.Begin(); }
  void EndUpdate();
  // Off: a symbolic link in the file's place is replaced by the file, never written
  // through (a program's own settings, whose link only an intruder makes).
  void SetFollowLinks(bool Follow) { followLinks_ = Follow; }

 private:
  TIniText Load(bool ForWrite = false) const;
  void Save(const TIniText& text);

  TUpdateCounter updating_;
  // While updating: the text as read (and whether reading failed) and as written.
  mutable std::optional<TIniText> pending_;
  mutable bool readFailed_ = false;
  bool dirty_ = false;
  bool followLinks_ = true;
};

class TMemIniFile : public TCustomIniFile {
  BRI_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // Reads the file (a missing file is empty).
  explicit TMemIniFile(const AnsiString& AFileName);

  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) override;
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
  void ReadSection(const AnsiString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
  void EraseSection(const AnsiString& Section) override;
  void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
  // Writes the text to the file.
  void UpdateFile() override;
  void Clear() { text_.Clear(); }
  // The text as lines, and text set from lines.
  void GetStrings(TStrings* List);
  void SetStrings(TStrings* List);
  // Another file name, optionally reading that file.
  void Rename(const AnsiString& AFileName, bool Reload);

 private:
  TIniText text_;
};

extern const char* const SIniFileWriteError;  // "Unable to write to %s"
