// ADO connection, data sets and commands, on SQLite.
//
// The connection string names the database file as Jet's would ("Provider=Microsoft.Jet.
// OLEDB.4.0;Data Source=Callmere.mdb;..."); the file is a SQLite database. Statements are
// written for Jet and translated (jetsql.h). Data sets keep their records in memory (the
// static client cursor) and write changes of a single-table query back to its table,
// telling rows apart by their row id.
#pragma once

#include "platform/data/db.h"
#include "platform/data/sqlitetypes.h"
#include "platform/data/tablecache.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
class TADOConnection;
class TTableCache;
class TStatementRows;

BRI_EXCEPTION(EADOError, EDatabaseError)

// A text longer than its column's declared size, which the database refuses.
class EFieldTooLong : public EADOError {
  BRI_CLASS(EFieldTooLong, EADOError)
 public:
  EFieldTooLong(const AnsiString& Message, const AnsiString& FieldName, int Size)
      : EADOError(Message), fieldName_(FieldName), size_(Size) {}
  const AnsiString& FieldName() const { return fieldName_; }
  // The characters the column holds.
  int Size() const { return size_; }

 private:
  AnsiString fieldName_;
  int size_;
};

BRI_ENUM(TConnectMode, cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite, cmShareExclusive,
         cmShareDenyNone)
BRI_ENUM(TCursorLocation, clUseServer, clUseClient)
BRI_ENUM(TCursorType, ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic)
BRI_ENUM(TADOLockType, ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic)
BRI_ENUM(TCommandType, cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect)
BRI_ENUM(TParameterDirection, pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue)

// The messages of this unit.
extern const char* const SMissingConnection;   // "Missing Connection or ConnectionString"
extern const char* const SNoResultSet;         // "CommandText does not return a result set"
extern const char* const SFileNotFound;        // "Could not find file '%s'."
extern const char* const SNotADatabase;        // "Unrecognized database format '%s'."
extern const char* const SRowNotLocated;       // "Row cannot be located for updating. ..."
extern const char* const STrailingCharacters;  // "Characters found after end of SQL statement."
extern const char* const SFieldTooLong;        // "Field '%s' cannot hold more than %d characters"

// Reads out the rows that the statements of data sets of any connection have not read
// yet (see TCustomADODataSet::FinishReading); everything that writes calls it first.
void FinishReadingDataSets();

// ---------------------------------------------------------------------------------
// Parameters (":name" in the statement)

