/*
 * Shows and edits pictures whose values are byte strings, in a live editor and in cells painted
 * without one. LoadPicture and SavePicture turn a value into a graphic and back, with the graphic
 * class taken from the properties and open to change by a handler. Changes to the live picture
 * arrive in PictureChanged, which applies transparency, resets scrolling, raises change events and
 * posts if asked; flags tell it whether a user command or a loaded value caused the change. Menu
 * items and shortcut keys share RunCommand. The menu images live from unit start to unit end.
 */
#include "cx/editors/popup/cxImage.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/jpeg.h"
#include "platform/win/messages.h"

#include <algorithm>
#include <cstring>

namespace {

// The header some stores put before a graphic's bytes: 1, 0x0100, the size that follows.
size_t GraphicHeaderLength(const AnsiString& AData) {
  // Fewer than 8 bytes cannot hold the header, and the copies below would read past the end.
  if (AData.size() < 8) return 0;
  uint16_t kind = 0, version = 0;
  uint32_t size = 0;
  // memcpy reads the fields without needing aligned data, in the machine's own byte order.
  std::memcpy(&kind, AData.data(), 2);
  std::memcpy(&version, AData.data() + 2, 2);
  std::memcpy(&size, AData.data() + 4, 4);
  // A 108-byte value with the fields 1, 0x0100 and 100 has a header, because 108 - 8 = 100. With
  // 99 in the size field the answer is 0, and all 108 bytes count as the graphic.
  return kind == 1 && version == 0x0100 && size == AData.size() - 8 ? 8 : 0;
}

// Owned by this unit: InitCxImage fills it and DoneCxImage frees it. Popup menus receive the
// pointer without taking ownership.
TImageList* g_cxImagePopupMenuImages = nullptr;

}  // namespace

BRI_RESOURCESTRING(scxSMenuItemCaptionCut, "Cu&t")
BRI_RESOURCESTRING(scxSMenuItemCaptionCopy, "&Copy")
BRI_RESOURCESTRING(scxSMenuItemCaptionPaste, "&Paste")
BRI_RESOURCESTRING(scxSMenuItemCaptionDelete, "&Delete")
BRI_RESOURCESTRING(scxSMenuItemCaptionLoad, "&Load...")
BRI_RESOURCESTRING(scxSMenuItemCaptionSave, "Save &As...")

TMemoryStreamReadOnly::TMemoryStreamReadOnly(const AnsiString& AData) {
  // The stream reads straight from the string's buffer, so the string must outlive the stream and
  // must not change meanwhile. The const_cast is there for SetPointer's signature.
  SetPointer(const_cast<char*>(AData.data()), static_cast<int64_t>(AData.size()));
}

std::vector<TGraphicClass>& GetGraphicClasses() {
  // Built on the first call, so another unit can register a class whatever the start order. The
  // built-in four have to stay in front: the first one is the default class, and DoneCxImage cuts
  // the list back to four.
  static std::vector<TGraphicClass> classes = {TBitmap::StaticClass(), TIcon::StaticClass(), TMetafile::StaticClass(),
                                               TJPEGImage::StaticClass()};
  return classes;
}

TCustomImageList* GetImagePopupMenuImages() { return g_cxImagePopupMenuImages; }

void RegisterGraphicClass(TGraphicClass AClass) {
  auto& classes = GetGraphicClasses();
  // Registering a class twice leaves one entry. New classes go to the end, behind the built-in
  // ones.
  if (std::find(classes.begin(), classes.end(), AClass) == classes.end()) classes.push_back(AClass);
}

TGraphicClass GetGraphicClassByName(const AnsiString& AClassName) {
  // The comparison ignores case, so "tbitmap" finds TBitmap. The first match in registration order
  // wins.
  for (TGraphicClass c : GetGraphicClasses())
    if (AnsiCompareText(c->ClassName(), AClassName) == 0) return c;
  return nullptr;
}

TGraphicClass GraphicClassOfName(const AnsiString& AClassName, TGraphicClass ACurrent) {
  // An empty name means no class, a known name its class, and an unknown name keeps the current
  // one. With TIcon current, "" gives null, "TJPEGImage" gives that class and "TFoo" leaves TIcon.
  if (AClassName.empty()) return nullptr;
  TGraphicClass c = GetGraphicClassByName(AClassName);
  return c ? c : ACurrent;
}

void LoadPicture(TPicture* APicture, TGraphicClass AClass, const Variant& AValue) {
  // Null and any other value that is not a string clear the picture, so nothing of a previous
  // record stays visible.
  if (!VarIsStr(AValue)) {
    APicture->SetGraphic(nullptr);
    return;
  }
  const AnsiString data = VarToStr(AValue);
  if (data.empty()) {
    APicture->SetGraphic(nullptr);
    return;
  }
  const size_t skip = GraphicHeaderLength(data);
  // Must be declared before the stream, which reads from this buffer and has to be destroyed
  // first.
  const AnsiString bytes = skip ? data.substr(skip) : data;
  // Stored values come from outside: what cannot be read is no picture.
  try {
    TMemoryStreamReadOnly stream(bytes);
    if (AClass) {
      // The new graphic is released at the end of this block, so the picture works on its own
      // copy. Loading is complete before the picture is touched.
      TOwned<TGraphic> graphic(As<TGraphic>(AClass->NewInstance(nullptr)));
      graphic->LoadFromStream(&stream);
      APicture->SetGraphic(graphic.get());
    } else {
      // With no class chosen, the bytes are read as a bitmap.
      APicture->Bitmap()->LoadFromStream(&stream);
    }
  } catch (const Exception&) {
    APicture->SetGraphic(nullptr);
  }
}

