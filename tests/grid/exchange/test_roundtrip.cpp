// Export then import on real tables: every format that reads back gives the records
// back.
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

class RoundTrip : public ExchangeTest {};

// Plain text cannot tell an empty text from a null one; everything else must be equal.
bool SameValue(const Variant& A, const Variant& B, bool TextFormat) {
  if (TextFormat && (A.IsNull() || B.IsNull())) {
    const Variant& other = A.IsNull() ? B : A;
    return other.IsNull() || (other.StrData() && other.StrData()->empty());
  }
  if (A.IsNull() || B.IsNull()) return A.IsNull() && B.IsNull();
  return A == B;
}

TEST_F(RoundTrip, EveryReadableFormatGivesTheRecordsBack) {
  struct TCase {
    const char* name;
    TClass exporter, importer;
    bool text;
  } cases[] = {
      {"text", TDBGridEhExportAsText::StaticClass(), TDBGridEhImportAsText::StaticClass(), true},
      {"unicode", TDBGridEhExportAsUnicodeText::StaticClass(), TDBGridEhImportAsUnicodeText::StaticClass(), true},
      {"vcldbif", TDBGridEhExportAsVCLDBIF::StaticClass(), TDBGridEhImportAsVCLDBIF::StaticClass(), false},
  };
  TDBGridEh* from = SourceGrid();
  TDBGridEh* to = TargetGrid();
  const auto expected = Stored("src");
  ASSERT_EQ(expected.size(), 5u);
  for (const TCase& c : cases)
    for (bool viaFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (viaFile ? " file" : " stream"));
      con->Execute("DELETE FROM dst");
      dst->Close();
      dst->Open();
      if (viaFile) {
        // Files carry no terminator: the readers read to their end.
        const AnsiString file = dir.File("people.data");
        TOwned<TDBGridEhExport> exporter(As<TDBGridEhExport>(c.exporter->NewInstance(nullptr)));
        exporter->SetGrid(from);
        exporter->SaveToFile(file, true);
        TOwned<TDBGridEhImport> importer(As<TDBGridEhImport>(c.importer->NewInstance(nullptr)));
        importer->SetGrid(to);
        importer->LoadFromFile(file, true);
      } else {
        Import(c.importer, to, Export(c.exporter, from));
      }
      const auto got = Stored("dst");
      ASSERT_EQ(got.size(), expected.size());
      for (size_t r = 0; r < got.size(); ++r)
        for (size_t f = 0; f < kDataFields.size(); ++f)
          EXPECT_TRUE(SameValue(got[r][f], expected[r][f], c.text))
              << "record " << r << " field " << kDataFields[f] << ": " << got[r][f].AsString() << " vs "
              << expected[r][f].AsString();
    }
}

}  // namespace
}  // namespace exchangetest