class TParameter : public TCollectionItem {
  BRI_CLASS(TParameter, TCollectionItem)
 public:
  explicit TParameter(TCollection* ACollection) : TCollectionItem(ACollection) {}
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v) { name_ = v; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  TParameterDirection Direction() const { return direction_; }
  void SetDirection(TParameterDirection v) { direction_ = v; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  AnsiString DisplayName() override { return name_; }
  static void Publish(TPublisher<TParameter>& p);

 private:
  AnsiString name_;
  TFieldType dataType_ = ftUnknown;
  TParameterDirection direction_ = pdInput;
  int size_ = 0;
  Variant value_ = Null();
};

class TParameters : public TOwnedCollection {
  BRI_CLASS(TParameters, TOwnedCollection)
 public:
  explicit TParameters(TPersistent* AOwner) : TOwnedCollection(AOwner, TParameter::StaticClass()) {}
  TParameter* Items(int i) const { return static_cast<TParameter*>(TCollection::Items(i)); }
  TParameter* operator[](int i) const { return Items(i); }
  TParameter* AddParameter() { return static_cast<TParameter*>(TCollection::Add()); }
  TParameter* FindParam(const AnsiString& Name) const;
  TParameter* ParamByName(const AnsiString& Name) const;  // raises when absent
  // Makes the list hold the ":name" parameters of the statement, keeping values of
  // parameters that stay.
  void ParseSQL(const AnsiString& SQL);
};

// ---------------------------------------------------------------------------------
// Connection

class TADOConnection : public TComponent {
  BRI_CLASS(TADOConnection, TComponent)
 public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;
  void BeforeDestruction() override;

  const WideString& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const WideString& Value) { connectionString_ = Value; }
  void SetConnectionString(const AnsiString& Value);
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool v) { loginPrompt_ = v; }
  TConnectMode Mode() const { return mode_; }
  void SetMode(TConnectMode v) { mode_ = v; }
  TCursorLocation CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(TCursorLocation v) { cursorLocation_ = v; }
  int ConnectionTimeout() const { return connectionTimeout_; }
  void SetConnectionTimeout(int v) { connectionTimeout_ = v; }
  int CommandTimeout() const { return commandTimeout_; }
  void SetCommandTimeout(int v) { commandTimeout_ = v; }
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool v) { keepConnection_ = v; }

  bool Connected() const { return db_ != nullptr; }
  void SetConnected(bool Value);
  // Opens the database file named by the connection string: a missing file, an empty
  // file or one that is no database raises EADOError. Never creates a file.
  void Open();
  void Close();

  // Runs a statement that returns no records; returns the records affected (for
  // SELECT ... INTO a workbook, the records written).
  int Execute(const AnsiString& CommandText);
  int Execute(const WideString& CommandText) { return Execute(WideToAnsiText(CommandText)); }
  void Execute(const AnsiString& CommandText, int& RecordsAffected) { RecordsAffected = Execute(CommandText); }

  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;
  // A write stored whole whose last step failed: the disk's sync of the folder after the
  // journal's deletion, which has made the change the book's. The write answers as done
  // (failed, its caller told the user nothing had changed while the change stood), and
  // this answers what the disk reported, once ("disk I/O error: <the system's words>");
  // empty when no write ended so since it was last asked.
  AnsiString TakeUnsyncedCommit();
  // A stored transaction emptied tables at once (see ExecuteStatement), their pages freed
  // as they were: the free pages of the file are overwritten with zeros, as the engine's
  // secure deletion does as it deletes, in a transaction of their own that also clears
  // the file's mark of the wipe owed. Nothing is told of a failure: the mark stays, and
  // the close tries again.
  void WipeFreePages();
  // Whether the file still owes such a wipe: one cut short by a kill or a full disk, in
  // this run or an earlier one. One look at the file's header. The opener of a book
  // calls WipeFreePages then, once it knows the file sound, as the wipe writes into it.
  bool WipeOwed();

  void GetTableNames(TStrings* List, bool SystemTables = false);
  void GetFieldNames(const AnsiString& TableName, TStrings* List);
  // The database file the connection string names.
  AnsiString DataSourceName() const;
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TDataSet* DataSets(int i) const { return dataSets_[i]; }

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // For the data sets of this unit.
  sqlite3* Handle() const { return db_; }
  // Sql prepared, kept for the next call with the same text and given back reset, its
  // bindings cleared: a loop that posts every row of a table (the pinyin conversion, an
  // import) prepared the same statements for each. Valid until the next call or the close.
  sqlite3_stmt* KeptStatement(const std::string& Sql);
  // The in-memory copy of the tables that answers the plain searches; null while closed.
  TTableCache* TableCopy() const { return copy_.get(); }
  void CheckConnected();
  // What a read kept from this connection's tables follows: the opening, the rows it
  // changed (even rolled back), another connection's writes and the schema. Equal
  // stamps: nothing was written in between. All zero while closed; negative when it
  // cannot be read, which says nothing.
  std::array<int64_t, 4> ChangeStamp();
  // While one lives (they nest), the stamp is read from the file once and given again
  // until this connection writes: a search writes nothing, and each reading of it was a
  // read transaction of the file, three a search. Null connection allowed.
  class TStampHold {
   public:
    explicit TStampHold(TADOConnection* Connection);
    ~TStampHold();
    TStampHold(const TStampHold&) = delete;
    TStampHold& operator=(const TStampHold&) = delete;

   private:
    TADOConnection* connection_;
  };
  // How many statements ExecuteStatement ran: any of them may change what a name means
  // (an attached database, a temporary table) without a change of the schema's version.
  uint64_t StatementsRun() const { return statementsRun_; }
  bool IsTextColumn(const std::string& lowerUtf8Name);
  // IsTextColumn for the names of one statement: the schema's version, asked of the file
  // each time, is asked once for them all.
  std::function<bool(const std::string&)> TextColumnTest();
  // Runs a statement with parameters, for commands and queries.
  int ExecuteStatement(const AnsiString& Sql, TParameters* Params);
  // A text longer than its column's declared size is refused (EFieldTooLong), however
  // this connection writes it; what is stored already is read whole. A data set's post
  // checks the values it writes itself; a statement's values are checked by TEMP triggers
  // of the connection (nothing is written into the file), made before a statement that
  // writes rows: HoldStatementSizes makes them where they may be missing or out of date,
  // DropStatementSizes takes them away before a post, whose rows they would each cost a
  // run of the triggers (an import a seventh of its time).
  void HoldStatementSizes();
  void DropStatementSizes();
  [[noreturn]] void RaiseError(const char* context = nullptr) const;
  // What a write's step or a commit answered (Rc): true when the change is stored all the
  // same (kept for TakeUnsyncedCommit), false for a failure to raise.
  bool StoredUnsynced(int Rc);
  void RegisterDataSet(TDataSet* DataSet);
  void UnRegisterDataSet(TDataSet* DataSet);

  void Loaded() override;
  static void Publish(TPublisher<TADOConnection>& p);

 private:
  static AnsiString WideToAnsiText(const WideString& w);
  AnsiString unsyncedCommit_;
  void LoadTextColumns();
  void StatementRan(sqlite3_stmt* st);
  bool wipeFree_ = false;
  // A stored emptying's wipe not known to be done: tried again at the close.
  bool wipeOwed_ = false;
  int WriteWorkbook(const std::string& selectSql, const AnsiString& file, const AnsiString& sheet, TParameters* Params);

  WideString connectionString_;
  void FinalizeKeptStatements();
  // The stamp with the file's versions read into its last two of Stamp's values.
  std::array<int64_t, 4> ReadChangeStamp(std::array<int64_t, 4> Stamp);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stampStatements_[2] = {};
  // The statements KeptStatement prepared, the one used last at the end: an insert and
  // the reading back of its row take turns.
  struct TKeptStatement {
    std::string Sql;
    sqlite3_stmt* Statement;
  };
  std::vector<TKeptStatement> kept_;
  TUpdateCounter stampHolds_;
  uint64_t statementsRun_ = 0;
  bool stampHeld_ = false;
  std::array<int64_t, 4> heldStamp_{};
  int64_t opening_ = 0;
  std::unique_ptr<TTableCache> copy_;
  TConnectMode mode_ = cmUnknown;
  TCursorLocation cursorLocation_ = clUseClient;
  int connectionTimeout_ = 15;
  int commandTimeout_ = 30;
  bool loginPrompt_ = true;
  bool keepConnection_ = true;
  bool streamedConnected_ = false;
  std::vector<TDataSet*> dataSets_;
  // Lower-case UTF-8 names of the text columns, for the meaning of '+'.
  std::vector<std::string> textColumns_;
  int schemaVersion_ = -1;
  // The tables' columns held to a size, as LoadTextColumns found them; whether the
  // triggers for them are there (unknown once a rollback may have undone a making or a
  // dropping of them, or the schema changed), and what each refusal's text stands for.
  void DropSizeTriggers();
  std::vector<std::pair<std::string, std::vector<TSizedColumn>>> sizedTables_;
  enum TSizeChecks { scAbsent, scPresent, scUnknown } sizeChecks_ = scAbsent;
  bool sizeTriggersMade_ = false;
  struct TSizeRefusal {
    std::string Message;  // UTF-8, as the database gives it
    AnsiString Field;
    int Size;
  };
  std::vector<TSizeRefusal> sizeRefusals_;
};

