// Form resources: the text that describes a window or a component tree, its reader and
// writer, the filer objects through which components store extra properties, and the
// registry of resources embedded in the program.
//
// The text format, one file per form under resources/ (UTF-8):
//
//   object frm_main: Tfrm_main
//     Caption = '塔维智能电话本'      strings in single quotes, '' for a quote,
//     Left = 120                     #13#10 character codes, + to continue
//     Font.Style = [fsBold]          nested objects by dotted names, sets in [ ]
//     Color = clBtnFace              identifiers: enumerations, Boolean, constants,
//     OnCreate = FormCreate          methods of the form, components of the form
//     Items.Strings = ('a' 'b')      lists in ( ), binary data in { hex }
//     Columns = <                    collections: items between < >
//       item
//         FieldName = 'id'
//       end>
//     object edt: TRzEdit            owned components; controls get the enclosing
//       ...                          component as parent
//     end
//   end
#pragma once

#include "platform/core/classes.h"

#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------
// Embedded resources

// Registers a resource of a kind ("FORM", "BITMAP", "CURSOR", ...) under a name; names
// are compared without case. The data must live as long as the program.
void RegisterResource(const std::string& kind, const std::string& name, const unsigned char* data, size_t size);
bool FindResourceData(const std::string& kind, const std::string& name, const unsigned char*& data, size_t& size);
// Registers a resource that Make makes when it is first looked for (by FindResourceData
// or ResourcesOfKind): its data, which must live as long as the program. A resource
// registered under the same name before keeps its data; one registered after replaces it.
void RegisterResourceMaker(const std::string& kind, const std::string& name,
                           std::function<std::pair<const unsigned char*, size_t>()> Make);
// The data of every resource of a kind, in the order of their names.
std::vector<std::pair<const unsigned char*, size_t>> ResourcesOfKind(const std::string& kind);

// ---------------------------------------------------------------------------------
// Parsed form text

struct TResItem;
struct TResValue {
  enum Kind { rvInteger, rvFloat, rvString, rvIdent, rvSet, rvList, rvCollection, rvBinary };
  Kind kind = rvInteger;
  int64_t Int = 0;
  long double Float = 0;
  std::string Text;              // strings (UTF-8), identifiers, binary bytes, the
                                 // literal of a number with a type letter
  char Suffix = 0;               // type letter of a number: 's', 'c' or 'd'
  std::vector<std::string> Set;  // set members
  std::vector<TResValue> List;   // list elements
  std::vector<TResItem> Items;   // collection items
  int Line = 0;
};

struct TResProperty {
  std::string Name;  // may be dotted: Font.Name
  TResValue Value;
  int Line = 0;
};

struct TResItem {
  std::vector<TResProperty> Props;
  int Line = 0;
};

struct TResObject {
  std::string Name;
  std::string ClassName;
  bool Inherited = false;
  std::vector<TResProperty> Props;
  std::vector<TResObject> Children;
  int Line = 0;
};

// A variant as a form value and back. Null and Unassigned go by name, Booleans as True
// or False, integers as they are (read back as Integer, or Int64 beyond its range),
// Double as a float, Single, Currency and dates as numbers with the letter s, c or d
// (1.5s, 12.3456c, 45000.25d), text as a string (wide only where code page 936 lacks a
// character) and a one-dimensional array as a list of such values. Values of a custom
// type go as their natural type. Other values raise EWriteError; a form value that
// is none of these raises EPropertyError.
class Variant;
TResValue VariantToResValue(const Variant& V);
Variant ResValueToVariant(const TResValue& V);

// Parses form text; errors raise EParserError naming the file and line.
TResObject ParseFormText(const std::string& text, const std::string& fileName);
std::string FormatFormText(const TResObject& obj);

// ---------------------------------------------------------------------------------
// Filers

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader*)>;
using TWriterProc = std::function<void(TWriter*)>;
using TStreamProc = std::function<void(class TStream*)>;

