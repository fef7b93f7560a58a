// The framed combo box's key search: list styles search the items by the characters typed
// on the combo window, with a search string that resets after a pause; the edit part
// completes typed text to the first matching item.
#include "framed/rzcmbobx.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/extctrls.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Where the character before byte Pos starts; a double-byte character counts whole.
size_t CharStartBefore(const AnsiString& s, size_t Pos) {
  size_t i = 0, last = 0;
  while (i < Pos && i < s.size()) {
    last = i;
    i += (IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return last;
}

// The text without its last character; a double-byte character goes whole.
AnsiString WithoutLastChar(const AnsiString& s) { return s.substr(0, CharStartBefore(s, s.size())); }

// The byte length of the character at Pos (0 at the end).
size_t CharLengthAt(const AnsiString& s, size_t Pos) {
  if (Pos >= s.size()) return 0;
  return IsDBCSLeadByte(static_cast<unsigned char>(s[Pos])) && Pos + 1 < s.size() ? 2 : 1;
}

}  // namespace

void TRzCustomComboBox::WndProc(TMessage& M) {
  if (readOnly_ && (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN || M.Msg == WM_CHAR)) return;
  if (M.Msg == WM_CHAR && ListStyleChar(M)) return;
  TCustomComboBox::WndProc(M);
}

bool TRzCustomComboBox::ListStyleChar(TMessage& M) {
  auto ch = static_cast<unsigned char>(M.WParam);
  AnsiString text = searchString_;
  if (pendingLead_ && ch < 32) pendingLead_ = 0;
  if (ch == VK_BACK) {
    if (text.empty()) {
      InvalidKeyPressed();
      SelectSearchMatch(AnsiString(), M);
      return true;
    }
    text = WithoutLastChar(text);
    if (!text.empty()) {
      SelectSearchMatch(text, M);
    } else {
      SetItemIndex(0);
      Click();
      Change();
      searchString_.clear();
      TWMKey key = static_cast<TWMKey&>(M);
      DoKeyPress(key);
    }
    return true;
  }
  if (ch >= 32) {
    // A double-byte character arrives as two characters; it is searched whole.
    if (pendingLead_) {
      text += pendingLead_;
      pendingLead_ = 0;
    } else if (IsDBCSLeadByte(ch)) {
      pendingLead_ = static_cast<char>(ch);
      return true;
    }
    searching_ = 1;
    auto done = Finally([&] { searching_ = 0; });
    text += static_cast<char>(ch);
    SelectSearchMatch(text, M);
    searchTimer_->SetEnabled(false);
    searchTimer_->SetInterval(KeySearchResetDelay);
    searchTimer_->SetEnabled(true);
    return true;
  }
  return false;
}

void TRzCustomComboBox::SelectSearchMatch(const AnsiString& Text, TMessage& Message) {
  int index = FindItem(Text);
  if (index == -1) {
    InvalidKeyPressed();
    return;
  }
  SetItemIndex(index);
  searchString_ = Text;
  Click();
  Change();
  TWMKey key = static_cast<TWMKey&>(Message);
  DoKeyPress(key);
}

void TRzCustomComboBox::SearchTimerExpired(TObject*) {
  if (searching_) return;
  searchTimer_->SetEnabled(false);
  searchString_.clear();
}

void TRzCustomComboBox::WMKeyDown(TMessage& M) {
  WPARAM k = M.WParam;
  if (k == VK_ESCAPE || (k >= 33 && k <= 40)) searchString_.clear();
  TCustomComboBox::Dispatch(M);
}

void TRzCustomComboBox::WMKillFocus(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  searchString_.clear();
}

void TRzCustomComboBox::WMCut(TMessage& M) {
  if (!allowEdit_) return;
  searchString_ = Text();
  AutoCompleteText(searchString_, M);
  TCustomComboBox::Dispatch(M);
}

void TRzCustomComboBox::WMPaste(TMessage& M) {
  if (!allowEdit_) return;
  TCustomComboBox::Dispatch(M);
  searchString_ = Text();
  AutoCompleteText(searchString_, M);
}

bool TRzCustomComboBox::AutoCompleteText(const AnsiString& Text, TMessage& Message) {
  int before = ItemIndex();
  int index = Text.empty() ? -1 : FindItem(Text);
  if (index == -1) return false;
  AnsiString item = Items()->Strings(index);
  if (keepSearchCase_) {
    textSet_ = true;
    SetText(Text + item.substr(std::min(Text.size(), item.size())));
  } else {
    SetItemIndex(-1);
    SetItemIndex(index);
  }
  Click();
  Change();
  TWMKey key = static_cast<TWMKey&>(Message);
  DoKeyPress(key);
  SetSelStart(static_cast<int>(Text.size()));
  SetSelLength(static_cast<int>(item.size()) - static_cast<int>(Text.size()));
  if (ItemIndex() != before) DoMatch();
  return true;
}

void TRzCustomComboBox::SetTextWithoutAutoComplete(const AnsiString& Text) {
  if (Text == this->Text()) return;
  autoComplete_ = false;
  auto done = Finally([&] { autoComplete_ = true; });
  SetText(Text);
}

void TRzCustomComboBox::CMTextChanged(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  if (autoComplete_ && !ComponentState().Contains(csDesigning) && !textSet_ && !creatingWnd_ && HandleAllocated() &&
      !DroppedDown() && Style() == csDropDown) {
    if (enterTyped_) enterTyped_ = false;
    else searchString_ = Text();
    // Every item starts with an empty text; a box emptied by the program stays empty.
    int index = searchString_.empty() ? -1 : FindItem(searchString_);
    if (index >= 0) {
      SetItemIndex(index);
      SetSelStart(static_cast<int>(searchString_.size()));
      SetSelLength(static_cast<int>(Items()->Strings(index).size()) - static_cast<int>(searchString_.size()));
    }
  }
  textSet_ = false;
}

// The edit part: read-only filtering and completion of typed characters. Backspace and
// Delete edit the text as a plain edit does; the search string then takes the text.
void TRzCustomComboBox::EditWndProc(TMessage& M) {
  if (!autoComplete_) {
    TCustomComboBox::EditWndProc(M);
    return;
  }
  // Shift+Insert, Ctrl+V or Ctrl+X: the text completes once the edit has done the paste
  // or the cut.
  bool clipboardKey = false;
  switch (M.Msg) {
    case WM_KEYDOWN:
      systemKey_ = false;
      switch (M.WParam) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
          textSet_ = true;
          searchString_.clear();
          if (readOnly_) return;
          break;
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT: searchString_ = Text(); break;
        case VK_INSERT:
          if (!allowEdit_) M.WParam = 0;
          else clipboardKey = GetKeyState(VK_SHIFT) < 0;
          break;
        case VK_DELETE: {
          // The search string becomes what the text is after the deletion.
          searchString_ = Text();
          auto at = static_cast<size_t>(std::clamp(SelStart(), 0, static_cast<int>(searchString_.size())));
          size_t n = std::max(static_cast<size_t>(std::max(SelLength(), 0)), CharLengthAt(searchString_, at));
          searchString_.erase(at, n);
          if (!allowEdit_ && SelLength() != static_cast<int>(Text().size())) M.WParam = 0;
          break;
        }
        case VK_F4:
          if (readOnly_) return;
          break;
      }
      break;
    case WM_SYSKEYDOWN:
      systemKey_ = true;
      if (readOnly_ && M.WParam != VK_F4) return;
      break;
    case WM_LBUTTONDOWN:
      if (Style() == csDropDown) searchString_ = Text();
      break;
    case WM_CHAR: {
      if (systemKey_) {
        systemKey_ = false;
        break;
      }
      auto ch = static_cast<unsigned char>(M.WParam);
      if (readOnly_) {
        if (tabOnEnter_ && ch == '\r' && !DroppedDown()) PostMessageA(Handle(), WM_KEYDOWN, VK_TAB, 0);
        if (ch != 3) return;
        break;
      }
      if (ch == VK_BACK) {
        if (BackspaceInEdit(M)) return;
        break;
      }
      if (ch == '\r') {
        if (DroppedDown()) DoSelEndOk();
        enterTyped_ = true;
        break;
      }
      if (ch == 22 || ch == 24) {
        if (!allowEdit_) return;
        clipboardKey = true;
      }
      if (ch == VK_ESCAPE) {
        searchString_.clear();
        if (!DroppedDown()) return;
        break;
      }
      if (ch < 32) break;
      TWMKey key = static_cast<TWMKey&>(M);
      DoKeyPress(key);
      if (key.CharCode() < 32) {
        if (key.CharCode() == 0) return;
        M.WParam = key.CharCode();
        break;
      }
      ch = static_cast<unsigned char>(key.CharCode());
      int start = std::clamp(SelStart(), 0, static_cast<int>(searchString_.size()));
      int len = std::clamp(SelLength(), 0, static_cast<int>(searchString_.size()) - start);
      AnsiString previous = searchString_;
      previous.erase(static_cast<size_t>(start), static_cast<size_t>(len));
      AnsiString text = previous;
      AnsiString typed(1, static_cast<char>(ch));
      MSG trail{};
      bool hasTrail = IsDBCSLeadByte(ch) && PeekMessageA(&trail, EditHandle(), WM_CHAR, WM_CHAR, PM_NOREMOVE);
      if (hasTrail) typed += static_cast<char>(trail.wParam);
      text.insert(static_cast<size_t>(start), typed);
      searchString_ = text;
      if (AutoCompleteText(searchString_, M)) {
        if (hasTrail) PeekMessageA(&trail, EditHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        return;
      }
      if (allowEdit_) {
        textSet_ = true;
        SetText(previous);
        SetSelStart(start);
        SetSelLength(0);
        M.WParam = ch;
      } else {
        InvalidKeyPressed();
        searchString_ = previous;
        return;
      }
      break;
    }
  }
  TCustomComboBox::EditWndProc(M);
  if (clipboardKey) {
    searchString_ = Text();
    AutoCompleteText(searchString_, M);
  }
}

// Backspace in the edit part: the search string loses a character (or the selection) and
// completes again. True when the message is done with.
bool TRzCustomComboBox::BackspaceInEdit(TMessage& M) {
  AnsiString text = searchString_;
  if (text.empty()) {
    InvalidKeyPressed();
    return false;
  }
  DWORD from = 0, to = 0;
  SendMessageA(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  size_t caret = static_cast<size_t>(std::max(SelStart(), 0));
  if (caret >= text.size()) {
    text = WithoutLastChar(text);
    caret = text.size();
  } else if (to > from && allowEdit_) {
    text.erase(from, std::min<size_t>(to, text.size()) - std::min<size_t>(from, text.size()));
    caret = from;
    textSet_ = true;
    SetItemIndex(-1);
  } else if (allowEdit_ && caret > 0) {
    size_t start = CharStartBefore(text, caret);
    text.erase(start, caret - start);
    caret = start;
  }
  Change();
  searchString_ = text;
  if (text.empty()) {
    // The box is empty now; nothing is completed from an empty text.
    textSet_ = true;
    SetItemIndex(-1);
    if (!Text().empty()) SetText(AnsiString());
    searchString_.clear();
    Click();
    Change();
    TWMKey key = static_cast<TWMKey&>(M);
    DoKeyPress(key);
    return true;
  }
  if (AutoCompleteText(searchString_, M)) return true;
  // No item continues the text: it stays as the user edited it.
  textSet_ = true;
  SetText(text);
  SetSelStart(static_cast<int>(caret));
  SetSelLength(0);
  return true;
}