Variant SavePicture(TPicture* APicture) {
  TGraphic* graphic = APicture->Graphic();
  // An empty picture is saved as Null, which LoadPicture turns back into no picture. Other
  // graphics are saved as their plain bytes, without the 8-byte header.
  if (!graphic || graphic->Empty()) return Null();
  TMemoryStream stream;
  graphic->SaveToStream(&stream);
  return Variant(AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
}

// ---------------------------------------------------------------------------------
// TcxPopupMenuLayout

TcxPopupMenuLayout::~TcxPopupMenuLayout() { FreeObject(customGlyph_); }

void TcxPopupMenuLayout::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxPopupMenuLayout*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  menuItems_ = src->menuItems_;
  customCaption_ = src->customCaption_;
  // The source's field is passed directly, because its CustomMenuItemGlyph method would create an
  // empty bitmap in a source that has none. A null field clears the glyph here too.
  SetCustomMenuItemGlyph(src->customGlyph_);
}

TBitmap* TcxPopupMenuLayout::CustomMenuItemGlyph() {
  // Asking for the glyph creates it. To find out whether one exists, use HasCustomMenuItemGlyph
  // first, as RefreshMenu does.
  if (!customGlyph_) customGlyph_ = new TBitmap;
  return customGlyph_;
}

void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* Value) {
  // Null removes the glyph; otherwise its content is copied and Value stays with the caller.
  if (!Value) FreeAndNil(customGlyph_);
  else CustomMenuItemGlyph()->Assign(Value);
}

// ---------------------------------------------------------------------------------
// View info and view data

TcxImageViewInfo::TcxImageViewInfo() : ownPicture_(new TPicture) { Picture = ownPicture_; }

// Picture may point at the editor's picture, which is borrowed, so only ownPicture_ is freed.
TcxImageViewInfo::~TcxImageViewInfo() { FreeObject(ownPicture_); }

TRect TcxImageViewInfo::PictureRect() const {
  const TRect C = ClientRect;
  const int pw = Picture ? Picture->Width() : 0, ph = Picture ? Picture->Height() : 0;
  TRect R;
  // Both sizes must be above zero, since they are divisors below. An empty picture takes the
  // unstretched path.
  if (Stretch && pw > 0 && ph > 0) {
    // Cross-multiplying compares the proportions without division, and 64 bits keep the products
    // from overflowing. A 100 by 100 picture in a 200 by 100 area gives 20000 >= 10000, so the
    // height limits it: the width becomes 100 * 100 / 100 = 100, and centring then moves it right
    // by 50.
    if (static_cast<int64_t>(C.Width()) * ph >= static_cast<int64_t>(C.Height()) * pw)
      R = TRect(C.Left, C.Top, C.Left + static_cast<int>(static_cast<int64_t>(C.Height()) * pw / ph), C.Bottom);
    else R = TRect(C.Left, C.Top, C.Right, C.Top + static_cast<int>(static_cast<int64_t>(C.Width()) * ph / pw));
    if (Center) OffsetRect(R, (C.Width() - R.Width()) / 2, (C.Height() - R.Height()) / 2);
    return R;
  }
  R = TRect(C.Left, C.Top, C.Left + pw, C.Top + ph);
  // A centred picture larger than the area gets a negative offset and is cropped on both sides:
  // 140 wide in 100 gives (100 - 140) / 2 = -20. The scroll offset counts only for an uncentred
  // picture.
  if (Center) OffsetRect(R, (C.Width() - pw) / 2, (C.Height() - ph) / 2);
  else OffsetRect(R, -ScrollOffset.X, -ScrollOffset.Y);
  return R;
}

