// The commands of the main window's popup menu: new, delete, copy to the clipboard,
// e-mail, homepage, number announcement, pinyin for all, settings, help, about, exit.
#include "app/IMCode.h"
#include "app/U_Edit.h"
#include "app/U_Set.h"
#include "app/main.h"
#include "platform/core/giveup.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/clipbrd.h"

#include <algorithm>
#include <random>

const char* const SConfirmDelete = "确认删除？";
const char* const SCopied = "已提取到剪贴板!";
const char* const SBadEmail = "Email格式不合法!";
const char* const SNoHomepage = "请先设置homepage字段显示状态！";
const char* const SConfirmConvert = "将进行全部转换，您确认吗？";
const char* const SConverted = "转换完毕！";
const char* const SConvertFailed = "拼音转换没有完成!";
const char* const SConvertFailedWhy = "\r\n\r\n原因: 无法写入通讯录 (%s)。\r\n%s";
const char* const SConvertKeptRows = "此前 %d 个联系人的拼音已经转换,其余的没有改动。通讯录中的联系人都完好地保存着。";
const char* const SConvertKeptNone = "联系人的拼音都没有改动。通讯录中的联系人都完好地保存着。";
const char* const SNoHelp = "帮助文件不存在，请重新安装!";
const char* const SNoAnnouncer = "语音报号程序playno不存在，请将它放到程序目录中!";
const char* const SNoDesktopOpener = "无法打开：系统没有可用的默认程序(xdg-open)!";
const char* const SPasteTooLarge = "剪贴板中的文字太大(超过256MB)，无法粘贴!";
const char* const kHomepageAddress = "https://brisquell.example.org/";
const char* const kAnnouncer = "playno";
const char* const kAnnouncerKey = "PXN";

const int kConvertPiece = 1024;

namespace {

// The field each extract item copies, by its Tag.
const char* const kExtractFields[16] = {"姓名",  "单位",  "部门",  "职务",  "号码1", "号码2",    "号码3", "号码4",
                                        "号码5", "号码6", "号码7", "号码8", "Email", "Homepage", "备注",  "分组"};

const char* const kAbout =
    "塔维智能电话本\r\n\r\n"
    "按电话号码、拼音首字母、完整拼音或姓名查找联系人。\r\n\r\n"
    "主页: ";

int SenderTag(TObject* Sender) { return Is<TComponent>(Sender) ? static_cast<int>(As<TComponent>(Sender)->Tag()) : 0; }

// The desktop opens it; a desktop without a default program says so rather than nothing.
void OpenOnDesktop(const AnsiString& Target) {
  if (!ShellOpenTarget(Target.c_str())) ShowMessage(SNoDesktopOpener);
}

void AppendHex(AnsiString& s, int v) {
  static const char digits[] = "0123456789ABCDEF";
  s += digits[(v >> 4) & 15];
  s += digits[v & 15];
}

}  // namespace

bool IsValidEmail(const AnsiString& Text) {
  const size_t at = Text.find('@');
  if (at == AnsiString::npos || Text.find('@', at + 1) != AnsiString::npos) return false;
  if (at == 0 || at == Text.size() - 1) return false;
  const AnsiString domain = Text.substr(at + 1);
  if (domain.size() < 3) return false;
  const size_t dot = domain.find('.');
  return dot != AnsiString::npos && dot != 0 && dot != domain.size() - 1;
}

AnsiString ColumnPinyin(const TField* Column, const AnsiString& Name, int Flags) {
  int size = 255;
  if ((Column->DataType() == ftString || Column->DataType() == ftWideString) && Column->Size() > 0)
    size = std::min(size, Column->Size());
  // A pinyin is of single-byte characters: its bytes are its characters, as the database
  // counts a size.
  return GetPinyin(Name, Flags, size);
}

AnsiString LeftPart(const AnsiString& Text, int N) {
  if (N <= 0) return AnsiString();
  return Text.substr(0, static_cast<size_t>(N));
}

AnsiString HexObfuscateFrom(const AnsiString& S, const AnsiString& K, int First) {
  int a = First & 0xFF;
  AnsiString r;
  AppendHex(r, a);
  size_t j = 0;
  for (unsigned char b : S) {
    a = (a + b) % 255;
    j = j >= K.size() ? 1 : j + 1;
    a ^= static_cast<unsigned char>(K[j - 1]);
    AppendHex(r, a);
  }
  return r;
}