// ---------------------------------------------------------------------------------
// Data sets

class TCustomADODataSet : public TDataSet {
  BRI_CLASS(TCustomADODataSet, TDataSet)
 public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;
  void BeforeDestruction() override;

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* Value);
  const WideString& CommandText() const { return commandText_; }
  virtual void SetCommandText(const WideString& Value);
  void SetCommandText(const AnsiString& Value);
  TCommandType CommandType() const { return commandType_; }
  void SetCommandType(TCommandType v) { commandType_ = v; }
  TCursorType CursorType() const { return cursorType_; }
  void SetCursorType(TCursorType v) { cursorType_ = v; }
  TCursorLocation CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(TCursorLocation v) { cursorLocation_ = v; }
  TADOLockType LockType() const { return lockType_; }
  void SetLockType(TADOLockType v) { lockType_ = v; }
  int CacheSize() const { return cacheSize_; }
  void SetCacheSize(int v) { cacheSize_ = v; }
  int MaxRecords() const { return maxRecords_; }
  void SetMaxRecords(int v) { maxRecords_ = v; }
  TParameters* Parameters() const { return parameters_; }

  // "F1 ASC, [F2] DESC": re-orders the records in memory (stable, Null first, text as
  // ORDER BY orders it), keeping the current record. Empty: the statement's order.
  // Closing the data set drops it.
  const WideString& Sort() const { return sort_; }
  void SetSort(const WideString& Value);
  void SetSort(const AnsiString& Value);

  // Runs the statement again and goes to the first record.
  void Requery();
  bool CanModify() const override;
  // The table that edits are written to ("" when the records cannot be written).
  const AnsiString& UpdateTable() const { return baseTable_; }
  // A data set opened before its table was copied into memory reads its rows as they
  // are asked for (opening reads the first screen), holding the statement open; this
  // reads the rest now: from the connection's copy of the table, made for it (the
  // records still to come are then made from the copy's rows when asked, as a search the
  // copy answers makes them), or else from the statement. Runs by itself when the program
  // falls idle, and before any statement writes.
  void FinishReading();
  bool Reading() const { return reading_ != nullptr; }
  // With AnswerInPart, a search that tests columns the connection's copy still reads apart
  // (a large book's pinyin, just after the start) is answered at once with the rows found
  // without them, instead of waiting for them (see TTableCache::Serve): AnsweredInPart
  // tells it, and the same search run again once they are read (TTableCache::ReadingApart)
  // finds every row.
  bool AnswerInPart() const { return answerInPart_; }
  void SetAnswerInPart(bool Value) { answerInPart_ = Value; }
  bool AnsweredInPart() const { return answeredInPart_; }

  static void Publish(TPublisher<TCustomADODataSet>& p);

 protected:
  // The statement to run.
  virtual AnsiString StatementText() const;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalPost(TDataRow* Row, bool Inserting, std::vector<Variant>& Values) override;
  void InternalDelete(TDataRow* Row) override;
  void InternalRefresh() override;
  void ReadRemainingRows() override { FinishReading(); }
  void AddPendingRows() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  struct TColumn {
    AnsiString Name;
    std::string Origin;  // UTF-8 column of the base table; "" for expressions
    TFieldType Type = ftUnknown;
    int Size = 0;
    int Held = 0;  // the characters its text is held to, 0 for none
    bool Required = false;
    bool ReadOnly = false;
  };
  // The result columns of the statements run last, by their shapes (StatementShape).
  struct TDescribed {
    std::string Shape;
    TADOConnection* Connection = nullptr;
    int64_t Opening = 0, Schema = 0;
    uint64_t Run = 0;
    bool TriedId = false, WithIdUsed = false;
    std::vector<TColumn> Cols;
    std::vector<TTableCache::TOutColumn> Outs;
    std::string Table;
    bool OneTable = false, Rowid = false;
  };
  // The latest first: a search box that is emptied and typed into again runs the list
  // of all and the search in turn.
  std::vector<std::shared_ptr<TDescribed>> described_;
  static constexpr size_t kShapesKept = 4;
  // Runs the statement: its result described, answered by the table's copy or read from
  // SQLite, its columns typed and made the fields, and records made for its rows.
  void RunQuery(bool defineFields);
  struct TQueryRun;
  void DescribeResult(TQueryRun& run);
  void PrepareDescribed(TQueryRun& run);
  void ServeFromCopy(TQueryRun& run);
  void ReadFirstRows(TQueryRun& run);
  void StepThroughRows(TQueryRun& run);
  static void WidenLargeIntegers(TQueryRun& run);
  static void TypeUntypedColumns(TQueryRun& run);
  void DefineColumns(TQueryRun& run, bool defineFields);
  void AddServedRecords(TQueryRun& run);
  void AddRecordsAsRead(TQueryRun& run);
  void StopReading();
  void ApplySort();
  Variant ReadValue(sqlite3_stmt* st, int col, TFieldType type) const;

  TADOConnection* connection_ = nullptr;
  TParameters* parameters_;
  WideString commandText_;
  WideString sort_;
  TCommandType commandType_ = cmdText;
  TCursorType cursorType_ = ctKeyset;
  TCursorLocation cursorLocation_ = clUseClient;
  TADOLockType lockType_ = ltOptimistic;
  int cacheSize_ = 1;
  int maxRecords_ = 0;
  bool answerInPart_ = false, answeredInPart_ = false;
  std::vector<TColumn> columns_;
  AnsiString baseTable_;
  std::string baseTableUtf8_;
  bool hasRowId_ = false;
  // While rows are still read: the statement's rows, and what the copy of the table is
  // asked for to take their place. Once read out, the rows stay (readKeep_) until the
  // data set closes: values handed out before are not freed under their holders.
  std::shared_ptr<TStatementRows> reading_, readKeep_;
  std::string readingSql_;
  // The statement that counts the rows read as asked, and how many have records.
  std::string readingCountSql_;
  size_t readingMade_ = 0;
  std::vector<TTableCache::TOutColumn> readingOuts_;
  uint64_t readingSerial_ = 0;
};

