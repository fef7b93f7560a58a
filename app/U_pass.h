// The password dialog: the key of the enciphered book as three groups of four digits.
#pragma once

#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

// Told when a box holds no number of one to four digits; %d is the box, 1 to 3.
extern const char* const SKeyGroupInvalid;  // "密码第%d组须为1至4位数字!"

class Tfrm_pass : public TForm {
  BRI_CLASS(Tfrm_pass, TForm)
 public:
  explicit Tfrm_pass(TComponent* AOwner) : TForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  void FormShow(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char& Key);
  void Edit1Change(TObject* Sender);
  void Edit2Change(TObject* Sender);
  // Fills FileKey; a box without a number keeps the dialog open.
  void Button1Click(TObject* Sender);

  static void Publish(TPublisher<Tfrm_pass>& p);
};
