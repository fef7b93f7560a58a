/*
 * Supplies the container lists for bitmaps, image strips, waves and strings, and a container
 * component that owns one of each. The two picture lists answer the same questions about size,
 * count, pixels and drawing; they look up the item first and give a neutral result when there is
 * none. Changes in an owned list reach its container through OnChange, and at design time the
 * container copies them into the global one. The global container exists between StartVxContainer
 * and FinishVxContainer, and its two picture lists can be stored in a form by name.
 */
#include "auxlibs/vx/vxlists.h"

#include "auxlibs/vx/vxgraphics.h"
#include "platform/core/formres.h"

// Null outside the span between start and finish, so code using it has to test it first.
TVxContainer* VxGlobalContainer = nullptr;

namespace {

constexpr TColor kWhite = 0xFFFFFF;
// A colour taken from the picture's own palette.
constexpr TColor kPaletteRelative = 0x02000000;

// These names go into saved forms and are compared when a form is read; a form holding a name that
// is no longer known resolves to null.
const char* const kBitmapListRef = "VxBML30";
const char* const kImageListRef = "VxIML30";

// Each list class makes its item class known to form resources at its first
// construction.
template <class Item>
void RegisterItemClassOnce() {
  // Each instantiation of the template has its own flag, so each item class is registered once,
  // however many lists are created.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass(Item::StaticClass());
}

// A template over the concrete list, so that the accessors are published with that list's own
// type.
template <class L>
void PublishContainer(TPublisher<L>& p) {
  p.Prop("DefaultCompressed", &L::DefaultCompressed, &L::SetDefaultCompressed).Default(0);
  p.Prop("Source", &L::Source, &L::SetSource).Default(0);
  p.Prop("Prefix", &L::Prefix, &L::SetPrefix).Default(ppProgram);
  p.Prop("FileName", &L::FileName, &L::SetFileName);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TVxCustomImageList

void TVxCustomImageList::InitItem(TVxListItem* Item) {
  TVxCustomContainer::InitItem(Item);
  // The bracket ends with false, since giving a new item its default format is not an edit to
  // report. Items already in the list keep their own format when the default changes.
  Item->BeginUpdate();
  if (auto* b = dynamic_cast<TVxBitmapListItem*>(Item)) b->SetPixelFormat(defaultPixelFormat_);
  if (auto* i = dynamic_cast<TVxImageListItem*>(Item)) i->SetPixelFormat(defaultPixelFormat_);
  Item->EndUpdate(false);
}

void TVxCustomImageList::AssignSettings(TVxCustomContainer* Source) {
  TVxCustomContainer::AssignSettings(Source);
  // The cast is unchecked, so Source must be an image list of some kind.
  defaultPixelFormat_ = static_cast<TVxCustomImageList*>(Source)->defaultPixelFormat_;
}

// ---------------------------------------------------------------------------------
// TVxBitmapList

TVxBitmapList::TVxBitmapList(TComponent* AOwner) : TVxCustomImageList(AOwner) {
  SetItemClass(TVxBitmapListItem::StaticClass(), vckBitmapList);
  RegisterItemClassOnce<TVxBitmapListItem>();
}

TCanvas* TVxBitmapList::ItemCanvas(int ListIndex) {
  TBitmap* b = BitmapOf(ListIndex);
  return b ? b->Canvas() : nullptr;
}

void TVxBitmapList::ImageBounds(int ListIndex, int, TRect& Rect) {
  TBitmap* b = BitmapOf(ListIndex);
  Rect = b ? TRect(0, 0, b->Width(), b->Height()) : TRect();
}

int TVxBitmapList::ImageDimension(int ListIndex, int Which) {
  TBitmap* b = BitmapOf(ListIndex);
  if (!b) return 0;
  // Which is 0 for the width and 1 for the height; any other value gives 0.
  return Which == 0 ? b->Width() : Which == 1 ? b->Height() : 0;
}

int TVxBitmapList::ImageCount(int ListIndex) {
  TBitmap* b = BitmapOf(ListIndex);
  // A bitmap item holds one picture, so the count is 1 or, for an empty or missing bitmap, 0.
  return b && !b->Empty() ? 1 : 0;
}

// The image index is ignored: any index is valid as long as the bitmap holds something.
bool TVxBitmapList::IsValidImage(int ListIndex, int) { return ImageCount(ListIndex) == 1; }

void TVxBitmapList::GetImage(int ListIndex, int, TBitmap* Target) {
  TBitmap* b = BitmapOf(ListIndex);
  if (b && Target) Target->Assign(b);
}

bool TVxBitmapList::IsMaskedImage(int) { return false; }

HPALETTE TVxBitmapList::ImagePalette(int ListIndex) {
  TBitmap* b = BitmapOf(ListIndex);
  return b ? b->Palette() : nullptr;
}

TColor TVxBitmapList::ImageTransparentColor(int ListIndex, int) {
  TBitmap* b = BitmapOf(ListIndex);
  return b ? b->TransparentColor() : kWhite;
}

TColor TVxBitmapList::ImagePixel(TPoint Point, int ListIndex, int) {
  TBitmap* b = BitmapOf(ListIndex);
  return b ? b->Canvas()->Pixels(Point.X, Point.Y) : kWhite;
}

void TVxBitmapList::DrawImage(TCanvas* Canvas, int X, int Y, int ListIndex, int) {
  TBitmap* b = BitmapOf(ListIndex);
  if (!b) return;
  // Required by the call but not passed on; DrawImageInRect is the variant that reports the drawn
  // area.
  TRect drawn;
  DrawBitmapExt(Canvas, Bounds(X, Y, b->Width(), b->Height()), b, drawn, 0, 0);
}

void TVxBitmapList::DrawImageInRect(TCanvas* Canvas, const TRect& Rect, TRect& Drawn, int ListIndex, int, Word Flags) {
  // Cleared first, so a missing bitmap reports an empty area instead of the caller's old values.
  Drawn = TRect();
  if (TBitmap* b = BitmapOf(ListIndex)) DrawBitmapExt(Canvas, Rect, b, Drawn, b->TransparentColor(), Flags);
}

void TVxBitmapList::DrawImageClipped(TCanvas* Canvas, const TRect& Rect, int ListIndex, int, TColor Color,
                                     uint32_t ClipOffset, Word Flags) {
  if (TBitmap* b = BitmapOf(ListIndex)) DrawBitmapOffset(Canvas, Rect, b, Color, ClipOffset, Flags);
}

void TVxBitmapList::Publish(TPublisher<TVxBitmapList>& p) {
  PublishContainer(p);
  p.Prop("DefaultPixelFormat", &TVxBitmapList::DefaultPixelFormat, &TVxBitmapList::SetDefaultPixelFormat)
      .Default(spfDefault);
}

// ---------------------------------------------------------------------------------
// TVxImageList

TVxImageList::TVxImageList(TComponent* AOwner) : TVxCustomImageList(AOwner) {
  SetItemClass(TVxImageListItem::StaticClass(), vckImageList);
  RegisterItemClassOnce<TVxImageListItem>();
}

void TVxImageList::Assign(TPersistent* Source) {
  TVxCustomImageList::Assign(Source);
  // Only a copy from another image list moves the current index to 0; other sources leave it
  // alone.
  if (dynamic_cast<TVxImageList*>(Source)) SetCurrentIndex(0);
}

TVxImageListItem* TVxImageList::ItemWithImage(int ListIndex, int ImageIndex) {
  // The list index is tested before Items is called with it, and the image index only afterwards,
  // as its limit depends on the item. The per-image methods below rely on this for both checks.
  if (!InRange(ListIndex)) return nullptr;
  TVxImageListItem* item = Items(ListIndex);
  return ImageIndex >= 0 && ImageIndex < item->ImageCount() ? item : nullptr;
}

TCanvas* TVxImageList::ItemCanvas(int ListIndex) {
  // The canvas belongs to the whole strip, so callers need ImageBounds to find a single image on
  // it.
  return InRange(ListIndex) ? Items(ListIndex)->Strip()->Canvas() : nullptr;
}

void TVxImageList::ImageBounds(int ListIndex, int ImageIndex, TRect& Rect) {
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  // For image 2 of a 16 by 16 item the rectangle runs from (32, 0) to (48, 16).
  Rect = item ? Bounds(item->ImageOffset(ImageIndex), 0, item->Width(), item->Height()) : TRect();
}

int TVxImageList::ImageDimension(int ListIndex, int Which) {
  if (!InRange(ListIndex)) return 0;
  TVxImageListItem* item = Items(ListIndex);
  return Which == 0 ? item->Width() : Which == 1 ? item->Height() : 0;
}

// A bad list index gives -1, which keeps it apart from the 0 of an item without images.
int TVxImageList::ImageCount(int ListIndex) { return InRange(ListIndex) ? Items(ListIndex)->ImageCount() : -1; }

bool TVxImageList::IsValidImage(int ListIndex, int ImageIndex) {
  return ItemWithImage(ListIndex, ImageIndex) != nullptr;
}

void TVxImageList::GetImage(int ListIndex, int ImageIndex, TBitmap* Target) {
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  if (!item || !Target) return;
  // The target becomes exactly one image in size. Only the colours are copied; the mask is not.
  Target->SetSize(item->Width(), item->Height());
  Target->Canvas()->CopyRect(TRect(0, 0, item->Width(), item->Height()), item->Strip()->Canvas(),
                             Bounds(item->ImageOffset(ImageIndex), 0, item->Width(), item->Height()));
}

bool TVxImageList::IsMaskedImage(int ListIndex) { return InRange(ListIndex) && Items(ListIndex)->Masked(); }

HPALETTE TVxImageList::ImagePalette(int ListIndex) {
  return InRange(ListIndex) ? Items(ListIndex)->Strip()->Palette() : nullptr;
}

TColor TVxImageList::ImageTransparentColor(int ListIndex, int ImageIndex) {
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  if (!item) return kWhite;
  // The bottom left pixel of the image sets its transparent colour: for image 2 of a 16 by 16 item
  // that is strip pixel (32, 15).
  return item->Strip()->Canvas()->Pixels(item->ImageOffset(ImageIndex), item->Height() - 1);
}

TColor TVxImageList::ImagePixel(TPoint Point, int ListIndex, int ImageIndex) {
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  if (!item) return kWhite;
  // Point is relative to the image, so (3, 5) in image 2 of width 16 reads strip pixel (35, 5). X
  // must stay below the image width, or the pixel comes from a neighbouring image.
  return item->Strip()->Canvas()->Pixels(Point.X + item->ImageOffset(ImageIndex), Point.Y);
}

void TVxImageList::DrawImage(TCanvas* Canvas, int X, int Y, int ListIndex, int ImageIndex) {
  if (TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex)) item->DrawImage(Canvas, X, Y, ImageIndex);
}

void TVxImageList::DrawImageInRect(TCanvas* Canvas, const TRect& Rect, TRect& Drawn, int ListIndex, int ImageIndex,
                                   Word Flags) {
  Drawn = TRect();
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  if (!item) return;
  const TRect cell = Bounds(item->ImageOffset(ImageIndex), 0, item->Width(), item->Height());
  HPALETTE palette = item->Strip()->Palette();
  // With a mask, the mask decides what is transparent and the colour passed is 0. Without one, the
  // bottom left pixel decides: its high byte is cleared and the palette marker set, so 0x00C0C0C0
  // is passed as 0x02C0C0C0.
  if (item->Masked())
    DrawBitmapInRect(Canvas, Rect, item->Strip()->Canvas(), Drawn, item->MaskStrip()->Canvas(), palette, 0,
                     Flags | vdfMasked, cell);
  else
    DrawBitmapInRect(Canvas, Rect, item->Strip()->Canvas(), Drawn, nullptr, palette,
                     kPaletteRelative | (ImageTransparentColor(ListIndex, ImageIndex) & 0xFFFFFF), Flags, cell);
}

void TVxImageList::DrawImageClipped(TCanvas* Canvas, const TRect& Rect, int ListIndex, int ImageIndex, TColor Color,
                                    uint32_t ClipOffset, Word Flags) {
  TVxImageListItem* item = ItemWithImage(ListIndex, ImageIndex);
  if (!item) return;
  const TRect cell = Bounds(item->ImageOffset(ImageIndex), 0, item->Width(), item->Height());
  // The caller's Color counts only for an unmasked item; a masked one passes 0 and its mask
  // instead.
  if (item->Masked())
    DrawBitmapClipped(Canvas, Rect, item->Strip()->Canvas(), item->MaskStrip()->Canvas(), 0, ClipOffset,
                      Flags | vdfMasked, cell);
  else DrawBitmapClipped(Canvas, Rect, item->Strip()->Canvas(), nullptr, Color, ClipOffset, Flags, cell);
}

void TVxImageList::Publish(TPublisher<TVxImageList>& p) {
  PublishContainer(p);
  p.Prop("DefaultPixelFormat", &TVxImageList::DefaultPixelFormat, &TVxImageList::SetDefaultPixelFormat)
      .Default(spfDefault);
}

// ---------------------------------------------------------------------------------
// Wave and string lists

TVxWaveList::TVxWaveList(TComponent* AOwner) : TVxCustomContainer(AOwner) {
  SetItemClass(TVxWaveListItem::StaticClass(), vckWaveList);
  RegisterItemClassOnce<TVxWaveListItem>();
}

// Publishes the shared container properties alone, as a pixel format has no meaning for sounds;
// the string list below does the same.
void TVxWaveList::Publish(TPublisher<TVxWaveList>& p) { PublishContainer(p); }

TVxStringList::TVxStringList(TComponent* AOwner) : TVxCustomContainer(AOwner) {
  SetItemClass(TVxStringListItem::StaticClass(), vckStringList);
  RegisterItemClassOnce<TVxStringListItem>();
}

void TVxStringList::Publish(TPublisher<TVxStringList>& p) { PublishContainer(p); }

// ---------------------------------------------------------------------------------
// TVxContainer

TVxContainer::TVxContainer(TComponent* AOwner)
    : TVxBaseController(AOwner),
      bitmapList_(new TVxBitmapList(nullptr)),
      imageList_(new TVxImageList(nullptr)),
      stringList_(new TVxStringList(nullptr)),
      waveList_(new TVxWaveList(nullptr)) {
  // The lists are created without an owner, so this container has to free them itself. The casts
  // give the four pointers the common type the loop needs.
  for (TVxCustomContainer* list :
       {static_cast<TVxCustomContainer*>(bitmapList_), static_cast<TVxCustomContainer*>(imageList_),
        static_cast<TVxCustomContainer*>(stringList_), static_cast<TVxCustomContainer*>(waveList_)})
    list->OnChange = TNotifyEvent(this, &TVxContainer::ChildChanged);
}

TVxContainer::~TVxContainer() {
  BeforeDestructionOnce();
  // All four handlers are cut before the first list is freed, so no list can call back into a
  // partly destroyed container.
  bitmapList_->OnChange = nullptr;
  imageList_->OnChange = nullptr;
  stringList_->OnChange = nullptr;
  waveList_->OnChange = nullptr;
  FreeAndNil(bitmapList_);
  FreeAndNil(imageList_);
  FreeAndNil(stringList_);
  FreeAndNil(waveList_);
}

void TVxContainer::ChildChanged(TObject* Sender) {
  // At design time a changed list replaces its counterpart in the global container as a whole. The
  // test against this keeps the global container from assigning its lists to themselves.
  if (ComponentState().Contains(csDesigning) && this != VxGlobalContainer && VxGlobalContainer) {
    if (Sender == bitmapList_) VxGlobalContainer->BitmapList()->Assign(bitmapList_);
    else if (Sender == imageList_) VxGlobalContainer->ImageList()->Assign(imageList_);
    else if (Sender == stringList_) VxGlobalContainer->StringList()->Assign(stringList_);
    else if (Sender == waveList_) VxGlobalContainer->WaveList()->Assign(waveList_);
  }
  // Runs in every case, so the container's own change handling does not depend on the copy above.
  TVxBaseController::ChildChanged(Sender);
}

void StartVxContainer() {
  // A second call keeps the existing container and its contents.
  if (!VxGlobalContainer) VxGlobalContainer = new TVxContainer(nullptr);
}

// Resets the pointer as well, so later lookups find null and StartVxContainer can create a new
// container.
void FinishVxContainer() { FreeAndNil(VxGlobalContainer); }

// ---------------------------------------------------------------------------------
// List references

void WriteListReference(TWriter* Writer, TVxCustomImageList* List) {
  // Writes nothing at all for a list it cannot name, whereas ReadListReference always reads a
  // string. Callers should therefore check with IsGlobalList before writing.
  if (!VxGlobalContainer || !List) return;
  if (List == VxGlobalContainer->BitmapList()) Writer->WriteString(kBitmapListRef);
  else if (List == VxGlobalContainer->ImageList()) Writer->WriteString(kImageListRef);
}

TVxCustomImageList* ReadListReference(TReader* Reader) {
  // The string is read before the container is tested, so the reader moves past it even if the
  // name cannot be resolved.
  const AnsiString ref = Reader->ReadString();
  if (!VxGlobalContainer) return nullptr;
  if (ref == kBitmapListRef) return VxGlobalContainer->BitmapList();
  if (ref == kImageListRef) return VxGlobalContainer->ImageList();
  return nullptr;
}

bool IsGlobalList(TVxCustomImageList* List) {
  // Accepts the same two lists that WriteListReference can name; the wave and string lists have no
  // reference form.
  return List && VxGlobalContainer &&
         (List == VxGlobalContainer->BitmapList() || List == VxGlobalContainer->ImageList());
}

bool IsConnectorList(TVxCustomImageList*) { return false; }
