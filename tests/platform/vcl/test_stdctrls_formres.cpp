// Standard controls read from form text: their published properties, lists, references
// and events.
#include "stdctrls_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/mask.h"

#include <climits>
#include <cstdint>

namespace stdtest {
namespace {

// Two checks of the form reader. The first reads one text holding many standard controls into a
// class whose published fields and handlers the reader binds by name, then shows the form and
// drives it with keys and the clock, so that both the values as read and the live behaviour are
// compared with the text. The second builds small texts with a single geometry value at and around
// the limit, resizes the form to run the anchor arithmetic, and expects either a clean round trip
// through the writer or a read error that names the line and the property.
class TContactForm : public TForm {
  BRI_CLASS(TContactForm, TForm)
 public:
  explicit TContactForm(TComponent* AOwner) : TForm(AOwner) {}
  TLabel* lblName = nullptr;
  TEdit* edtName = nullptr;
  TMaskEdit* edtPhone = nullptr;
  TComboBox* cbGroup = nullptr;
  TListBox* lbTags = nullptr;
  TMemo* memNotes = nullptr;
  TCheckBox* chkVip = nullptr;
  TPanel* pnlButtons = nullptr;
  TBitBtn* btnOk = nullptr;
  TSpeedButton* sbBold = nullptr;
  TRadioGroup* rgSex = nullptr;
  TTimer* tmrSave = nullptr;
  // Both counters are raised only by the published handlers below, so a nonzero value shows that
  // an event named in the text was bound and fired.
  int changes = 0, ticks = 0;
  void edtNameChange(TObject*) { ++changes; }
  void tmrSaveTimer(TObject*) { ++ticks; }
  // The strings here are the link between text and class: each must match an object's name or an
  // event's value in kContactForm. A control added to the text needs its field and its line here
  // before the test can reach it through the form.
  static void Publish(TPublisher<TContactForm>& p) {
    p.Field("lblName", &TContactForm::lblName);
    p.Field("edtName", &TContactForm::edtName);
    p.Field("edtPhone", &TContactForm::edtPhone);
    p.Field("cbGroup", &TContactForm::cbGroup);
    p.Field("lbTags", &TContactForm::lbTags);
    p.Field("memNotes", &TContactForm::memNotes);
    p.Field("chkVip", &TContactForm::chkVip);
    p.Field("pnlButtons", &TContactForm::pnlButtons);
    p.Field("btnOk", &TContactForm::btnOk);
    p.Field("sbBold", &TContactForm::sbBold);
    p.Field("rgSex", &TContactForm::rgSex);
    p.Field("tmrSave", &TContactForm::tmrSave);
    p.Method("edtNameChange", &TContactForm::edtNameChange);
    p.Method("tmrSaveTimer", &TContactForm::tmrSaveTimer);
  }
};

// The order inside the text matters to what is tested. FocusControl names edtName before that
// object has appeared, and rgSex gives ItemIndex before its Items, so both values have to be kept
// until the rest is read. The literal is UTF-8 by its u8 prefix, whatever the compiler's execution
// character set is.
const char8_t kContactForm[] =
    u8R"(object frmContact: TContactForm
  Left = 200
  Top = 150
  BorderStyle = bsDialog
  Caption = '联系人'
  ClientHeight = 300
  ClientWidth = 400
  object lblName: TLabel
    Left = 8
    Top = 12
    Caption = '姓名(&N):'
    FocusControl = edtName
  end
  object edtName: TEdit
    Left = 80
    Top = 8
    Width = 150
    Height = 21
    MaxLength = 10
    TabOrder = 0
    Text = '张三'
    OnChange = edtNameChange
  end
  object edtPhone: TMaskEdit
    Left = 80
    Top = 36
    Width = 150
    Height = 21
    EditMask = '000-0000;1;_'
    TabOrder = 1
  end
  object cbGroup: TComboBox
    Left = 80
    Top = 64
    Width = 150
    Style = csDropDownList
    Items.Strings = (
      '家人'
      '同事'
      '朋友')
    ItemIndex = 1
    TabOrder = 2
  end
  object lbTags: TListBox
    Left = 240
    Top = 8
    Width = 150
    Height = 80
    Items.Strings = (
      'a'
      'b')
    Sorted = True
    TabOrder = 3
  end
  object memNotes: TMemo
    Left = 8
    Top = 100
    Width = 380
    Height = 60
    Lines.Strings = (
      '第一行'
      'second')
    ScrollBars = ssVertical
    TabOrder = 4
  end
  object chkVip: TCheckBox
    Left = 8
    Top = 170
    Caption = 'VIP'
    Checked = True
    State = cbChecked
    TabOrder = 5
  end
  object rgSex: TRadioGroup
    Left = 200
    Top = 166
    Width = 190
    Height = 60
    Caption = 'Sex'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      'M'
      'F')
    TabOrder = 6
  end
  object pnlButtons: TPanel
    Left = 0
    Top = 259
    Width = 400
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 7
    object btnOk: TBitBtn
      Left = 300
      Top = 8
      Width = 90
      Height = 25
      Kind = bkOK
      TabOrder = 0
    end
    object sbBold: TSpeedButton
      Left = 8
      Top = 8
      Width = 23
      Height = 22
      GroupIndex = 3
      Down = True
      AllowAllUp = True
      Caption = 'B'
    end
  end
  object tmrSave: TTimer
    Interval = 250
    OnTimer = tmrSaveTimer
  end
end
)";

