// The data set of the sequences as a caller's code drives it: each step performed on it
// and on the model, and checked through the data set's own answers and through a data
// link that reads its window as a control does. The hosts with a control stand on it.
#pragma once

#include "tests/support/sequences/sequences.h"
#include "tests/support/tempdir.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TDataLink;
class TDataSet;
class TDataSource;
class TADOConnection;

namespace testsupport {

class TSeqDataSetSubject : public TSeqSubject {
 public:
  // The data set of Start, open on its first record, with a link of LinkRows rows. Alone
  // the link has the data set's window to itself and fills its rows; beside a larger
  // control it shows a part of the window as the control left it.
  explicit TSeqDataSetSubject(const TSeqStart& Start, bool Alone = true, int LinkRows = 3);
  ~TSeqDataSetSubject() override;

  // A caller's step on the data set, or a user's at the host's control (ByUser), which
  // waits while the caller holds the controls: the caller's code runs on meanwhile.
  void Perform(const TSeqStep& Step, TSeqModel& Model) override;
  std::vector<std::string> Differences(const TSeqModel& Model) override;
  TSeqMix Mix() const override;
  // The data set's state is compared on every step; its records while it is open, and
  // the link's rows while the controls are not held.
  TSeqShares LeastShares() const override;

  TDataSet* DataSet() const { return dataSet_; }
  TDataSource* Source() const { return source_; }

 protected:
  // The caller's step on the data set and the model; an error other than the model's
  // answer is kept as a difference.
  void PerformOnDataSet(const TSeqStep& Step, TSeqModel& Model);
  // A user's step at the host's control: on the model as the user expects it, then on the
  // control.
  virtual void ByUser(const TSeqStep& /*Step*/, TSeqModel& /*Model*/) {}
  // What follows every step: a host's control takes its messages.
  virtual void Settle() {}
  // The caller's steps with the user's at a control of Rows rows: those drawn Often and
  // those drawn Seldom.
  TSeqMix ControlMix(std::initializer_list<TSeqOp> Often, std::initializer_list<TSeqOp> Seldom, int Rows) const;
  // An error a control's own step raised where the model expects none (or another).
  void ExpectError(const std::string& Step, const std::string& Expected, const std::string& Got);
  std::vector<std::string> DataSetDifferences(const TSeqModel& Model);
  // The values a data set's fields read now, and those of the record a link's row shows.
  std::vector<Variant> FieldValues() const;
  // "ids 1 2 (new) 4" of the values given.
  static std::string IdsText(const std::vector<std::vector<Variant>>& Rows);

  TSeqStart start_;
  std::vector<std::string> pending_;

 private:
  int Act(const TSeqStep& Step);

  std::unique_ptr<TTempDir> dir_;
  TADOConnection* connection_ = nullptr;
  TDataSet* dataSet_ = nullptr;
  TDataSource* source_ = nullptr;
  TDataLink* link_ = nullptr;
  int linkRows_ = 3;
  bool alone_ = true;
  // A table past the records a query makes at once, read from the table's copy, the idle
  // work run after each step as the program's message loop runs it.
  bool idle_ = false;
  unsigned compares_ = 0;
  std::map<int, AnsiString> bookmarks_;
};

}  // namespace testsupport