void TcxImageViewInfo::DrawContent(TcxCanvas* ACanvas) {
  const TRect C = ClientRect;
  TGraphic* graphic = Picture ? Picture->Graphic() : nullptr;
  auto focusFrame = [&] {
    if (!ShowFocusRect) return;
    ACanvas->Brush()->SetColor(clBlack);
    ACanvas->Canvas()->FrameRect(C);
  };
  // Without a graphic the base paints the whole area, and the caption, if there is one, is centred
  // on it.
  if (!graphic || graphic->Empty()) {
    TcxCustomEditViewInfo::DrawContent(ACanvas);
    if (!Caption.empty()) {
      if (Font) ACanvas->SetFont(Font);
      ACanvas->Font()->SetColor(TextColor);
      // A clear brush draws the text without filling behind it. The solid style set afterwards is
      // what the focus frame and later fills need.
      ACanvas->Brush()->SetStyle(bsClear);
      ACanvas->DrawText(Caption, C, tfSingleLine | tfAlignHCenter | tfAlignVCenter);
      ACanvas->Brush()->SetStyle(bsSolid);
    }
    focusFrame();
    return;
  }
  // A graphic or a background paint may raise: the saved clip goes back (and is freed)
  // whichever way the paint ends.
  {
    TcxRegion* clip = ACanvas->GetClipRegion();
    auto restore = Finally([ACanvas, clip] { ACanvas->SetClipRegion(clip, roSet); });
    // With the client area clipped out, the base paints just what surrounds it; the area itself is
    // left to the drawing below.
    ACanvas->ExcludeFromClip(C);
    TcxCustomEditViewInfo::DrawContent(ACanvas);
  }
  TcxRegion* clip = ACanvas->GetClipRegion();
  auto restore = Finally([ACanvas, clip] { ACanvas->SetClipRegion(clip, roSet); });
  TRect inner = C;
  if (ShowFocusRect) {
    focusFrame();
    // The picture is kept one pixel inside, so it cannot paint over the frame just drawn.
    InflateRect(inner, -1, -1);
  }
  ACanvas->IntersectClip(inner);
  const TRect R = PictureRect();
  // Declared outside the branch because drawn may point at it until StretchDraw has finished.
  TOwned<TBitmap> work;
  TGraphic* drawn = graphic;
  if (!Transparent && graphic->Transparent()) {
    // A transparent graphic is laid on the background first.
    work.reset(new TBitmap);
    work->SetSize(graphic->Width(), graphic->Height());
    work->Canvas()->Brush()->SetColor(BackgroundColor);
    work->Canvas()->FillRect(TRect(0, 0, graphic->Width(), graphic->Height()));
    work->Canvas()->Draw(0, 0, graphic);
    drawn = work.get();
  }
  ACanvas->Canvas()->StretchDraw(R, drawn);
  if (!Transparent) {
    // Taking the picture's rectangle out of the clip limits the fill to the part of inner that the
    // picture leaves free. Without this line the fill would cover the picture.
    ACanvas->ExcludeFromClip(R);
    ACanvas->Brush()->SetColor(BackgroundColor);
    ACanvas->Canvas()->FillRect(inner);
  }
}

// The cast to TcxCustomImageProperties on the way in is what allows the methods below to use
// static_cast on Properties.
TcxImageViewData::TcxImageViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace)
    : TcxCustomEditViewData(As<TcxCustomImageProperties>(AProperties), AStyle, AInPlace) {}

void TcxImageViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                 TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = As<TcxImageViewInfo>(AViewInfo);
  auto* properties = static_cast<TcxCustomImageProperties*>(Properties);
  vi->Caption = properties->Caption();
  vi->Center = properties->Center();
  vi->Stretch = properties->Stretch();
  // The frame is for a focused standalone editor; an in-place one gets none.
  vi->ShowFocusRect = properties->ShowFocusRect() && Focused && !InPlace;
  // A live editor lends its own picture, so nothing is decoded again. For a cell,
  // PrepareDisplayText loads one.
  if (auto* image = dynamic_cast<TcxCustomImage*>(Edit)) {
    vi->Picture = image->Picture();
    vi->ScrollOffset = image->ScrollOffset();
  }
  // A centred or stretched picture does not scroll, the same rule as in CalcScrollBarsParams, so
  // an offset left from before must not shift it.
  if (vi->Center || vi->Stretch) vi->ScrollOffset = TPoint();
}

void TcxImageViewData::PrepareDisplayText(TcxCanvas*, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxImageViewInfo>(AViewInfo);
  // With an editor the picture is already the live one; decoding the value here would replace it
  // in the view.
  if (Edit) return;
  auto* properties = static_cast<TcxCustomImageProperties*>(Properties);
  vi->Picture = vi->OwnPicture();
  // No item or record is known at this point, so an OnGetGraphicClass handler receives null and
  // -1.
  LoadPicture(vi->Picture, properties->GetGraphicClass(nullptr, -1, false), ADisplayValue);
  // gtDefault leaves the transparency that the graphic came with. The null test covers a value
  // that held no readable picture.
  if (vi->Picture->Graphic() && properties->GraphicTransparency() != gtDefault)
    vi->Picture->Graphic()->SetTransparent(properties->GraphicTransparency() == gtTransparent);
}

void TcxImageViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) {
  auto* properties = static_cast<TcxCustomImageProperties*>(Properties);
  auto* image = dynamic_cast<TcxCustomImage*>(Edit);
  // A standalone editor asks for its picture's size, and for 0 by 0 when there is no editor to
  // ask.
  if (!InPlace) {
    ASize = image ? TSize(image->Picture()->Width(), image->Picture()->Height()) : TSize(0, 0);
    return;
  }
  // An in-place editor reports its present size less its borders, not the picture's: a width of
  // 120 with borders of 2 on each side gives 116.
  if (image) {
    TRect borders;
    image->GetBorderExtent(borders);
    ASize = TSize(image->Width() - borders.Left - borders.Right, image->Height() - borders.Top - borders.Bottom);
    return;
  }
  // A cell decodes the whole value just to measure it, so each call costs as much as loading the
  // picture.
  if (VarIsStr(AEditValue)) {
    TOwned<TPicture> picture(new TPicture);
    LoadPicture(picture.get(), properties->GetGraphicClass(nullptr, -1, false), AEditValue);
    ASize = TSize(picture->Width(), picture->Height());
    return;
  }
  if (!properties->Caption().empty()) {
    ACanvas->SetFont(Style->GetResolvedFont());
    ASize = ACanvas->GetTextSize(properties->Caption());
    return;
  }
  // With neither picture nor caption, the default height keeps the row from collapsing; the width
  // makes no demand.
  ASize = TSize(0, properties->DefaultContentHeight());
}

