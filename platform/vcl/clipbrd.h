// The framework's clipboard object. Opens nest: only the outermost open and close reach
// the system clipboard, and the first format put while it is open empties it, so that
// the formats put inside one open form one clipboard content.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

// The registered format of a whole picture (its graphic's class name and data), beside
// CF_BITMAP; registered on first use.
UINT CF_PICTURE();

class TMetafile;

class TClipboard : public TPersistent {
  BRI_CLASS(TClipboard, TPersistent)
 public:
  TClipboard() = default;
  // Raises "Cannot open clipboard" when another window holds it open.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(Word Format);
  // The data block of a format, owned by the clipboard (null when absent).
  HANDLE GetAsHandle(Word Format);
  // Hands a global memory block over; the clipboard owns it from then on. Raises when
  // the system refuses it (the block then stays the caller's).
  void SetAsHandle(Word Format, HANDLE Value);
  // Copies Size bytes into a new block of the format.
  void SetBuffer(Word Format, const void* Buffer, size_t Size);
  AnsiString AsText();
  void SetAsText(const AnsiString& Value);
  int OpenRefCount() const { return openRefCount_.Count(); }
  // A picture or graphic goes in as CF_PICTURE and, for other readers, as CF_BITMAP; a
  // metafile as CF_METAFILEPICT instead of the bitmap.
  void Assign(TPersistent* Source) override;

 protected:
  // A picture takes the CF_PICTURE contents, or without them a CF_METAFILEPICT metafile;
  // damaged or missing contents raise EInvalidGraphic "Invalid graphic format" and leave
  // the picture as it was.
  void AssignTo(TPersistent* Dest) override;

 private:
  void PutMetafilePict(TMetafile* Metafile);
  TOwned<TMetafile> TakeMetafilePict();
  // The first format put inside an open empties the clipboard.
  void Adding();
  TUpdateCounter openRefCount_;
  bool emptied_ = false;
};

// The process's clipboard object, made on first use.
TClipboard* Clipboard();

extern const char* const SCannotOpenClipboard;   // "Cannot open clipboard"
extern const char* const SInvalidGraphicFormat;  // "Invalid graphic format"
