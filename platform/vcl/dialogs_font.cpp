// The font dialog: the installed fonts, the style, the size in points, the effects and
// the colour, with a sample of the choice.
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/dialogs_internal.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"

#include <algorithm>

using namespace dialogs_detail;

namespace {

// Lets the user choose a font's name, style, size, effects and colour on a modal form and copies
// the result into the font of the TFontDialog. Build fills the controls from that font and
// connects the handlers, which end in UpdateSample to show the current state. The name and size
// edits and their lists follow each other, with syncing_ stopping the echo. OK and Apply both go
// through Choice, which checks the input and makes the complete font. Apply assigns it at once,
// while OK only closes the form and Execute then calls Choice again for the result.
struct TNamedColor {
  TColor color;
  const char* name;
};

// Build copies the table in this order into the combo and colors_, so a position here is the index
// in both, and a custom colour becomes index 16.
const TNamedColor kBasicColors[16] = {
    {clBlack, "黑色"},  {clMaroon, "褐红色"},  {clGreen, "绿色"},  {clOlive, "橄榄色"},
    {clNavy, "深蓝色"}, {clPurple, "紫色"},    {clTeal, "深青色"}, {clGray, "灰色"},
    {clSilver, "银色"}, {clRed, "红色"},       {clLime, "酸橙色"}, {clYellow, "黄色"},
    {clBlue, "蓝色"},   {clFuchsia, "紫红色"}, {clAqua, "水绿色"}, {clWhite, "白色"},
};

// Only suggestions: the edit takes other sizes too, such as 13.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// In the order regular, italic, bold, bold italic.
const char* const kStyleNames[4] = {"常规", "倾斜", "粗体", "粗偏斜体"};

// The two numbers are the bounds that Choice worked out.
const char* const SSizeRange = "大小必须介于 %d 和 %d 磅之间。";
const char* const SNoFont = "没有该名称的字体。\n请从字体列表中选择字体。";
const char* const SSampleText = "AaBbYyZz 汉字示例";

// The sample: the chosen font's text in a sunken frame.
class TFontSample : public TGraphicControl {
  BRI_CLASS(TFontSample, TGraphicControl)
 public:
  // The sample needs a font of its own; following the parent's font would undo what UpdateSample
  // sets.
  explicit TFontSample(TComponent* AOwner) : TGraphicControl(AOwner) { SetParentFont(false); }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r(0, 0, Width(), Height());
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // DrawEdge takes a RECT it may write to, so it gets a copy.
    RECT edge = r;
    DrawEdge(c->Handle(), &edge, EDGE_SUNKEN, BF_RECT);
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    // Two pixels on each side keep the text off the sunken edge.
    RECT text = TRect(2, 2, Width() - 2, Height() - 2);
    // DT_VCENTER works only together with DT_SINGLELINE. A text too wide for the frame is cut off
    // at this rectangle.
    DrawTextA(c->Handle(), SSampleText, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c->Brush()->SetStyle(bsSolid);
  }
};

}  // namespace

class TFontDialogForm : public TForm {
  BRI_CLASS(TFontDialogForm, TForm)
 public:
  // Build has to run before anything else, as the other methods use dialog_ and the controls.
  explicit TFontDialogForm(TComponent* AOwner) : TForm(AOwner) {}
  void Build(TFontDialog* Dialog);
  // The choice as a font; false (with a message) when the size or name is not accepted.
  bool Choice(TFont* Into);

