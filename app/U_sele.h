// The name selection dialog: a number typed into the search box goes into a new contact
// or into one chosen from the list.
#pragma once

#include "platform/data/adodb.h"
#include "platform/vcl/forms.h"

class TRzButton;
class TRzListBox;

extern const char* const SChooseFirst;  // "请先选择！"

class Tfrm_sele : public TForm {
  BRI_CLASS(Tfrm_sele, TForm)
 public:
  explicit Tfrm_sele(TComponent* AOwner) : TForm(AOwner) {}

  TRzListBox* ListBox = nullptr;
  TRzButton* btn_ok1 = nullptr;
  TRzButton* btn_cancel1 = nullptr;
  TADOQuery* qry1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // EditTarget := the chosen item ("新建" or a name).
  void btn_ok1Click(TObject* Sender);

  static void Publish(TPublisher<Tfrm_sele>& p);
};