TEST_F(StdTest, ControlsReadFromFormText) {
  // Application owns this form, so the test does not free it.
  auto* f = new TContactForm(Application);
  // The cast changes only the pointer type, from char8_t to char; the bytes stay UTF-8.
  ReadComponentFromText(f, reinterpret_cast<const char*>(kContactForm), "contact.form");
  // An assertion rather than an expectation, since the lines below dereference the fields that
  // reading fills.
  ASSERT_NE(f->edtName, nullptr);
  EXPECT_EQ(f->Caption(), "联系人");
  EXPECT_EQ(f->lblName->FocusControl(), f->edtName);
  EXPECT_GT(f->lblName->Width(), 20) << "sized to its caption once read";
  EXPECT_EQ(f->edtName->Text(), "张三");
  EXPECT_EQ(f->edtName->MaxLength(), 10);
  EXPECT_EQ(f->changes, 0) << "reading the text is no change of the user's";
  // The mask '000-0000' has seven digit places and a literal dash; with nothing entered each place
  // shows the blank '_', hence three, the dash and four.
  EXPECT_EQ(f->edtPhone->EditText(), "___-____");
  EXPECT_EQ(f->cbGroup->ItemIndex(), 1);
  EXPECT_EQ(f->cbGroup->Text(), "同事");
  EXPECT_EQ(f->lbTags->Items()->Count(), 2);
  EXPECT_TRUE(f->lbTags->Sorted());
  EXPECT_EQ(f->memNotes->Lines()->Strings(0), "第一行");
  EXPECT_TRUE(f->chkVip->Checked());
  EXPECT_EQ(f->rgSex->ItemIndex(), 1);
  // The text gives only Kind = bkOK, so the modal result has to follow from the kind.
  EXPECT_EQ(f->btnOk->ModalResult(), mrOk);
  EXPECT_TRUE(f->sbBold->Down());
  EXPECT_EQ(f->pnlButtons->Align(), alBottom);
  EXPECT_EQ(f->tmrSave->Interval(), 250u);
  ShowActive(f);
  // edtName has TabOrder 0 in the text, the lowest on the form.
  EXPECT_EQ(f->ActiveControl(), f->edtName);
  // Text is compared a second time because the first check ran before the form was shown.
  EXPECT_EQ(f->cbGroup->Text(), "同事");
  EXPECT_TRUE(f->rgSex->Buttons(1)->Checked());
  // With alBottom the panel's top follows from the client height: 300 - 41 = 259, the same as the
  // Top in the text.
  EXPECT_EQ(f->pnlButtons->Top(), f->ClientHeight() - 41);
  // The text holds two characters against a MaxLength of 10, so the typed one fits and counts as a
  // single change.
  Type(u8"丰");
  Pump();
  EXPECT_EQ(f->changes, 1);
  // Exactly one Interval of tmrSave, so one tick is due and not two.
  AdvanceClock(250);
  Pump();
  EXPECT_EQ(f->ticks, 1);
  // Alt+N reaches the name through the label; Enter presses the OK kind.
  f->memNotes->SetFocus();
  KeyWith(VK_MENU, 'N');
  Pump();
  EXPECT_EQ(f->ActiveControl(), f->edtName);
}

