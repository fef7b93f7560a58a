// The tab images: drawn on the tab's colour and, for vertical text, turned.
#include "cx/base/cxPC.h"

#include "cx/base/cxPCConsts.h"

// The change link reports edits to the base images and the notificator their destruction. Both are
// owned here and live as long as this object; SetImages only attaches them to a list or detaches
// them.
TcxPCImageList::TcxPCImageList(TcxCustomTabControl* AControl) : control_(AControl) {
  changeLink_ = new TChangeLink;
  changeLink_->OnChange = TNotifyEvent(this, &TcxPCImageList::ImageListChange);
  freeNotificator_ = new TcxFreeNotificator(nullptr);
  freeNotificator_->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxPCImageList::FreeNotification);
}

// Detaches from the base images before freeing the two helpers, since the list would otherwise
// keep pointers to freed objects.
TcxPCImageList::~TcxPCImageList() {
  if (baseImages_) {
    baseImages_->UnRegisterChanges(changeLink_);
    UnsubscribeFreeNotification(freeNotificator_, baseImages_);
  }
  FreeAndNil(freeNotificator_);
  FreeAndNil(changeLink_);
  FreeCache();
}

void TcxPCImageList::SetImages(TCustomImageList* Value) {
  // Setting the same list again must not register twice or fire OnChange.
  if (baseImages_ == Value) return;
  if (baseImages_) {
    baseImages_->UnRegisterChanges(changeLink_);
    UnsubscribeFreeNotification(freeNotificator_, baseImages_);
  }
  baseImages_ = Value;
  if (baseImages_) {
    baseImages_->RegisterChanges(changeLink_);
    SubscribeFreeNotification(freeNotificator_, baseImages_);
  }
  Changed();
}

// Any value other than 0 is treated as a quarter turn by GetRotatedImageSize, which swaps width
// and height.
void TcxPCImageList::SetRotation(int Value) {
  rotation_ = Value;
  Changed();
}

// The cache is rebuilt before OnChange fires, so a handler that redraws at once gets no outdated
// image.
void TcxPCImageList::Changed() {
  RebuildCache();
  if (OnChange) OnChange(this);
}

void TcxPCImageList::ImageListChange(TObject*) { Changed(); }

// Dropping the list here keeps baseImages_ from pointing to a destroyed object; notices about
// other components are ignored.
void TcxPCImageList::FreeNotification(TObject*, TComponent* AComponent) {
  if (AComponent == baseImages_) SetImages(nullptr);
}

void TcxPCImageList::FreeCache() {
  for (auto& entry : cache_) FreeObject(entry.Bitmap);
  cache_.clear();
}

// Makes one empty bitmap per image and only when images are turned; UpdateRotatedImage fills each
// when it is first drawn.
void TcxPCImageList::RebuildCache() {
  FreeCache();
  if (rotation_ == 0 || !baseImages_ || baseImages_->Count() == 0) return;
  cache_.resize(static_cast<size_t>(baseImages_->Count()));
  for (auto& entry : cache_) {
    entry.Bitmap = new TBitmap;
    entry.Bitmap->SetPixelFormat(pf32bit);
  }
}

TSize TcxPCImageList::GetImageSize() const {
  if (baseImages_ && baseImages_->Width() > 0 && baseImages_->Height() > 0)
    return TSize{baseImages_->Width(), baseImages_->Height()};
  return TSize{0, 0};
}

// A 16 by 24 image takes up 24 by 16 once turned.
TSize TcxPCImageList::GetRotatedImageSize() const {
  TSize size = GetImageSize();
  if (rotation_ != 0) std::swap(size.cx, size.cy);
  return size;
}

bool TcxPCImageList::PainterIsNative() const { return control_->Painter() && control_->Painter()->IsNativePainting(); }

// Refills a cache entry only when its colour or enabled state differs. AIndex must lie within the
// cache, which Draw sees to.
void TcxPCImageList::UpdateRotatedImage(int AIndex, bool AEnabled, TColor ABackgroundColor) {
  TRotatedImage& entry = cache_[static_cast<size_t>(AIndex)];
  // Keyed by the enabled state too: a tab disabled or enabled later shows its new look.
  if (entry.Valid && entry.BackgroundColor == ABackgroundColor && entry.Enabled == AEnabled) return;
  entry.BackgroundColor = ABackgroundColor;
  entry.Enabled = AEnabled;
  entry.Valid = true;
  TBitmap* bitmap = entry.Bitmap;
  // An earlier run left the bitmap turned, with its sides swapped; going through 0 by 0 discards
  // that content before the unturned size is set.
  bitmap->SetSize(0, 0);
  bitmap->SetSize(baseImages_->Width(), baseImages_->Height());
  TCanvas* canvas = bitmap->Canvas();
  if (PainterIsNative()) {
    // Transparent: every pixel's alpha 0.
    for (int y = 0; y < bitmap->Height(); ++y) {
      auto* row = static_cast<uint32_t*>(bitmap->ScanLine(y));
      std::fill(row, row + bitmap->Width(), 0u);
    }
  } else {
    // The tab's colour shows through wherever the image is transparent.
    canvas->Brush()->SetColor(ABackgroundColor);
    canvas->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
  }
  baseImages_->Draw(canvas, 0, 0, AIndex, AEnabled);
  // Turns the bitmap in place, so it must come after the image is drawn.
  control_->GetActiveCanvas()->RotateBitmap(bitmap, rotation_);
}

void TcxPCImageList::Draw(TCanvas* ACanvas, int X, int Y, int AIndex, bool AEnabled, TColor ABackgroundColor) {
  if (!baseImages_ || baseImages_->Count() == 0) cxPCError("TcxPCImageList", "Draw", cxPCText(&scxPCNoBaseImages));
  const int count = baseImages_->Count();
  // With 4 images the valid indexes are 0 to 3; both -1 and 4 raise.
  if (AIndex < 0 || AIndex >= count)
    cxPCError("TcxPCImageList", "Draw", cxPCText(&scxPCImageListIndexError, {AIndex, count - 1}));
  if (rotation_ != 0) {
    // A cache of another size than the list would be indexed wrongly, so it is rebuilt first.
    if (cache_.size() != static_cast<size_t>(count)) RebuildCache();
    UpdateRotatedImage(AIndex, AEnabled, ABackgroundColor);
    ACanvas->Draw(X, Y, cache_[static_cast<size_t>(AIndex)].Bitmap);
    return;
  }
  // Painted straight onto the target, so what is already there stays visible around the image.
  if (PainterIsNative()) {
    baseImages_->Draw(ACanvas, X, Y, AIndex, AEnabled);
    return;
  }
  // Image and background are put together off screen and then copied in one step.
  TBitmap bitmap;
  bitmap.SetSize(baseImages_->Width(), baseImages_->Height());
  TCanvas* canvas = bitmap.Canvas();
  TCanvas* controlCanvas = control_->GetActiveCanvas()->Canvas();
  canvas->Brush()->Assign(controlCanvas->Brush());
  canvas->Font()->Assign(controlCanvas->Font());
  canvas->Pen()->Assign(controlCanvas->Pen());
  // Must follow the Assign above, which would otherwise put the control's brush colour back.
  canvas->Brush()->SetColor(ABackgroundColor);
  canvas->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  baseImages_->Draw(canvas, 0, 0, AIndex, AEnabled);
  ACanvas->Draw(X, Y, &bitmap);
}