// ---------------------------------------------------------------------------------
// Properties

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner), graphicClass_(GetDefaultGraphicClass()), layout_(new TcxPopupMenuLayout) {}

TcxCustomImageProperties::~TcxCustomImageProperties() { FreeObject(layout_); }

TClass TcxCustomImageProperties::GetEditClass() { return TcxCustomImage::StaticClass(); }

TGraphicClass TcxCustomImageProperties::GetDefaultGraphicClass() {
  // GetGraphicClasses hands out a changeable list, hence the test for an empty one before front is
  // called.
  return GetGraphicClasses().empty() ? nullptr : GetGraphicClasses().front();
}

TGraphicClass TcxCustomImageProperties::GetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard) {
  TGraphicClass result = LoadingGraphicClass(graphicClass_, APastingFromClipboard);
  // The handler gets the class chosen so far and may replace it. If it leaves null, LoadPicture
  // reads the value as a bitmap.
  if (OnGetGraphicClass) OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, result);
  return result;
}

void TcxCustomImageProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomImageProperties>(this, Source, [&](TcxCustomImageProperties* src) {
        TcxCustomEditProperties::Assign(Source);
        SetCaption(src->Caption());
        SetCenter(src->Center());
        SetCustomFilter(src->CustomFilter());
        SetGraphicClass(src->GraphicClass());
        SetGraphicTransparency(src->GraphicTransparency());
        // The layout's content is copied and each properties object keeps its own layout, so the
        // destructor never frees one in use elsewhere.
        layout_->Assign(src->PopupMenuLayout());
        SetShowFocusRect(src->ShowFocusRect());
        SetStretch(src->Stretch());
        OnAssignPicture = src->OnAssignPicture;
        OnCustomClick = src->OnCustomClick;
        OnGetGraphicClass = src->OnGetGraphicClass;
      }))
    TcxCustomEditProperties::Assign(Source);
}

void TcxCustomImageProperties::DefineProperties(TFiler* Filer) {
  TcxCustomEditProperties::DefineProperties(Filer);
  // "No class" cannot go through GraphicClassName's stored rule; this flag carries it.
  Filer->DefineProperty(
      "IsGraphicClassNameEmpty",
      [this](TReader* r) {
        // The value is dropped but has to be read, or the reader would stand at the wrong place
        // for the next property. The presence of the flag is the message.
        r->ReadBoolean();
        SetGraphicClass(nullptr);
      },
      [](TWriter* w) { w->WriteBoolean(true); }, graphicClass_ == nullptr);
}

AnsiString TcxCustomImageProperties::GraphicClassName() const {
  return graphicClass_ ? AnsiString(graphicClass_->ClassName()) : AnsiString();
}

void TcxCustomImageProperties::SetGraphicClassName(const AnsiString& Value) {
  SetGraphicClass(GraphicClassOfName(Value, graphicClass_));
}

void TcxCustomImageProperties::SetGraphicClass(TGraphicClass Value) {
  // This setter and those below skip equal values, so assigning matching settings causes no
  // needless Changed.
  if (graphicClass_ == Value) return;
  graphicClass_ = Value;
  Changed();
}

void TcxCustomImageProperties::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Changed();
}

void TcxCustomImageProperties::SetCenter(bool Value) {
  if (center_ == Value) return;
  center_ = Value;
  Changed();
}

void TcxCustomImageProperties::SetGraphicTransparency(TcxImageTransparency Value) {
  if (transparency_ == Value) return;
  transparency_ = Value;
  Changed();
}

void TcxCustomImageProperties::SetShowFocusRect(bool Value) {
  if (showFocusRect_ == Value) return;
  showFocusRect_ = Value;
  Changed();
}

void TcxCustomImageProperties::SetStretch(bool Value) {
  if (stretch_ == Value) return;
  stretch_ = Value;
  Changed();
}

void TcxCustomImageProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  // The text for a picture value is the caption, never the raw bytes; a Null value gives an empty
  // text.
  ADisplayText = VarIsNull(AEditValue) ? AnsiString() : caption_;
}

void TcxCustomImageProperties::ValidateDisplayValue(Variant&, AnsiString&, TcxCustomEdit* AEdit, bool&) {
  auto* image = dynamic_cast<TcxCustomImage*>(AEdit);
  if (!image) return;
  // The lock covers the OnAssignPicture handlers, which may change the picture. The inner block
  // ends it, even on an exception, before DoEditing is called below.
  image->LockEditingCheck(true);
  {
    auto unlock = Finally([image] { image->LockEditingCheck(false); });
    auto* own = static_cast<TcxCustomImageProperties*>(image->Properties());
    if (own->OnAssignPicture) own->OnAssignPicture(image, image->Picture());
    // The repository item's handler runs second, and only if its properties are a different
    // object, so a shared handler is not called twice.
    if (image->RepositoryItem() && image->ActiveProperties() != own && image->ActiveProperties()->OnAssignPicture)
      image->ActiveProperties()->OnAssignPicture(image, image->Picture());
  }
  // The modified flag is saved, cleared for the DoEditing call and put back on every way out.
  image->PushModifiedState();
  auto pop = Finally([image] { image->PopModifiedState(); });
  image->SetModified(false);
  image->DoEditing();
}

