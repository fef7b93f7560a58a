// Who owns the desktop's clipboard, asked of the X server without the platform's headers
// (Xlib's names clash with them).
#pragma once

#include <memory>
#include <string>

// The window that owns the clipboard (or another selection) of the X server DISPLAY
// names (0: none, or no server).
unsigned long ClipboardOwner(const char* Selection = "CLIPBOARD");

// A client of its own on the X server DISPLAY names, told by the server (XFixes) when a
// selection's owner changes: the moment every client watching it learns of a new copy,
// the start of a reading measured as a user meets it.
class TOwnerWatch {
 public:
  explicit TOwnerWatch(const char* Selection = "CLIPBOARD");
  ~TOwnerWatch();
  TOwnerWatch(const TOwnerWatch&) = delete;
  TOwnerWatch& operator=(const TOwnerWatch&) = delete;
  // False when no server or no XFixes.
  bool Watching() const;
  // Every change told so far forgotten.
  void Forget();
  // Waits for the next change, at most Seconds: false when none came.
  bool Wait(double Seconds);
  // The selection's text read as plainly as a client can (UTF8_STRING asked once, the
  // property read whole, or piece by piece when the owner answers INCR), nothing else done
  // meanwhile: false when the owner refused or stalled for Seconds.
  bool Read(std::string& Utf8, double Seconds);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