class TADODataSet : public TCustomADODataSet {
  BRI_CLASS(TADODataSet, TCustomADODataSet)
 public:
  explicit TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}
  static void Publish(TPublisher<TADODataSet>& p);
};

class TADOQuery : public TCustomADODataSet {
  BRI_CLASS(TADOQuery, TCustomADODataSet)
 public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;

  // The statement; changing it closes the query.
  TStrings* SQL() const { return sql_; }
  void SetSQL(TStrings* Value) { sql_->Assign(Value); }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool v) { paramCheck_ = v; }
  // Runs a statement that returns no records; returns the records affected.
  int ExecSQL();
  int RowsAffected() const { return rowsAffected_; }
  static void Publish(TPublisher<TADOQuery>& p);

 protected:
  AnsiString StatementText() const override;

 private:
  void SQLChanged(TObject* Sender);
  TStringList* sql_;
  int rowsAffected_ = 0;
  bool paramCheck_ = true;
};

class TADOTable : public TCustomADODataSet {
  BRI_CLASS(TADOTable, TCustomADODataSet)
 public:
  explicit TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) {}
  const AnsiString& TableName() const { return tableName_; }
  void SetTableName(const AnsiString& v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  TDataSource* MasterSource() const { return masterSource_; }
  void SetMasterSource(TDataSource* v) { masterSource_ = v; }
  const AnsiString& MasterFields() const { return masterFields_; }
  void SetMasterFields(const AnsiString& v) { masterFields_ = v; }
  TDataSource* DataSource() const override { return masterSource_; }
  bool CanModify() const override { return !readOnly_ && TCustomADODataSet::CanModify(); }
  static void Publish(TPublisher<TADOTable>& p);

 protected:
  AnsiString StatementText() const override;

 private:
  AnsiString tableName_, masterFields_;
  TDataSource* masterSource_ = nullptr;
  bool readOnly_ = false;
};

class TADOCommand : public TComponent {
  BRI_CLASS(TADOCommand, TComponent)
 public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* Value);
  const WideString& CommandText() const { return commandText_; }
  void SetCommandText(const WideString& Value);
  void SetCommandText(const AnsiString& Value);
  TCommandType CommandType() const { return commandType_; }
  void SetCommandType(TCommandType v) { commandType_ = v; }
  TParameters* Parameters() const { return parameters_; }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool v) { paramCheck_ = v; }
  // Runs the command; returns the records affected.
  int Execute();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TADOCommand>& p);

 private:
  TADOConnection* connection_ = nullptr;
  TParameters* parameters_;
  WideString commandText_;
  TCommandType commandType_ = cmdText;
  bool paramCheck_ = true;
};