 private:
  void NameEditChange(TObject*);
  void NameListClick(TObject*);
  void SizeEditChange(TObject*);
  void SizeListClick(TObject*);
  // For the controls that have no partner to keep in step: style, effects and colour.
  void AnyChange(TObject*) { UpdateSample(); }
  void OKClick(TObject*);
  void ApplyClick(TObject*);
  void DrawColor(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void UpdateSample();
  TFontStyles Styles() const;
  TColor ChosenColor() const;

  // Not owned. Its font supplies what the form does not offer, and only ApplyClick writes to it
  // from here.
  TFontDialog* dialog_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TListBox* nameList_ = nullptr;
  TListBox* styleList_ = nullptr;
  TEdit* sizeEdit_ = nullptr;
  TListBox* sizeList_ = nullptr;
  // This box, the underline box and the colour combo stay null without fdEffects; Styles and
  // ChosenColor test for that.
  TCheckBox* strikeOut_ = nullptr;
  TCheckBox* underline_ = nullptr;
  TComboBox* colorCombo_ = nullptr;
  // The colour of each combo item, by the same index.
  std::vector<TColor> colors_;
  TFontSample* sample_ = nullptr;
  // True while code changes a control, so that its partner's handler does not answer. Typing "ar"
  // may select "Arial" in the list; if that came back as a click, NameListClick would overwrite
  // the half-typed text.
  bool syncing_ = false;
};

void TFontDialogForm::Build(TFontDialog* Dialog) {
  dialog_ = Dialog;
  // The component's own font, only read here, so Cancel has nothing to undo.
  TFont* font = Dialog->Font();
  const TFontDialogOptions opts = Dialog->Options();
  SetBorderStyle(bsDialog);
  SetCaption("字体");
  SetMessageFont(Font());
  const int left = 8, styleX = 184, sizeX = 304, buttonX = 372, buttonW = 72, top = 8;

  // Called after the field exists, because the label passes its accelerator on to it.
  auto label = [&](const char* name, const char* caption, int x, int y, TWinControl* focus) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetCaption(caption);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetFocusControl(focus);
    l->SetParent(this);
  };
  auto listBox = [&](const char* name, int x, int y, int w, int h) {
    auto* l = new TListBox(this);
    l->SetName(name);
    l->SetBounds(x, y, w, h);
    l->SetParent(this);
    return l;
  };

  nameEdit_ = new TEdit(this);
  nameEdit_->SetName("NameEdit");
  nameEdit_->SetBounds(left, top + 16, 168, 21);
  nameEdit_->SetParent(this);
  label("NameLabel", "字体(&F):", left, top, nameEdit_);
  nameList_ = listBox("NameList", left, top + 39, 168, 120);
  // This list is also what Choice looks names up in when the font has to exist.
  nameList_->Items()->Assign(Screen->Fonts());

  styleList_ = listBox("StyleList", styleX, top + 16, 112, 143);
  label("StyleLabel", "字形(&Y):", styleX, top, styleList_);
  for (const char* s : kStyleNames) styleList_->Items()->Add(s);

  sizeEdit_ = new TEdit(this);
  sizeEdit_->SetName("SizeEdit");
  sizeEdit_->SetBounds(sizeX, top + 16, 60, 21);
  sizeEdit_->SetParent(this);
  label("SizeLabel", "大小(&S):", sizeX, top, sizeEdit_);
  sizeList_ = listBox("SizeList", sizeX, top + 39, 60, 120);
  // A limit of 0 or less counts as not set. With fdLimitSize and the limits 10 and 20 the list
  // offers 10, 11, 12, 14, 16, 18 and 20.
  for (int s : kSizes)
    if (!opts.Contains(fdLimitSize) || ((Dialog->MinFontSize() <= 0 || s >= Dialog->MinFontSize()) &&
                                        (Dialog->MaxFontSize() <= 0 || s <= Dialog->MaxFontSize())))
      sizeList_->Items()->Add(IntToStr(s));

  // mrNone leaves the closing to OKClick, so a refused size or name keeps the form open.
  TButton* ok = AddButton(this, "OKButton", "确定", mrNone);
  ok->SetBounds(buttonX, top + 16, buttonW, 23);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent(this, &TFontDialogForm::OKClick);
  TButton* cancel = AddButton(this, "CancelButton", "取消", mrCancel);
  cancel->SetBounds(buttonX, top + 46, buttonW, 23);
  cancel->SetCancel(true);
  if (opts.Contains(fdApplyButton)) {
    TButton* apply = AddButton(this, "ApplyButton", "应用(&A)", mrNone);
    apply->SetBounds(buttonX, top + 76, buttonW, 23);
    apply->OnClick = TNotifyEvent(this, &TFontDialogForm::ApplyClick);
  }