AnsiString HexObfuscate(const AnsiString& S, const AnsiString& K) {
  static std::mt19937 rng(std::random_device{}());
  return HexObfuscateFrom(S, K, static_cast<int>(rng() % 256));
}

AnsiString MailtoAddress(const AnsiString& Email) {
  AnsiString r = "mailto:";
  for (unsigned char c : Email) {
    // "?", "&", "," and blanks would add header fields or addresses; bytes above 127
    // are the address's own characters.
    if (c >= 128 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        AnsiString("@._+-~").find(static_cast<char>(c)) != AnsiString::npos) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      AppendHex(r, c);
    }
  }
  return r;
}

AnsiString HomepageAddress(const AnsiString& Value) {
  AnsiString v = Value;
  if (LeftPart(v, 4) != "http") v = "http://" + v;
  // A value such as "httpd" would otherwise be taken for a program to start.
  const AnsiString lower = LowerCase(v);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) v = "http://" + v;
  return v;
}

// ---------------------------------------------------------------------------------

void Tfrm_main::N_NewClick(TObject*) {
  EditTarget = kNewContact;
  {
    TOwned<Tfrm_edit> edit(TCustomForm::Create<Tfrm_edit>(nullptr));
    edit->ShowModal();
  }
  edtChange(nullptr);
}

void Tfrm_main::N_delClick(TObject*) {
  if (qry->IsEmpty()) return;
  if (MessageBoxA(nullptr, SConfirmDelete, "提示!", MB_OKCANCEL | MB_ICONWARNING) == IDOK) qry->Delete();
}

void Tfrm_main::n_xmClick(TObject* Sender) {
  const int tag = SenderTag(Sender);
  if (tag < 0 || tag > 15) return;
  Clipboard()->SetAsText(qry->IsEmpty() ? AnsiString() : qry->FieldByName(kExtractFields[tag])->AsString());
}

void Tfrm_main::N6Click(TObject*) {
  const bool empty = qry->IsEmpty();
  auto value = [&](const char* field) { return empty ? AnsiString() : qry->FieldByName(field)->AsString(); };
  AnsiString t = n_xm->Caption() + ":" + (empty ? AnsiString() : qry->Fields()->Fields(0)->AsString()) + "\r\n";
  const std::pair<TMenuItem*, const char*> items[] = {
      {n_dw, "单位"}, {N_bm, "部门"},     {N_zw, "职务"},           {N_1, "号码1"}, {N_2, "号码2"},
      {N_3, "号码3"}, {N_4, "号码4"},     {n_5, "号码5"},           {n_6, "号码6"}, {n_7, "号码7"},
      {n_8, "号码8"}, {n_email, "Email"}, {N_homepage, "Homepage"}, {N_bz, "备注"}};
  for (const auto& [item, field] : items)
    if (item->Visible()) t += item->Caption() + "：" + value(field) + "\r\n";
  Clipboard()->SetAsText(t);
  ShowMessage(SCopied);
}

void Tfrm_main::N_SendEmailClick(TObject*) {
  const AnsiString v = qry->FieldByName("Email")->AsString();
  if (IsValidEmail(v)) OpenOnDesktop(MailtoAddress(v));
  else ShowMessage(SBadEmail);
}

void Tfrm_main::N10Click(TObject*) {
  AnsiString v;
  try {
    v = HomepageAddress(qry->FieldByName("homepage")->AsString());
  } catch (Exception&) {
    ShowMessage(SNoHomepage);
    return;
  }
  OpenOnDesktop(v);
}

void Tfrm_main::N_HM1Click(TObject* Sender) {
  const AnsiString v = qry->FieldByName("号码" + IntToStr(SenderTag(Sender)))->AsString();
  const AnsiString h = HexObfuscate(v, kAnnouncerKey);
  // The number and its obfuscated form are the only two arguments, whatever the number holds.
  if (!ShellStartProgram((AppDir + kAnnouncer).c_str(), {v, h})) ShowMessage(SNoAnnouncer);
}

bool ProgramEnding() { return Application->Terminated(); }