void TcxImageProperties::Publish(TPublisher<TcxImageProperties>& p) {
  p.Prop("Caption", &TcxCustomImageProperties::Caption, &TcxCustomImageProperties::SetCaption);
  p.Prop("Center", &TcxCustomImageProperties::Center, &TcxCustomImageProperties::SetCenter).Default(1);
  p.Prop("CustomFilter", &TcxCustomImageProperties::CustomFilter, &TcxCustomImageProperties::SetCustomFilter);
  p.Prop("GraphicClassName", &TcxCustomImageProperties::GraphicClassName,
         &TcxCustomImageProperties::SetGraphicClassName)
      .Stored([](TObject* o) { return static_cast<TcxCustomImageProperties*>(o)->IsGraphicClassNameStored(); });
  p.Prop("GraphicTransparency", &TcxCustomImageProperties::GraphicTransparency,
         &TcxCustomImageProperties::SetGraphicTransparency)
      .Default(gtDefault);
  p.Prop("ShowFocusRect", &TcxCustomImageProperties::ShowFocusRect, &TcxCustomImageProperties::SetShowFocusRect)
      .Default(1);
  p.Prop("Stretch", &TcxCustomImageProperties::Stretch, &TcxCustomImageProperties::SetStretch).Default(0);
  p.Object("PopupMenuLayout", &TcxCustomImageProperties::PopupMenuLayout);
  p.Event("OnAssignPicture", &TcxCustomImageProperties::OnAssignPicture);
  p.Event("OnCustomClick", &TcxCustomImageProperties::OnCustomClick);
  p.Event("OnGetGraphicClass", &TcxCustomImageProperties::OnGetGraphicClass);
  PublishEditAssignedValues(p);
  PublishEditImmediatePost(p);
  PublishEditReadOnly(p);
  PublishEditChangeEvents(p);
}

// ---------------------------------------------------------------------------------
// The editor

TcxCustomImage::TcxCustomImage(TComponent* AOwner) : TcxCustomEdit(AOwner), picture_(new TPicture) {
  SetAutoSize(false);
  SetBoundsQuiet(Left(), Top(), 140, 100);
  // Connected last, so setting up the size in the constructor cannot run PictureChanged.
  picture_->OnChange = TNotifyEvent(this, &TcxCustomImage::PictureChanged);
}

TcxCustomImage::~TcxCustomImage() {
  BeforeDestructionOnce();
  // Disconnected before the picture is freed, so its destruction cannot call back into an editor
  // that is being destroyed.
  picture_->OnChange = nullptr;
  FreeObject(picture_);
}

TGraphicClass TcxCustomImage::GetGraphicClass(bool APastingFromClipboard) {
  TcxCustomImageProperties* properties = ActiveProperties();
  TGraphicClass result;
  // In a cell the handler on the properties decides; a standalone editor asks its own
  // OnGetGraphicClass and passes itself as the item.
  if (InPlace()) return properties->GetGraphicClass(nullptr, -1, APastingFromClipboard);
  result = LoadingGraphicClass(properties->GraphicClass(), APastingFromClipboard);
  if (OnGetGraphicClass) OnGetGraphicClass(this, APastingFromClipboard, result);
  return result;
}

void TcxCustomImage::SetInternalEditValue(const Variant& Value) {
  // While this is set, PictureChanged raises no change events, because a value arriving from
  // outside is not an edit. It is cleared even if loading throws.
  settingValue_ = true;
  {
    auto done = Finally([this] { settingValue_ = false; });
    LoadPicture(picture_, GetGraphicClass(false), Value);
  }
  SetModified(false);
}

void TcxCustomImage::PictureChanged(TObject*) {
  // Change events stay locked until the method ends, including the repaint and a possible post.
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  TcxCustomImageProperties* properties = ActiveProperties();
  if (properties->GraphicTransparency() != gtDefault && picture_->Graphic() && !picture_->Graphic()->Empty() &&
      !changingTransparency_) {
    // Changing a graphic's transparency makes the picture report a change and come back here; the
    // flag stops that inner call from setting it again.
    changingTransparency_ = true;
    auto done = Finally([this] { changingTransparency_ = false; });
    picture_->Graphic()->SetTransparent(properties->GraphicTransparency() == gtTransparent);
  }
  if (!ComponentState().Contains(csLoading)) {
    // An offset from the previous picture could lie outside the new one, so scrolling restarts at
    // the top left. This waits while the component is still loading.
    scrollOffset_ = TPoint();
    UpdateScrollBars();
    UpdateMouseStateAtCursor();
  }
  if (!settingValue_) {
    // A change made by program code raises the events but does not mark the editor as modified by
    // the user; RunCommand raises userCommand_ for that.
    if (userCommand_) SetModifiedAfterEnter(true);
    DoChangeEvents();
    UpdateMouseStateAtCursor();
  }
  // The conditions run in order: without available data nothing is validated, and a value that
  // fails validation is not posted.
  if (properties->ImmediatePost() && IsDataAvailable() && ValidateEditValue(false)) PostEditValue(false);
  Invalidate();
}