  int groupY = top + 168;
  if (opts.Contains(fdEffects)) {
    auto* effects = new TGroupBox(this);
    effects->SetName("EffectsGroup");
    effects->SetCaption("效果");
    effects->SetBounds(left, groupY, 168, 112);
    effects->SetParent(this);
    strikeOut_ = new TCheckBox(this);
    strikeOut_->SetName("StrikeOutCheck");
    strikeOut_->SetCaption("删除线(&K)");
    strikeOut_->SetBounds(10, 18, 140, 17);
    // The parent is the group box, so these positions count from its corner and not from the
    // form's.
    strikeOut_->SetParent(effects);
    underline_ = new TCheckBox(this);
    underline_->SetName("UnderlineCheck");
    underline_->SetCaption("下划线(&U)");
    underline_->SetBounds(10, 38, 140, 17);
    underline_->SetParent(effects);
    colorCombo_ = new TComboBox(this);
    colorCombo_->SetName("ColorCombo");
    colorCombo_->SetStyle(csOwnerDrawFixed);
    colorCombo_->SetBounds(10, 80, 146, 22);
    colorCombo_->SetParent(effects);
    auto* colorLabel = new TLabel(this);
    colorLabel->SetName("ColorLabel");
    colorLabel->SetCaption("颜色(&C):");
    colorLabel->SetBounds(10, 62, 100, 15);
    colorLabel->SetFocusControl(colorCombo_);
    colorLabel->SetParent(effects);
    for (const TNamedColor& c : kBasicColors) {
      colors_.push_back(c.color);
      colorCombo_->Items()->Add(c.name);
    }
    // Turns a system colour into its plain value, so that black window text, for example, is found
    // as black in the table. With fdEffects, OK then stores this plain value.
    TColor current = ColorToRGB(font->Color());
    auto it = std::find(colors_.begin(), colors_.end(), current);
    if (it == colors_.end()) {
      // A colour that is none of the sixteen stays on offer as it is.
      colors_.push_back(current);
      colorCombo_->Items()->Add("自定义");
      // push_back may have moved the elements, so the iterator is taken anew.
      it = colors_.end() - 1;
    }
    colorCombo_->SetItemIndex(static_cast<int>(it - colors_.begin()));
    colorCombo_->OnDrawItem = TDrawItemEvent(this, &TFontDialogForm::DrawColor);
    strikeOut_->SetChecked(font->Style().Contains(fsStrikeOut));
    underline_->SetChecked(font->Style().Contains(fsUnderline));
    // Connected after the boxes have their state: an earlier click event would reach UpdateSample
    // while sample_ is still null.
    strikeOut_->OnClick = TNotifyEvent(this, &TFontDialogForm::AnyChange);
    underline_->OnClick = TNotifyEvent(this, &TFontDialogForm::AnyChange);
    colorCombo_->OnChange = TNotifyEvent(this, &TFontDialogForm::AnyChange);
  }

  auto* sampleGroup = new TGroupBox(this);
  sampleGroup->SetName("SampleGroup");
  sampleGroup->SetCaption("示例");
  // Without the effects group the sample moves to its place at the left. Beside it, the sample
  // ends at 184 + 180 = 364, 8 pixels before the buttons.
  sampleGroup->SetBounds(opts.Contains(fdEffects) ? styleX : left, groupY, 180, 112);
  sampleGroup->SetParent(this);
  sample_ = new TFontSample(this);
  sample_->SetName("Sample");
  sample_->SetBounds(8, 20, 164, 82);
  sample_->SetParent(sampleGroup);
  // Gives 372 + 72 + 8 = 452 by 176 + 112 + 8 = 296 pixels.
  SetClientSize(buttonX + buttonW + left, groupY + 112 + left);

  // The current font.
  syncing_ = true;
  nameEdit_->SetText(font->Name());
  int ni = nameList_->Items()->IndexOf(font->Name());
  // A font that is not installed gives -1: no row is selected, but the edit keeps its name.
  nameList_->SetItemIndex(ni);
  bool bold = font->Style().Contains(fsBold), italic = font->Style().Contains(fsItalic);
  // Bold counts 2 and italic 1, which gives the order of kStyleNames: bold italic is 3. Styles
  // turns the index back.
  styleList_->SetItemIndex((bold ? 2 : 0) + (italic ? 1 : 0));
  sizeEdit_->SetText(IntToStr(font->Size()));
  sizeList_->SetItemIndex(sizeList_->Items()->IndexOf(IntToStr(font->Size())));
  syncing_ = false;

  // These handlers are connected only now, so filling in the current font does not run them, and
  // UpdateSample is called once by hand below.
  nameEdit_->OnChange = TNotifyEvent(this, &TFontDialogForm::NameEditChange);
  nameList_->OnClick = TNotifyEvent(this, &TFontDialogForm::NameListClick);
  styleList_->OnClick = TNotifyEvent(this, &TFontDialogForm::AnyChange);
  sizeEdit_->OnChange = TNotifyEvent(this, &TFontDialogForm::SizeEditChange);
  sizeList_->OnClick = TNotifyEvent(this, &TFontDialogForm::SizeListClick);
  UpdateSample();
  SetActiveControl(nameEdit_);
}