void Tfrm_main::N_ConvertClick(TObject*) {
  if (MessageBoxA(nullptr, SConfirmConvert, "提示", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  const AnsiString caption = Caption();
  qry->DisableControls();
  // What an earlier write left untold is not this command's to tell.
  UnsyncedCommitReason(con1);
  // One transaction rather than one per contact: a large book converts in seconds.
  con1->BeginTrans();
  bool committed = false, kept = false, ended = false;
  int converted = 0;
  AnsiString why;
  {
    // A failure in the middle keeps the rows converted so far and the window as it was;
    // that failure is the one reported, even if keeping the rows fails too. What cannot be
    // kept is undone: the connection does not stay in a transaction that cannot end. The
    // session's end undoes the conversion whole, which costs it no sync of the disk.
    auto restore = Finally([&] {
      if (!committed && con1->InTransaction()) {
        try {
          if (!ended) {
            con1->CommitTrans();
            kept = true;
          }
        } catch (Exception&) {}
        try {
          if (!kept && con1->InTransaction()) con1->RollbackTrans();
        } catch (Exception&) {}
      }
      SetCaption(caption);
      qry->EnableControls();
    });
    // Told in the user's words, with what was kept: the database's own ("disk I/O
    // error.") was all a failure said.
    try {
      // The session's end (a logout, the display gone) gives the conversion up between two
      // contacts or within a piece's reading, and the restore above undoes it.
      TGiveUpWhen giveUp(ProgramEnding);
      // A piece of the rows at a time, in the order of their ids (the table's own), each
      // piece a short query of its own: one query over the whole book held every row, and
      // each row's values again once posted, a million contacts' in hundreds of megabytes.
      AnsiString after;
      for (bool more = true; more;) {
        TShortQuery q = OpenShortQuery("select top " + IntToStr(kConvertPiece) + " id,姓名,fullpy,py from book" +
                                       (after.empty() ? AnsiString() : " where id>" + after) + " order by id");
        more = q->RecordCount() == kConvertPiece;
        for (; !q->Eof(); q->Next()) {
          if ((ended = ProgramEnding())) break;
          const AnsiString name = q->FieldByName("姓名")->AsString();
          SetCaption(name);
          q->Edit();
          TField* full = q->FieldByName("fullpy");
          full->SetAsString(ColumnPinyin(full, name, 1));
          TField* initials = q->FieldByName("py");
          initials->SetAsString(ColumnPinyin(initials, name, 4));
          q->Post();
          ++converted;
          after = q->FieldByName("id")->AsString();
        }
        more = more && !ended;
      }
      if (!ended) {
        con1->CommitTrans();
        committed = true;
      }
    } catch (Exception& e) {
      ended = ProgramEnding();
      why = DiskErrorReason(e);
    }
  }
  // An ending program has no key to answer and nobody to tell.
  if (ended) return;
  // The search copy takes in every row's new pinyin as part of this long command, rather
  // than at the first key after it when the message below is answered before the program
  // falls idle.
  RunAllIdleWork();
  // Stored, though the disk failed after: told as done, with what the disk reported. It
  // was told as nothing converted.
  const AnsiString unsynced = UnsyncedCommitReason(con1);
  if (committed) {
    ShowMessage(unsynced.empty() ? AnsiString(SConverted)
                                 : Format(SStoredDiskFailed, {AnsiString(SConverted), unsynced}));
    return;
  }
  ShowMessage(AnsiString(SConvertFailed) +
              Format(SConvertFailedWhy, {why, kept && converted > 0 ? Format(SConvertKeptRows, {converted})
                                                                    : AnsiString(SConvertKeptNone)}));
}

void Tfrm_main::N_setClick(TObject*) {
  TModalResult result;
  {
    TOwned<Tfrm_set> set(TCustomForm::Create<Tfrm_set>(nullptr));
    result = set->ShowModal();
  }
  if (result == mrOk) edtChange(nullptr);
}

void Tfrm_main::N_aboutClick(TObject*) {
  Application->MessageBox(AnsiString(kAbout) + kHomepageAddress, "关于", MB_OK | MB_ICONINFORMATION);
}

void Tfrm_main::N1Click(TObject*) { OpenOnDesktop(kHomepageAddress); }

void Tfrm_main::N_helpClick(TObject*) {
  // The program directory's help, whatever the working directory is.
  const AnsiString help = AppDir + "说明.txt";
  if (FileExists(help)) OpenOnDesktop(help);
  else ShowMessage(SNoHelp);
}

void Tfrm_main::N_exitClick(TObject*) { Close(); }
