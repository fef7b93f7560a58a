// The process-wide registry of the utility units' source revisions. Every unit registers
// its version record under the instance of the module it is linked into when it starts
// and withdraws the module's records when it ends. The modules of one process share the
// registry: the first to need it creates it and publishes its address in a named
// shared-memory block keyed by the process id, a named mutex keyed alike serialising the
// hand-over.
#pragma once

#include "auxlibs/ucl/uclsynch.h"
#include "platform/core/classes.h"

class TUnitVersion : public TObject {
  BRI_CLASS(TUnitVersion, TObject)
 public:
  explicit TUnitVersion(const TUnitVersionInfo* Info = nullptr) : info_(Info) {}
  const TUnitVersionInfo* Info() const { return info_; }
  AnsiString SourceLocation() const { return info_->SourceLocation; }
  AnsiString Revision() const { return info_->Revision; }
  AnsiString Date() const { return info_->Date; }
  AnsiString LogPath() const { return info_->LogPath; }

 private:
  const TUnitVersionInfo* info_;
};

class TUnitVersioningModule : public TObject {
  BRI_CLASS(TUnitVersioningModule, TObject)
 public:
  explicit TUnitVersioningModule(HINSTANCE Instance = nullptr);
  ~TUnitVersioningModule() override;
  HINSTANCE Instance() const { return instance_; }
  int Count() const { return items_->Count(); }
  TUnitVersion* Items(int Index) const;
  // The index of the version holding that record (by address), or -1.
  int FindVersion(const TUnitVersionInfo* Info) const;
  void Add(const TUnitVersionInfo* Info);

 private:
  HINSTANCE instance_;
  TObjectList* items_;
};

// Answers for the versions of other modules; told when a module's versions go.
class TUnitVersioningProvider : public TObject {
  BRI_CLASS(TUnitVersioningProvider, TObject)
 public:
  virtual void ReleaseModuleVersions(HINSTANCE /*Instance*/) {}
};

class TUnitVersioning : public TObject {
  BRI_CLASS(TUnitVersioning, TObject)
 public:
  TUnitVersioning();
  ~TUnitVersioning() override;
  // Appends the record to the first module entry of Instance (once per record), creating
  // the entry when there is none.
  virtual void AddVersion(HINSTANCE Instance, const TUnitVersionInfo* Info);
  // Removes the last module entry of Instance, then tells every provider.
  virtual void RemoveModule(HINSTANCE Instance);
  int ModuleCount() const { return modules_->Count(); }
  TUnitVersioningModule* Modules(int Index) const;
  // Takes the provider over.
  void RegisterProvider(TUnitVersioningProvider* Provider);

 private:
  TObjectList* modules_;
  TObjectList* providers_;
};

extern const char* const UnitVersioningMutexName;  // "MutexNPA_UnitVersioning_" + process id
extern const char* const UnitVersioningShmName;    // "ShmNPA_UnitVersioning_" + process id

void RecordUnitVersion(HINSTANCE Instance, const TUnitVersionInfo* Info);
void ForgetModuleVersions(HINSTANCE Instance);
// The registry; none once CloseUnitVersionRegistry has run. The first call creates the
// mutex, the shared block and the registry; where the names cannot be had (another user
// took them first) the registry is the module's own.
TUnitVersioning* UnitVersionRegistry();
// The registry unit's exit; never raises.
void CloseUnitVersionRegistry();
// A new start of the units in this process: the registry may be made again.
void ReopenUnitVersionRegistry();