void TFontDialogForm::NameEditChange(TObject*) {
  if (syncing_) return;
  // The list follows the typing: the first font that starts with the text.
  AnsiString typed = nameEdit_->Text();
  int found = -1;
  // The test of typed belongs to the loop because every name starts with an empty text; an emptied
  // edit must select nothing.
  for (int i = 0; i < nameList_->Items()->Count() && !typed.empty(); ++i) {
    AnsiString item = nameList_->Items()->Strings(i);
    // Letter case is ignored, and the length test rejects names shorter than the text.
    if (item.size() >= typed.size() && AnsiSameText(item.substr(0, typed.size()), typed)) {
      found = i;
      break;
    }
  }
  syncing_ = true;
  // -1 clears the selection when no name fits, so the list never marks a font that differs from
  // the typing.
  nameList_->SetItemIndex(found);
  syncing_ = false;
  UpdateSample();
}

void TFontDialogForm::NameListClick(TObject*) {
  // Without a selected row there is no name to copy.
  if (syncing_ || nameList_->ItemIndex() < 0) return;
  syncing_ = true;
  nameEdit_->SetText(nameList_->Items()->Strings(nameList_->ItemIndex()));
  syncing_ = false;
  UpdateSample();
}

void TFontDialogForm::SizeEditChange(TObject*) {
  if (syncing_) return;
  syncing_ = true;
  // Compares the text, not the number: "12" selects its row, while "13" or "012" clears the
  // selection.
  sizeList_->SetItemIndex(sizeList_->Items()->IndexOf(Trim(sizeEdit_->Text())));
  syncing_ = false;
  UpdateSample();
}

void TFontDialogForm::SizeListClick(TObject*) {
  if (syncing_ || sizeList_->ItemIndex() < 0) return;
  syncing_ = true;
  sizeEdit_->SetText(sizeList_->Items()->Strings(sizeList_->ItemIndex()));
  syncing_ = false;
  UpdateSample();
}

TFontStyles TFontDialogForm::Styles() const {
  TFontStyles s;
  int i = styleList_->ItemIndex();
  // Index 3 is in both tests, and -1 in neither, which leaves the font regular.
  if (i == 1 || i == 3) s.Include(fsItalic);
  if (i == 2 || i == 3) s.Include(fsBold);
  if (strikeOut_ && strikeOut_->Checked()) s.Include(fsStrikeOut);
  if (underline_ && underline_->Checked()) s.Include(fsUnderline);
  return s;
}

TColor TFontDialogForm::ChosenColor() const {
  // Without the combo or a selection the font's own colour is shown.
  int i = colorCombo_ ? colorCombo_->ItemIndex() : -1;
  return i >= 0 && i < static_cast<int>(colors_.size()) ? colors_[i] : dialog_->Font()->Color();
}

void TFontDialogForm::UpdateSample() {
  TFont* f = sample_->Font();
  AnsiString name = Trim(nameEdit_->Text());
  // Runs on half-typed input too, so an empty name or an unusable size leaves the sample's last
  // value and shows no message; complaining is left to Choice.
  if (!name.empty()) f->SetName(name);
  int size;
  // TryStrToInt has to stay first, since size has no value until it succeeds. The upper bound is
  // the one Choice uses without a limit.
  if (TryStrToInt(Trim(sizeEdit_->Text()), size) && size > 0 && size <= 1638) f->SetSize(size);
  f->SetStyle(Styles());
  f->SetColor(ChosenColor());
  sample_->Invalidate();
}

void TFontDialogForm::DrawColor(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* c = colorCombo_->Canvas();
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : clWindow);
  c->FillRect(Rect);
  if (Index < 0 || Index >= static_cast<int>(colors_.size())) return;
  // The swatch is 22 pixels wide and the name starts 4 pixels after it, at Left + 28.
  TRect swatch(Rect.Left + 2, Rect.Top + 2, Rect.Left + 24, Rect.Bottom - 2);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(colors_[Index]);
  c->Rectangle(swatch);
  // Keeps the text from painting over the row in the swatch's colour, which the brush still has.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : clWindowText);
  AnsiString name = colorCombo_->Items()->Strings(Index);
  c->TextOut(swatch.Right + 4, Rect.Top + (Rect.Height() - c->TextHeight(name)) / 2, name);
  c->Brush()->SetStyle(bsSolid);
}