bool TcxCustomImage::CanPasteFromClipboard() {
  // Looks at the GraphicClass property itself, without asking a handler. A null class reaches the
  // last test, which accepts the general picture format.
  TGraphicClass c = ActiveProperties()->GraphicClass();
  if (c == TIcon::StaticClass()) return false;
  if (c == TBitmap::StaticClass() || c == TJPEGImage::StaticClass()) return Clipboard()->HasFormat(CF_BITMAP);
  if (c == TMetafile::StaticClass()) return Clipboard()->HasFormat(CF_METAFILEPICT);
  return Clipboard()->HasFormat(static_cast<Word>(CF_PICTURE()));
}

void TcxCustomImage::CopyToClipboard() {
  TGraphic* graphic = picture_->Graphic();
  // With nothing to copy, the clipboard keeps what it holds.
  if (!graphic || graphic->Empty()) return;
  Clipboard()->Assign(picture_);
}

void TcxCustomImage::CutToClipboard() {
  // The copy has to come first, as Clear removes the picture. If editing is refused, Clear does
  // nothing and the cut acts as a copy.
  CopyToClipboard();
  Clear();
}

void TcxCustomImage::Clear() {
  if (DoEditing()) picture_->SetGraphic(nullptr);
}

void TcxCustomImage::PasteFromClipboard() {
  // DoEditing is asked second, so an unsuitable clipboard does not start an edit.
  if (!CanPasteFromClipboard() || !DoEditing()) return;
  // Kept open until the method ends, so the content cannot change between the format test and the
  // copy.
  Clipboard()->Open();
  auto close = Finally([] { Clipboard()->Close(); });
  // Without a bitmap on the clipboard, the picture itself picks a format it can read.
  if (!Clipboard()->HasFormat(CF_BITMAP)) {
    picture_->Assign(Clipboard());
    return;
  }
  auto* handle = static_cast<HBITMAP>(Clipboard()->GetAsHandle(CF_BITMAP));
  // A clipboard block that is no readable bitmap is refused with the graphics' error.
  if (!handle) throw EInvalidGraphic("Invalid graphic format");
  BITMAP info{};
  // GetObjectA returns 0 for a handle that is no graphics object. The size test keeps an empty or
  // negative size from reaching SetSize.
  if (!GetObjectA(handle, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    throw EInvalidGraphic("Invalid graphic format");
  // The clipboard keeps its block: the picture takes a copy.
  TOwned<TBitmap> pasted(new TBitmap);
  pasted->SetSize(info.bmWidth, info.bmHeight);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, handle);
  BitBlt(pasted->Canvas()->Handle(), 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  // The clipboard's bitmap is taken out of the device context before the context is deleted, so it
  // is released unharmed.
  SelectObject(source, old);
  DeleteDC(source);
  // The handler may ask for JPEG here. The conversion is done on a separate object, and the
  // picture changes only once it has succeeded.
  if (GetGraphicClass(true) == TJPEGImage::StaticClass()) {
    TOwned<TJPEGImage> jpeg(new TJPEGImage);
    jpeg->Assign(pasted.get());
    picture_->SetGraphic(jpeg.get());
  } else {
    picture_->Bitmap()->Assign(pasted.get());
  }
}

void TcxCustomImage::DoCustomClick() {
  auto* own = static_cast<TcxCustomImageProperties*>(Properties());
  if (own->OnCustomClick) own->OnCustomClick(this);
  if (RepositoryItem() && ActiveProperties() != own && ActiveProperties()->OnCustomClick)
    ActiveProperties()->OnCustomClick(this);
}

void TcxCustomImage::LoadFromFile() {
  // Checked before the dialog opens. DoEditing waits until a file is confirmed, so a cancelled
  // dialog does not start an edit.
  if (!CanModify()) return;
  TOwned<TOpenDialog> dialog(new TOpenDialog(nullptr));
  TcxCustomImageProperties* properties = ActiveProperties();
  TGraphicClass c = properties->GraphicClass();
  // A custom filter wins; otherwise the filter follows the graphic class, and with no class
  // TGraphic stands in for it.
  dialog->SetFilter(!properties->CustomFilter().empty() ? properties->CustomFilter()
                                                        : GraphicFilter(c ? c : TGraphic::StaticClass()));
  // Set only while the dialog runs, and cleared even if Execute throws.
  dialogOpen_ = true;
  bool confirmed;
  {
    auto done = Finally([this] { dialogOpen_ = false; });
    confirmed = dialog->Execute();
  }
  // A damaged file raises the graphics' error; the picture stays as it was.
  if (confirmed && DoEditing()) picture_->LoadFromFile(dialog->FileName());
}

void TcxCustomImage::SaveToFile() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
  TOwned<TSaveDialog> dialog(new TSaveDialog(nullptr));
  TcxCustomImageProperties* properties = ActiveProperties();
  dialog->SetFilter(!properties->CustomFilter().empty() ? properties->CustomFilter()
                                                        : GraphicFilter(graphic->ClassType()));
  // The extension follows the class of the graphic actually held, which may differ from the
  // GraphicClass property.
  dialog->SetDefaultExt(GraphicExtension(graphic->ClassType()));
  if (dialog->Execute()) picture_->SaveToFile(dialog->FileName());
}

void TcxCustomImage::RunCommand(TcxImageCommand ACommand) {
  // Tells PictureChanged that the user caused the change. Calling CutToClipboard, Clear and the
  // others directly leaves it unset, so those changes are not marked as the user's.
  userCommand_ = true;
  auto done = Finally([this] { userCommand_ = false; });
  switch (ACommand) {
    case icCut: CutToClipboard(); break;
    case icCopy: CopyToClipboard(); break;
    case icPaste: PasteFromClipboard(); break;
    case icDelete: Clear(); break;
    case icLoad: LoadFromFile(); break;
    case icSave: SaveToFile(); break;
    case icCustom: DoCustomClick(); break;
  }
}

void TcxCustomImage::MenuItemClick(TObject* Sender) {
  // RefreshMenu stores the command number in the item's Tag.
  RunCommand(static_cast<TcxImageCommand>(static_cast<TMenuItem*>(Sender)->Tag()));
}

void TcxCustomImage::RefreshMenu() {
  static const TResStringRec* const captions[] = {&scxSMenuItemCaptionCut,   &scxSMenuItemCaptionCopy,
                                                  &scxSMenuItemCaptionPaste, &scxSMenuItemCaptionDelete,
                                                  &scxSMenuItemCaptionLoad,  &scxSMenuItemCaptionSave};
  // The menu is built once, owned by the editor and reused; the code below brings its texts and
  // states up to date before each popup.
  if (!menu_) {
    menu_ = new TPopupMenu(this);
    menu_->SetImages(GetImagePopupMenuImages());
    // Fixes the positions the rest of the method counts on: 0 to 3 cut, copy, paste and delete, 4
    // a separator, 5 load, 6 save, 7 a separator, 8 custom. A new entry means changing those
    // numbers as well.
    const int commands[] = {icCut, icCopy, icPaste, icDelete, -1, icLoad, icSave, -1, icCustom};
    for (int command : commands) {
      auto* item = new TMenuItem(menu_);
      if (command < 0) {
        item->SetCaption("-");
      } else {
        item->SetTag(command);
        // The command doubles as the image index, so the images must be loaded in the order of the
        // command values. The custom command has no image in the list.
        if (command != icCustom) item->SetImageIndex(command);
        item->OnClick = TNotifyEvent(this, &TcxCustomImage::MenuItemClick);
      }
      menu_->Items()->Add(item);
    }
  }
  TcxCustomImageProperties* properties = ActiveProperties();
  TcxPopupMenuLayout* layout = properties->PopupMenuLayout();
  const TcxPopupMenuItems shown = layout->MenuItems();
  const bool canModify = CanModify();
  const bool hasPicture = picture_->Graphic() && !picture_->Graphic()->Empty();
  const bool icon = properties->GraphicClass() == TIcon::StaticClass();
  TMenuItem* root = menu_->Items();
  for (int i = 0; i < 6; ++i) {
    // Steps over the separator at 4: captions 0 to 3 go to the same positions, captions 4 and 5 to
    // positions 5 and 6.
    TMenuItem* item = root->Items(i < 4 ? i : i + 1);
    item->SetCaption(GetTranslatedResString(captions[i]));
  }
  // The layout decides whether an item is shown; the state of the editor decides only whether it
  // is enabled.
  auto set = [&](int position, TcxPopupMenuItem kind, bool enabled) {
    root->Items(position)->SetVisible(shown.Contains(kind));
    root->Items(position)->SetEnabled(enabled);
  };
  set(0, pmiCut, canModify && hasPicture && !icon);
  set(1, pmiCopy, hasPicture && !icon);
  set(2, pmiPaste, canModify && CanPasteFromClipboard());
  set(3, pmiDelete, canModify && hasPicture);
  set(5, pmiLoad, canModify);
  set(6, pmiSave, hasPicture);
  set(8, pmiCustom, true);
  // A separator shows only if an item after it does, so the menu never ends in a line.
  root->Items(4)->SetVisible(root->Items(5)->Visible() || root->Items(6)->Visible());
  root->Items(7)->SetVisible(root->Items(8)->Visible());
  root->Items(8)->SetCaption(layout->CustomMenuItemCaption());
  if (layout->HasCustomMenuItemGlyph()) {
    root->Items(8)->SetBitmap(layout->CustomMenuItemGlyph());
    root->Items(8)->Bitmap()->SetTransparent(true);
  }
}

void TcxCustomImage::DoContextPopup(TPoint MousePos, bool& Handled) {
  // A menu assigned by the application, or a layout with no items, leaves the request to the base
  // class.
  if (PopupMenu() || ActiveProperties()->PopupMenuLayout()->MenuItems().Empty()) {
    TcxCustomEdit::DoContextPopup(MousePos, Handled);
    return;
  }
  Handled = true;
  // A position of -1, -1 marks a request from the keyboard, which has no mouse point; the menu
  // then opens near the top left corner.
  const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(10, 10) : MousePos;
  RefreshMenu();
  const TPoint s = ClientToScreen(p);
  menu_->Popup(s.X, s.Y);
}

void TcxCustomImage::CalcScrollBarsParams() {
  TcxCustomImageProperties* properties = ActiveProperties();
  const TRect content = EditViewInfo()->ClientRect;
  const bool scrolls = !InPlace() && !IsRectEmpty(content) && !AutoSize() && !properties->Center() &&
                       !properties->Stretch() && picture_->Graphic() && !picture_->Graphic()->Empty();
  if (!scrolls) {
    // A maximum of -1 lies below the minimum of 0, so the range is empty and there is nothing to
    // scroll.
    SetScrollBarInfo(sbHorizontal, 0, -1, 8, 0, 0, true, true);
    SetScrollBarInfo(sbVertical, 0, -1, 8, 0, 0, true, true);
    return;
  }
  // A picture 300 wide in an area of 200 gives the range 0 to 299 with a page of 200.
  SetScrollBarInfo(sbHorizontal, 0, picture_->Width() - 1, 8, content.Width(), scrollOffset_.X, true, true);
  SetScrollBarInfo(sbVertical, 0, picture_->Height() - 1, 8, content.Height(), scrollOffset_.Y, true, true);
}

void TcxCustomImage::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) {
  TcxControlScrollBar* bar = AScrollBarKind == sbHorizontal ? HScrollBar() : VScrollBar();
  if (!bar) return;
  // A line step moves 8 pixels, the same step that CalcScrollBarsParams gives the bars.
  if (AScrollCode == scLineUp) AScrollPos = bar->Data.Position - 8;
  else if (AScrollCode == scLineDown) AScrollPos = bar->Data.Position + 8;
  const int size = AScrollBarKind == sbHorizontal ? picture_->Width() : picture_->Height();
  // Keeps the far edge of the picture at the edge of the area: size 300 with page 200 stops at
  // 100. If the page is larger than the picture the difference is negative, and the outer max
  // makes it 0.
  AScrollPos = std::max(0, std::min(AScrollPos, size - bar->Data.PageSize));
  bar->Data.Position = AScrollPos;
  bar->ApplySettings();
  // A hidden bar means that the whole length fits, so the picture goes back to the start in that
  // direction.
  const int offset = bar->Visible() ? AScrollPos : 0;
  if (AScrollBarKind == sbHorizontal) scrollOffset_.X = offset;
  else scrollOffset_.Y = offset;
  UpdateMouseStateAtCursor();
  Invalidate();
}

