// Lists of strings with attached objects: the abstract TStrings that controls expose
// (list box items, memo lines, SQL text) and the stand-alone TStringList.
#pragma once

#include "platform/core/classes.h"

#include <functional>
#include <vector>

class TStream;

BRI_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStrings : public TPersistent {
  BRI_CLASS(TStrings, TPersistent)
 public:
  int Count() const { return GetCount(); }
  AnsiString Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const AnsiString& S) { Put(Index, S); }
  AnsiString operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // "name=value" lines. The name is the part before the first separator ("" when the
  // line has none); setting a value of "" deletes the line.
  AnsiString Names(int Index) const;
  AnsiString Values(const AnsiString& Name) const;
  void SetValues(const AnsiString& Name, const AnsiString& Value);
  AnsiString ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const AnsiString& Value);
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

  // Every line followed by CR LF; setting splits on CR LF, LF or CR.
  AnsiString Text() const { return GetTextStr(); }
  void SetText(const AnsiString& Value) { SetTextStr(Value); }
  // Items separated by commas; items with blanks, control characters, commas or quotes
  // are quoted with the quotes doubled. Parsing splits on commas and on blanks outside
  // quotes.
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& Value);
  // As CommaText with Delimiter and QuoteChar.
  AnsiString DelimitedText() const;
  void SetDelimitedText(const AnsiString& Value);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char c) { quoteChar_ = c; }

  int Capacity() const { return GetCapacity(); }
  virtual void SetCapacity(int /*NewCapacity*/) {}

  virtual int Add(const AnsiString& S);
  virtual int AddObject(const AnsiString& S, TObject* AObject);
  void Append(const AnsiString& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  // Lines given as they are (the form-resource reader sets lists this way).
  void AddStrings(const std::vector<AnsiString>& Lines);
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Insert(int Index, const AnsiString& S) = 0;
  virtual void InsertObject(int Index, const AnsiString& S, TObject* AObject);
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  // Strings (not objects) equal byte for byte, in order.
  bool Equals(const TStrings* Strings) const;
  virtual int IndexOf(const AnsiString& S) const;
  virtual int IndexOfName(const AnsiString& Name) const;
  int IndexOfObject(const TObject* AObject) const;

  // Strings and objects of another TStrings, with its separators.
  void Assign(TPersistent* Source) override;

  // Nested; the list reports its changes once the count is back to 0.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_.Count(); }

  // The text as bytes (code page 936), from the stream's position to its end.
  virtual void LoadFromFile(const AnsiString& FileName);
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToFile(const AnsiString& FileName);
  virtual void SaveToStream(TStream* Stream);

  std::vector<AnsiString> ToVector() const;

 protected:
  virtual AnsiString Get(int Index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int /*Index*/) const { return nullptr; }
  virtual void Put(int Index, const AnsiString& S);
  virtual void PutObject(int /*Index*/, TObject* /*AObject*/) {}
  virtual int GetCapacity() const { return GetCount(); }
  virtual AnsiString GetTextStr() const;
  virtual void SetTextStr(const AnsiString& Value);
  // Called with true when the first BeginUpdate starts and false when the last
  // EndUpdate ends.
  virtual void SetUpdateState(bool /*Updating*/) {}
  // The comparison of IndexOf and IndexOfName: without case.
  virtual int CompareStrings(const AnsiString& S1, const AnsiString& S2) const;
  // Raises EStringListError with Msg formatted with Data.
  [[noreturn]] virtual void Error(const char* Msg, int Data) const;

 private:
  AnsiString DelimitedTextOf(char delim, char quote) const;
  void SetDelimitedTextOf(const AnsiString& Value, char delim, char quote);

  TUpdateCounter update_;
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
  BRI_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  // With AOwnsObjects the list frees the objects of the lines it deletes.
  explicit TStringList(bool AOwnsObjects) : ownsObjects_(AOwnsObjects) {}
  ~TStringList() override;

  int Add(const AnsiString& S) override;
  int AddObject(const AnsiString& S, TObject* AObject) override;
  void Clear() override;
  void Delete(int Index) override;
  void Insert(int Index, const AnsiString& S) override;
  void InsertObject(int Index, const AnsiString& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const AnsiString& S) const override;
  // Binary search of a sorted list: true when found; Index is the match or the place
  // where S would be inserted.
  virtual bool Find(const AnsiString& S, int& Index) const;
  virtual void Sort();
  // Sorts with Compare (negative, 0, positive), keeping the order of equal lines. A
  // sorted list keeps its own order and ignores the call.
  virtual void CustomSort(TStringListSortCompare Compare);

  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }
  void SetCapacity(int NewCapacity) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  AnsiString Get(int Index) const override;
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void PutObject(int Index, TObject* AObject) override;
  int GetCapacity() const override { return capacity_; }
  void SetUpdateState(bool Updating) override;
  int CompareStrings(const AnsiString& S1, const AnsiString& S2) const override;
  virtual void InsertItem(int Index, const AnsiString& S, TObject* AObject);

 private:
  struct TStringItem {
    AnsiString String;
    TObject* Object = nullptr;
  };
  void CheckIndex(int Index) const;
  void Grow();
  void SortWith(const TStringListSortCompare& Compare);

  std::vector<TStringItem> items_;
  int capacity_ = 0;
  TDuplicates duplicates_ = dupIgnore;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
};

// The framework's resource texts used by this unit.
extern const char* const SDuplicateString;  // "String list does not allow duplicates"
extern const char* const SSortedListError;  // "Operation not allowed on sorted list"