bool TFontDialogForm::Choice(TFont* Into) {
  const TFontDialogOptions opts = dialog_->Options();
  // The bounds without fdLimitSize. A limit that is set replaces its bound, so a minimum of 10
  // alone accepts 10 to 1638.
  int lo = 1, hi = 1638;
  if (opts.Contains(fdLimitSize)) {
    if (dialog_->MinFontSize() > 0) lo = dialog_->MinFontSize();
    if (dialog_->MaxFontSize() > 0) hi = dialog_->MaxFontSize();
  }
  int size;
  // An empty or non-numeric size gets the same message as one out of range. Into is not touched
  // before all checks have passed.
  if (!TryStrToInt(Trim(sizeEdit_->Text()), size) || size < lo || size > hi) {
    Application->MessageBox(Format(SSizeRange, {lo, hi}), Caption(), MB_OK | MB_ICONWARNING);
    // Puts the user back into the field to correct.
    sizeEdit_->SetFocus();
    return false;
  }
  AnsiString name = Trim(nameEdit_->Text());
  // An empty name is always refused, an unknown one only with fdForceFontExist; otherwise it is
  // passed on as typed.
  if (name.empty() || (opts.Contains(fdForceFontExist) && nameList_->Items()->IndexOf(name) < 0)) {
    Application->MessageBox(SNoFont, Caption(), MB_OK | MB_ICONWARNING);
    nameEdit_->SetFocus();
    return false;
  }
  // The list's spelling of a name typed in other letter case.
  if (int i = nameList_->Items()->IndexOf(name); i >= 0) name = nameList_->Items()->Strings(i);
  TFontStyles styles = Styles();
  // Styles found no check boxes here and returned bold and italic at most, so the other two are
  // taken from the current font.
  if (!opts.Contains(fdEffects)) {
    // Without the effects the font keeps its own underline, strike-out and colour.
    if (dialog_->Font()->Style().Contains(fsUnderline)) styles.Include(fsUnderline);
    if (dialog_->Font()->Style().Contains(fsStrikeOut)) styles.Include(fsStrikeOut);
  }
  // Comes first so that everything the form does not offer is carried over; the lines below then
  // replace the chosen parts.
  Into->Assign(dialog_->Font());
  Into->SetName(name);
  Into->SetSize(size);
  Into->SetStyle(styles);
  if (opts.Contains(fdEffects)) Into->SetColor(ChosenColor());
  return true;
}

void TFontDialogForm::OKClick(TObject*) {
  // The font is a scratch one: Choice is called here just for its checks and messages, and Execute
  // fetches the values afterwards.
  if (Choice(MakeOwned<TFont>().get())) SetModalResult(mrOk);
}

void TFontDialogForm::ApplyClick(TObject*) {
  auto f = MakeOwned<TFont>();
  if (Choice(f.get())) {
    // Assigned before the event, so the handler finds the choice in Font. The form stays open, and
    // a later Cancel does not take the applied font back.
    dialog_->Font()->Assign(f.get());
    if (dialog_->OnApply) dialog_->OnApply(dialog_, Handle());
  }
}

// ---------------------------------------------------------------------------------
// TFontDialog

void TFontDialog::Publish(TPublisher<TFontDialog>& p) {
  p.Object("Font", &TFontDialog::Font);
  // The defaults here match the initial values of the fields and have to change with them.
  p.Prop("Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen);
  p.Prop("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
  p.Prop("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
  p.Prop("Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects}.Mask());
  p.Event("OnApply", &TFontDialog::OnApply);
}

// Owned for the life of the component. SetFont copies into this object, so a pointer from Font()
// stays valid until the destructor.
TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(new TFont) {}

TFontDialog::~TFontDialog() {
  // Runs while font_ still exists.
  BeforeDestructionOnce();
  font_->Free();
}

bool TFontDialog::Execute() {
  auto form = MakeOwned<TFontDialogForm>(Application);
  form->Build(this);
  PlaceForm(form.get(), -1, -1);
  const bool ok = RunForm(form.get());
  if (ok) {
    auto f = MakeOwned<TFont>();
    // The form is closed but still alive, and its controls hold what OKClick has just checked, so
    // Choice passes again. It fills a separate font because it reads font_ while building the
    // result.
    form->Choice(f.get());
    font_->Assign(f.get());
  }
  return ok;
}