class TFiler : public TObject {
  BRI_CLASS(TFiler, TObject)
 public:
  // Declares a property stored beyond the published ones. HasData tells the writer
  // whether to write it.
  virtual void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) = 0;
  virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                                    bool HasData) = 0;
  TComponent* Root() const { return root_; }
  // The object this one is compared with when writing (null: the class defaults).
  TPersistent* Ancestor() const { return ancestor_; }

 protected:
  TComponent* root_ = nullptr;
  TPersistent* ancestor_ = nullptr;
};

// Reads the values of one stored property (a value or a list of values).
class TReader : public TFiler {
  BRI_CLASS(TReader, TFiler)
 public:
  TReader(const TResValue& value, TComponent* root, const std::string& fileName);
  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;

  int ReadInteger();
  int64_t ReadInt64();
  long double ReadFloat();
  bool ReadBoolean();
  AnsiString ReadString();
  WideString ReadWideString();
  std::string ReadIdent();
  // The member names of a set value.
  std::vector<std::string> ReadSet();
  Variant ReadVariant();
  void ReadListBegin();
  bool EndOfList();
  void ReadListEnd();
  // Kind of the next value.
  TResValue::Kind NextValue();
  const TResValue& Current();

  // Used by the form reader: find the defined property of this name (case ignored).
  bool TakeDefined(const std::string& name, TReaderProc& read, TStreamProc& readBinary);
  void SetDefineTarget(const std::string& name) {
    target_ = name;
    found_ = false;
  }

 private:
  const TResValue& Next();
  [[noreturn]] void Error(const std::string& msg);
  const TResValue* value_;
  std::string fileName_;
  // Position inside nested lists: a stack of (list, index).
  std::vector<std::pair<const TResValue*, size_t>> stack_;
  bool consumed_ = false;
  std::string target_;
  bool found_ = false;
  TReaderProc foundRead_;
  TStreamProc foundBinary_;
};

// Collects the values of one stored property.
class TWriter : public TFiler {
  BRI_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TComponent* root);
  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;
  void WriteInteger(int64_t v);
  void WriteFloat(long double v);
  void WriteBoolean(bool v);
  void WriteString(const AnsiString& v);
  void WriteWideString(const WideString& v);
  void WriteIdent(const std::string& v);
  void WriteVariant(const Variant& v);
  void WriteListBegin();
  void WriteListEnd();

  // Used by the form writer.
  std::vector<TResProperty> TakeDefined() { return std::move(defined_); }
  void SetAncestor(TPersistent* a) { ancestor_ = a; }

 private:
  void Put(TResValue v);
  std::vector<TResProperty> defined_;
  std::vector<TResValue> stack_;  // open lists
  TResValue result_;
  bool hasResult_ = false;
};

// ---------------------------------------------------------------------------------
// Reading and writing component trees

// Reads form text into Root: sets Root's properties, creates the components it names
// (owned by Root, parented by the enclosing component when they have parents), points
// Root's fields at them, binds events to Root's methods, resolves references, then calls
// Loaded on every component read, Root first. Errors raise EReadError naming the file,
// line and property.
void ReadComponentFromText(TComponent* Root, const std::string& text, const std::string& fileName);
// Reads the "FORM" resource of the given name (a form class's name) into Root.
void ReadComponentRes(TComponent* Root, const std::string& resourceName);
// Reads the resources of Root's class and its ancestors below RootAncestor, as a form's
// constructor does; false when none of them has a resource.
bool InitInheritedComponent(TComponent* Root, TClass RootAncestor);
// Writes Root and the components it stores (GetChildren) as form text; only stored
// values that differ from their defaults are written.
std::string WriteComponentToText(TComponent* Root);
// Reads or writes the stored properties of one persistent object (no children).
void ReadPropertiesFromText(TPersistent* Obj, TComponent* Root, const std::string& text, const std::string& fileName);
