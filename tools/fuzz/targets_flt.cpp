// The fuzz target of the filter builder's files: a damaged file is refused and leaves the
// rows as they were; a file read is written and read back to the same rows.
#include "tools/fuzz/fuzz.h"

#include "cx/gridviews/filter/cxFilterControl.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <stdexcept>

namespace {

// Writing leaves the position at the end, so the stream is rewound for the loader to start at the
// first byte. Empty input skips the write and gives an empty stream.
TOwned<TMemoryStream> FltStreamOf(const std::string& ABytes) {
  TOwned<TMemoryStream> m = MakeOwned<TMemoryStream>();
  if (!ABytes.empty()) m->WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
  m->SetPosition(0);
  return m;
}

// A link of four items whose integers are 0..3, without data.
class TFuzzFilterLink : public TComponent, public IcxFilterControl {
  BRI_CLASS(TFuzzFilterLink, TComponent)
 public:
  TFuzzFilterLink() : TComponent(nullptr) {}
  void GetItemCaption(int AIndex, AnsiString& ACaption) override { ACaption = "项" + IntToStr(AIndex); }
  int GetItemCount() override { return 4; }
  TcxFilterCriteria* GetFilterCriteria() override { return nullptr; }
  TObject* GetItemLink(int AIndex) override { return FilterItemLinkOfID(AIndex); }
  void GetItemFieldName(int AIndex, AnsiString& AName) override { AName = "f" + IntToStr(AIndex); }
  TcxCustomEditProperties* GetItemProperties(int /*AIndex*/) override { return nullptr; }
  // Item 1 is the integer one, which is why the seed puts its 20 to 40 range there and its text
  // values on items 0 and 2.
  TcxValueTypeClass GetItemValueType(int AIndex) override {
    return AIndex == 1 ? TcxIntegerValueType::Class() : TcxStringValueType::Class();
  }
};

// One entry per row, closed by a semicolon: the level, and for a condition also its item text,
// operator number and count of values. A row that is not a condition, at level 0, gives just "0;",
// while a condition with two values ends in "/2;". Values enter by their number, not their
// content.
std::string FltRows(TcxCustomFilterControl* c) {
  std::string s;
  for (int i = 0; i < c->RowCount(); ++i) {
    TcxCustomRowViewInfo* row = c->Rows(i);
    s += std::to_string(row->Level());
    if (auto* cond = dynamic_cast<TcxConditionViewInfo*>(row))
      s += cond->ItemText() + std::to_string(cond->Operator()) + "/" + std::to_string(cond->Values()->Count());
    s += ";";
  }
  return s;
}

}  // namespace

void RunFilterFile(const uint8_t* d, size_t n) {
  StartFuzzFramework();
  // Declared before both controls, so it is destroyed after them; they are handed only a bare
  // pointer to it.
  TOwned<TFuzzFilterLink> link(new TFuzzFilterLink());
  TOwned<TcxFilterControl> c(new TcxFilterControl(nullptr));
  c->SetLinkComponent(link.get());
  // Gives the control a row of its own before the load, so that a refused file which clears or
  // replaces rows shows up against the snapshot.
  c->AddCondition(nullptr);
  const std::string before = FltRows(c.get());
  try {
    c->LoadFromStream(FltStreamOf(std::string(reinterpret_cast<const char*>(d), n)).get());
  } catch (const Exception& e) {
    if (FltRows(c.get()) != before)
      throw std::logic_error("a filter file refused with \"" + std::string(e.Message()) + "\" changed the rows");
    return;
  }
  AnsiString text;
  c->GetFilterText(text);
  try {
    // The data set may refuse this text without that being a finding; only an exception of another
    // type gets out of here.
    FeedFilterText(text);
  } catch (const Exception&) {}
  c->GetFilterCaption(text);
  TOwned<TMemoryStream> once = MakeOwned<TMemoryStream>();
  c->SaveToStream(once.get());
  TOwned<TcxFilterControl> other(new TcxFilterControl(nullptr));
  other->SetLinkComponent(link.get());
  try {
    // Saving left the position at the end of the stream.
    once->SetPosition(0);
    other->LoadFromStream(once.get());
  } catch (const Exception& e) {
    throw std::logic_error("a filter file does not read its own output: " + std::string(e.Message()));
  }
  if (FltRows(other.get()) != FltRows(c.get()))
    throw std::logic_error("a filter file does not read back the same: " + FltRows(c.get()) + " then " +
                           FltRows(other.get()));
}

std::vector<std::string> FilterFileSeeds() {
  StartFuzzFramework();
  TOwned<TFuzzFilterLink> link(new TFuzzFilterLink());
  TOwned<TcxFilterControl> c(new TcxFilterControl(nullptr));
  c->SetLinkComponent(link.get());
  TcxFilterCriteria* f = c->Criteria();
  f->Root()->SetBoolOperatorKind(fboOr);
  f->AddItemTo(nullptr, FilterItemLinkOfID(0), foLike, Variant("张%"), "张%");
  // A nested group, so that the file holds more than one level; it takes a two-value range, a
  // list, an operator without a value and an empty subgroup.
  TcxFilterCriteriaItemList* g = f->Root()->AddItemList(fboNotAnd);
  g->AddItem(FilterItemLinkOfID(1), foBetween, VarArrayOf({Variant(20), Variant(40)}), "20;40");
  g->AddItem(FilterItemLinkOfID(2), foInList, VarArrayOf({Variant("a"), Variant("b")}), "a;b");
  g->AddItem(FilterItemLinkOfID(3), foToday, Null(), "");
  g->AddItemList(fboOr);
  f->AddItemTo(nullptr, FilterItemLinkOfID(1), foEqual, Null(), "空");
  TOwned<TMemoryStream> m = MakeOwned<TMemoryStream>();
  f->SaveToStream(m.get());
  // The bytes are copied with an explicit size, since the stream dies on return and binary data
  // may hold NULs.
  return {std::string(static_cast<const char*>(m->Memory()), static_cast<size_t>(m->Size()))};
}