void TcxCustomImage::KeyDown(Word& Key, TShiftState Shift) {
  TcxImageCommand command;
  bool found = true;
  // The shift state has to match exactly, so Ctrl+Shift+Insert is not taken for a paste. command
  // has a value only when found stays true.
  if (Key == VK_INSERT && Shift == TShiftState{ssShift}) command = icPaste;
  else if (Key == VK_INSERT && Shift == TShiftState{ssCtrl}) command = icCopy;
  else if (Key == VK_DELETE && Shift == TShiftState{ssShift}) command = icCut;
  else found = false;
  if (found) {
    RunCommand(command);
    // The key is used up even if the command had nothing to do.
    Key = 0;
    return;
  }
  TcxCustomEdit::KeyDown(Key, Shift);
}

void TcxCustomImage::KeyPress(char& Key) {
  // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22 and X is 24.
  // Setting Key to 0 marks it as handled.
  switch (Key) {
    case 3:
      RunCommand(icCopy);
      Key = 0;
      return;  // Ctrl+C
    case 22:
      RunCommand(icPaste);
      Key = 0;
      return;  // Ctrl+V
    case 24:
      RunCommand(icCut);
      Key = 0;
      return;  // Ctrl+X
    default: TcxCustomEdit::KeyPress(Key);
  }
}