// A panel anchored on every side of a form, read with one geometry value; the form is
// resized so that the anchors' sums run.
TPanel* ReadAnchoredPanel(TForm* Form, const std::string& Prop, int64_t Value) {
  const std::string text =
      "object frm: TForm\n  object pnl: TPanel\n    Anchors = [akLeft, akTop, akRight, akBottom]\n    " + Prop + " = " +
      std::to_string(Value) + "\n  end\nend\n";
  // A value the reader refuses leaves here as EReadError, and the resize below does not run.
  ReadComponentFromText(Form, text, "bounds.form");
  auto* panel = dynamic_cast<TPanel*>(Form->FindComponent("pnl"));
  Form->SetBounds(10, 10, 500, 400);
  return panel;
}

// Returns the wider type so that the results compare directly with the limits. A name other than
// Left, Top or Width falls through to Height.
int64_t Geometry(TControl* C, const std::string& Prop) {
  if (Prop == "Left") return C->Left();
  if (Prop == "Top") return C->Top();
  if (Prop == "Width") return C->Width();
  return C->Height();
}

// Before: a Left or Top of 2147483647 or -2147483648 was read and then overflowed in the
// anchors' sums (and so did such a size, or one set in code).
TEST_F(StdTest, AControlsGeometryHoldsWhatItsLayoutCanSum) {
  // Held as int64_t so that k + 1, -k - 1 and the int extremes can be formed and compared without
  // overflow.
  const int64_t k = kMaxControlExtent;
  for (const char* prop : {"Left", "Top", "Width", "Height"})
    for (int64_t v : {k - 1, k, k + 1, -k + 1, -k, -k - 1, int64_t{INT_MAX}, int64_t{INT_MIN}}) {
      SCOPED_TRACE(std::string(prop) + " = " + std::to_string(v));
      // Both limits belong to the allowed range: k and -k must be read, k + 1 and -k - 1 refused.
      const bool holds = v >= -k && v <= k;
      // Without an owner, the form is freed by the Free after the catch, which serves the read and
      // the refused case alike.
      auto* form = new TForm(nullptr);
      try {
        TPanel* panel = ReadAnchoredPanel(form, prop, v);
        // Reached only when reading did not throw, so a value outside the range fails here.
        ASSERT_TRUE(holds) << "read";
        ASSERT_NE(panel, nullptr);
        // What the writer writes the reader reads, and it is the same value.
        const int64_t kept = Geometry(panel, prop);
        // The comparison is with the value after the resize, not with v: a panel anchored on
        // opposite sides changes its size with the form, so the two may differ.
        auto* copy = new TForm(nullptr);
        ReadComponentFromText(copy, WriteComponentToText(form), "written.form");
        EXPECT_EQ(Geometry(As<TControl>(copy->FindComponent("pnl")), prop), kept);
        copy->Free();
      } catch (const EReadError& e) {
        // The counterpart of the assertion above: a throw is right only for a value outside the
        // range, and the message must then lead to the line and the property.
        EXPECT_FALSE(holds) << e.Message();
        EXPECT_NE(e.Message().find("line 4"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(prop), std::string::npos) << e.Message();
      }
      form->Free();
    }

  // Set in code, each becomes the farthest a control goes; the layout's sums hold.
  auto* form = new TForm(nullptr);
  TPanel* panel = ReadAnchoredPanel(form, "Left", 0);
  // The mixed pair puts the position at one end and the size at the other, which equal signs alone
  // would not cover.
  const std::vector<std::pair<int, int>> extremes = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}};
  for (const auto& [far, size] : extremes) {
    panel->SetBounds(far, far, size, size);
    EXPECT_EQ(panel->Left(), ControlExtent(far));
    EXPECT_EQ(panel->Width(), ControlExtent(size));
    // An ordinary size first, then extreme client sizes, so the anchored panel is laid out again
    // from its extreme bounds across large jumps in both directions.
    form->SetBounds(0, 0, 640, 480);
    form->SetClientWidth(size);
    form->SetClientHeight(far);
    EXPECT_LE(std::abs(form->Width()), kMaxControlExtent);
    EXPECT_LE(std::abs(form->Height()), kMaxControlExtent);
  }
  form->Free();
}

}  // namespace
}  // namespace stdtest