void TcxImage::Publish(TPublisher<TcxImage>& p) {
  p.Object("Picture", &TcxCustomImage::Picture);
  p.Object("Properties", &TcxImage::Properties);
  PublishEditAutoSize(p, false);
  p.Event("OnGetGraphicClass", &TcxImage::OnGetGraphicClass);
  PublishContainerStyles(p);
}

namespace {

BRI_RESOURCESTRING(scxSEditImageDescription, "Image|Represents an image editor")

void LoadImagePopupMenuImages() {
  // The order must follow the command values from icCut to icSave, since RefreshMenu uses the
  // command as image index.
  static const char* const kNames[] = {"CXMENUIMAGE_CUT",    "CXMENUIMAGE_COPY", "CXMENUIMAGE_PASTE",
                                       "CXMENUIMAGE_DELETE", "CXMENUIMAGE_LOAD", "CXMENUIMAGE_SAVE"};
  TOwned<TBitmap> bitmap(new TBitmap);
  // The first image is loaded ahead of the loop because its size becomes the size of the whole
  // list; the others are expected to match it.
  bitmap->LoadFromResourceName(HINSTANCE(nullptr), kNames[0]);
  g_cxImagePopupMenuImages = new TImageList(nullptr);
  g_cxImagePopupMenuImages->SetSize(bitmap->Width(), bitmap->Height());
  for (const char* name : kNames) {
    bitmap->LoadFromResourceName(HINSTANCE(nullptr), name);
    g_cxImagePopupMenuImages->AddMasked(bitmap.get(), clDefault);
  }
}

void InitCxImage() {
  // An existing list is kept, so a second start neither loads the images again nor leaks the first
  // list.
  if (!g_cxImagePopupMenuImages) LoadImagePopupMenuImages();
  GetEditPropertiesRegistry()->AddClass(TcxImageProperties::StaticClass(), LoadResString(&scxSEditImageDescription));
}

void DoneCxImage() {
  // Drops the classes that others registered and keeps the four built-in ones, which works because
  // RegisterGraphicClass adds only at the end.
  GetGraphicClasses().resize(4);
  FreeAndNil(g_cxImagePopupMenuImages);
}

}  // namespace

BRI_REGISTER_UNIT({11, 5}, {"cxImage", &InitCxImage, &DoneCxImage});
