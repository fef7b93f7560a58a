// The frame controller, the blinking list, the settings-storage component and the
// readers of obsolete form properties.
#include "framed/rzcommon.h"

#include "platform/core/formres.h"
#include "platform/vcl/extctrls.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Helpers shared by the framed controls

namespace rzframe {

// Lets one controller component drive the look of many controls, and holds the smaller shared
// pieces beside it. A control joins through Relink or LinkControl and gets all values at once;
// later a setter stores its field and PushToAll writes it into each linked control's published
// property of the same name, or notifies a control that implements IFrameControllerClient.
// HoldPushes and ReleasePushes bracket bulk changes. Separately, a list with one timer makes
// controls blink in step, TRzRegIniFile marks its storage for refresh when a setting changes, and
// TRzOldPropReader skips obsolete values in form streams.
bool ControllerSupplies(TRzFrameController* Controller, TRzFrameControllerNotifications Notifications,
                        TRzFrameControllerProperty Property) {
  return Controller && Notifications.Contains(Property);
}

void Relink(TControl* Control, TRzFrameController* Old, TRzFrameController* New) {
  // The old link goes first, so the control is not driven by two controllers. LinkControl pushes
  // the new values before it returns. The FreeNotification lets the control hear when the
  // controller is freed; LinkControl sets up the opposite direction.
  if (Old) Old->UnlinkControl(Control);
  if (New) {
    New->LinkControl(Control);
    New->FreeNotification(Control);
  }
}

void DefineLegacyFrameProperties(TFiler* Filer, std::function<void(bool)> FrameFlat,
                                 std::function<void(TFrameStyle)> FrameFocusStyle) {
  // Each entry has a reader but no writer, and its has-data flag is false, so old forms still load
  // while the names are not saved again.
  Filer->DefineProperty(
      "FrameFlat", [FrameFlat](TReader* r) { FrameFlat(r->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty(
      "FrameFocusStyle",
      [FrameFocusStyle](TReader* r) {
        // The identifier is read before the range test, so the stream moves on even when the value
        // is dropped for lying outside fsNone..fsFlatBold.
        int v = GetEnumValue(EnumInfo<TFrameStyleEx>(), r->ReadIdent());
        if (v >= fsNone && v <= fsFlatBold) FrameFocusStyle(static_cast<TFrameStyle>(v));
      },
      nullptr, false);
  Filer->DefineProperty("FrameFlatStyle", &TRzOldPropReader::ReadOldEnumProp, nullptr, false);
}

TColor StateColor(bool Enabled, bool Focused, bool ReadOnly, bool ReadOnlyColorOnFocus, TColor Normal,
                  TColor DisabledColor, TColor FocusColor, TColor ReadOnlyColor) {
  // Order sets the priority: disabled beats focus, and focus beats read-only unless
  // ReadOnlyColorOnFocus is set. A focused read-only control without that flag gets FocusColor.
  if (!Enabled) return DisabledColor;
  if (Focused) return ReadOnly && ReadOnlyColorOnFocus ? ReadOnlyColor : FocusColor;
  return ReadOnly ? ReadOnlyColor : Normal;
}

}  // namespace rzframe

// ---------------------------------------------------------------------------------
// TRzFrameController

TRzFrameController::TRzFrameController(TComponent* AOwner) : TComponent(AOwner) {}

TRzFrameController::~TRzFrameController() {
  BeforeDestructionOnce();
  // Only the list is freed; the controller does not own the linked controls.
  delete links_;
}

void TRzFrameController::Publish(TPublisher<TRzFrameController>& p) {
  using C = TRzFrameController;
  PublishAbout(p);
  // While ParentColor is on, the predicate answers false, since the colour then comes from the
  // parent.
  p.Prop("Color", &C::Color, &C::SetColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    return !static_cast<C*>(o)->ParentColor();
  });
  p.Prop("DisabledColor", &C::DisabledColor, &C::SetDisabledColor).Default(clBtnFace);
  p.Prop("ReadOnlyColor", &C::ReadOnlyColor, &C::SetReadOnlyColor).Default(clInfoBk);
  p.Prop("ReadOnlyColorOnFocus", &C::ReadOnlyColorOnFocus, &C::SetReadOnlyColorOnFocus).Default(0);
  p.Prop("FlatButtonColor", &C::FlatButtonColor, &C::SetFlatButtonColor).Default(clBtnFace);
  p.Prop("FlatButtons", &C::FlatButtons, &C::SetFlatButtons).Default(1);
  p.Prop("FocusColor", &C::FocusColor, &C::SetFocusColor).Default(clWindow);
  p.Prop("FrameColor", &C::FrameColor, &C::SetFrameColor).Default(clBtnShadow);
  p.Prop("FrameHotColor", &C::FrameHotColor, &C::SetFrameHotColor).Default(clBtnShadow);
  p.Prop("FrameHotStyle", &C::FrameHotStyle, &C::SetFrameHotStyle).Default(fsFlatBold);
  p.Prop("FrameHotTrack", &C::FrameHotTrack, &C::SetFrameHotTrack).Default(0);
  p.Prop("FrameSides", &C::FrameSides, &C::SetFrameSides).Default(sdAllSides.Mask());
  p.Prop("FrameStyle", &C::FrameStyle, &C::SetFrameStyle).Default(fsFlat);
  p.Prop("FrameVisible", &C::FrameVisible, &C::SetFrameVisible).Default(0);
  p.Prop("FramingPreference", &C::FramingPreference, &C::SetFramingPreference).Default(fpXPThemes);
  p.Prop("ParentColor", &C::ParentColor, &C::SetParentColor).Default(0);
  p.Reference("RegIniFile", &C::RegIniFile, &C::SetRegIniFile);
}

void TRzFrameController::LinkControl(TControl* Control) {
  if (!Control) return;
  if (!links_) links_ = new std::vector<TControl*>;
  // A control is listed once. Notification relies on this when it stops at the first match. A
  // repeated link returns here and pushes nothing.
  if (std::find(links_->begin(), links_->end(), Control) != links_->end()) return;
  links_->push_back(Control);
  // A control that does not unlink itself as it goes (any control linked here, not by
  // its FrameController) is unlinked when it is freed.
  Control->FreeNotification(this);
  // Goes straight to PushToControl, so a new control gets its values even while HoldPushes is in
  // force.
  PushToControl(Control, fcpAll);
}

void TRzFrameController::UnlinkControl(TControl* Control) {
  if (!links_) return;
  links_->erase(std::remove(links_->begin(), links_->end(), Control), links_->end());
  // An empty list is deleted, so a null links_ means no controls. Code that walks links_ must not
  // go on with its iterator after calling this.
  if (links_->empty()) {
    delete links_;
    links_ = nullptr;
  }
}

void TRzFrameController::HoldPushes() { update_.Begin(); }

void TRzFrameController::ReleasePushes() {
  update_.End();
  // No record is kept of what changed during the hold, so the full set goes out once the lock is
  // gone. Every HoldPushes needs its ReleasePushes, or later changes never reach the controls.
  if (!update_.Locked()) PushToAll(fcpAll);
}

void TRzFrameController::PushToAll(TRzFrameControllerProperty Property) {
  // Under a hold the push is dropped, not queued; ReleasePushes makes up for it.
  if (update_.Locked() || !links_) return;
  // A pushed value may make a control relink; walk a copy.
  std::vector<TControl*> controls = *links_;
  for (TControl* c : controls) PushToControl(c, Property);
}

void TRzFrameController::WriteValue(TControl* Control, const TPropInfo* Info, int64_t Value) {
  TPropValue v;
  // The kind comes from the property itself, while colours, flags, enums and set masks all travel
  // as one ordinal.
  v.Kind = Info->Kind;
  v.Ord = Value;
  Info->Set(Control, v);
}

void TRzFrameController::PushToControl(TControl* Control, TRzFrameControllerProperty Property) {
  if (!Control) return;
  TClass cls = Control->ClassType();
  // A control without a readable FrameControllerNotifications property accepts all 16 values;
  // otherwise its set decides, one bit for each.
  uint64_t mask = 0xFFFF;
  if (const TPropInfo* n = GetPropInfo(cls, "FrameControllerNotifications"); n && n->Get)
    mask = static_cast<uint64_t>(n->Get(Control).Ord) & 0xFFFF;
  if (auto* client = Supports<IFrameControllerClient>(Control)) {
    // A client gets this one call and no property writes, so neither the mask nor Property matters
    // to it.
    client->FrameControllerChanged();
    return;
  }
  struct TItem {
    TRzFrameControllerProperty prop;
    const char* name;
    int64_t value;
  };
  // The entries must stand in the order of TRzFrameControllerProperty, because push indexes the
  // array by the enum value. A new property has to take the same place in both, and a 17th would
  // also need a wider mask.
  const TItem items[] = {
      {fcpColor, "Color", color_},
      {fcpFocusColor, "FocusColor", focusColor_},
      {fcpDisabledColor, "DisabledColor", disabledColor_},
      {fcpReadOnlyColor, "ReadOnlyColor", readOnlyColor_},
      {fcpReadOnlyColorOnFocus, "ReadOnlyColorOnFocus", readOnlyColorOnFocus_},
      {fcpParentColor, "ParentColor", parentColor_},
      {fcpFlatButtonColor, "FlatButtonColor", flatButtonColor_},
      {fcpFlatButtons, "FlatButtons", flatButtons_},
      {fcpFrameColor, "FrameColor", frameColor_},
      {fcpFrameHotColor, "FrameHotColor", frameHotColor_},
      {fcpFrameHotTrack, "FrameHotTrack", frameHotTrack_},
      {fcpFrameHotStyle, "FrameHotStyle", frameHotStyle_},
      // The sides go over as the set's members.
      {fcpFrameSides, "FrameSides", static_cast<int64_t>(frameSides_.Mask())},
      {fcpFrameStyle, "FrameStyle", frameStyle_},
      {fcpFrameVisible, "FrameVisible", frameVisible_},
      {fcpFramingPreference, "FramingPreference", framingPreference_},
  };
  auto push = [&](TRzFrameControllerProperty p) {
    if (!(mask & (uint64_t(1) << p))) return;
    const TItem& it = items[p];
    const TPropInfo* info = GetPropInfo(cls, it.name);
    // Controls need not publish every property: a missing or read-only one is passed over.
    if (info && info->HasSetter()) WriteValue(Control, info, it.value);
  };
  if (Property != fcpAll) {
    push(Property);
    return;
  }
  // ParentColor goes first, and Color only if it is off. In the VCL, assigning Color clears
  // ParentColor, so sending both would undo the parent's colour.
  push(fcpParentColor);
  if (!parentColor_) push(fcpColor);
  for (auto p : {fcpDisabledColor, fcpReadOnlyColor, fcpReadOnlyColorOnFocus, fcpFocusColor, fcpFlatButtonColor,
                 fcpFlatButtons, fcpFrameColor, fcpFrameHotColor, fcpFrameHotTrack, fcpFrameHotStyle, fcpFrameSides,
                 fcpFrameStyle, fcpFrameVisible, fcpFramingPreference})
    push(p);
}

void TRzFrameController::SetColor(TColor v) {
  // Passing the current colour returns here and leaves parentColor_ as it was; a real change
  // switches it off below, so that full pushes include Color again.
  if (color_ == v) return;
  // The focus colour follows while it was the same as the colour.
  if (focusColor_ == color_) focusColor_ = v;
  color_ = v;
  parentColor_ = false;
  PushToAll(fcpColor);
}

void TRzFrameController::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  PushToAll(fcpParentColor);
  // Controls that had taken their parent's colour need the controller's own one sent again.
  if (!v) PushToAll(fcpColor);
}

// The field is stored before the push because PushToControl reads the fields, not the argument.
// Equal values cause no push.
#define RZ_FC_WRITER(Name, Type, field, prop)  \
  void TRzFrameController::Set##Name(Type v) { \
    if (field == v) return;                    \
    field = v;                                 \
    PushToAll(prop);                           \
  }
RZ_FC_WRITER(FlatButtonColor, TColor, flatButtonColor_, fcpFlatButtonColor)
RZ_FC_WRITER(FlatButtons, bool, flatButtons_, fcpFlatButtons)
RZ_FC_WRITER(DisabledColor, TColor, disabledColor_, fcpDisabledColor)
RZ_FC_WRITER(ReadOnlyColor, TColor, readOnlyColor_, fcpReadOnlyColor)
RZ_FC_WRITER(ReadOnlyColorOnFocus, bool, readOnlyColorOnFocus_, fcpReadOnlyColorOnFocus)
RZ_FC_WRITER(FocusColor, TColor, focusColor_, fcpFocusColor)
RZ_FC_WRITER(FrameColor, TColor, frameColor_, fcpFrameColor)
RZ_FC_WRITER(FrameHotColor, TColor, frameHotColor_, fcpFrameHotColor)
RZ_FC_WRITER(FrameHotStyle, TFrameStyle, frameHotStyle_, fcpFrameHotStyle)
RZ_FC_WRITER(FrameSides, TSides, frameSides_, fcpFrameSides)
RZ_FC_WRITER(FrameStyle, TFrameStyle, frameStyle_, fcpFrameStyle)
RZ_FC_WRITER(FrameVisible, bool, frameVisible_, fcpFrameVisible)
RZ_FC_WRITER(FramingPreference, TFramingPreference, framingPreference_, fcpFramingPreference)
#undef RZ_FC_WRITER

void TRzFrameController::SetFrameHotTrack(bool v) {
  if (frameHotTrack_ == v) return;
  frameHotTrack_ = v;
  if (v) {
    // Hot tracking needs a visible frame. This setter makes its own push if the value changes;
    // switching tracking off leaves the frame visible.
    SetFrameVisible(true);
    // During loading the sides are left alone, or a FrameSides value already read from the form
    // would be overwritten, depending on the order of the properties.
    if (!ComponentState().Contains(csLoading)) frameSides_ = sdAllSides;
  }
  PushToAll(fcpFrameHotTrack);
}

void TRzFrameController::SetRegIniFile(TRzRegIniFile* v) {
  if (regIniFile_ == v) return;
  regIniFile_ = v;
  // Asks to be told when the component is freed, so that Notification can clear the pointer.
  if (v) v->FreeNotification(this);
}

void TRzFrameController::Loaded() {
  TComponent::Loaded();
  // Delivers the final state once the form is read. The obsolete properties in DefineProperties
  // set fields without a push and depend on this one.
  PushToAll(fcpAll);
}

void TRzFrameController::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == regIniFile_) regIniFile_ = nullptr;
  // The framed controls unlink themselves as they go; any other control linked by
  // LinkControl does not, and is unlinked here.
  if (links_)
    for (TControl* c : *links_)
      if (static_cast<TComponent*>(c) == AComponent) {
        UnlinkControl(c);
        // The loop must end here: UnlinkControl has changed the vector being walked and may have
        // deleted it.
        break;
      }
}

void TRzFrameController::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TRzFrameController*>(Source);
  if (!s) {
    TComponent::Assign(Source);
    return;
  }
  // Fields are copied directly, without the setters and their side effects, and ReleasePushes then
  // sends them all in one go. The linked controls and RegIniFile are not copied. Inside an outer
  // hold the push waits for that one to end.
  HoldPushes();
  color_ = s->color_;
  disabledColor_ = s->disabledColor_;
  readOnlyColor_ = s->readOnlyColor_;
  readOnlyColorOnFocus_ = s->readOnlyColorOnFocus_;
  flatButtonColor_ = s->flatButtonColor_;
  flatButtons_ = s->flatButtons_;
  focusColor_ = s->focusColor_;
  frameColor_ = s->frameColor_;
  frameHotColor_ = s->frameHotColor_;
  frameHotStyle_ = s->frameHotStyle_;
  frameHotTrack_ = s->frameHotTrack_;
  frameSides_ = s->frameSides_;
  frameStyle_ = s->frameStyle_;
  frameVisible_ = s->frameVisible_;
  framingPreference_ = s->framingPreference_;
  parentColor_ = s->parentColor_;
  ReleasePushes();
}

void TRzFrameController::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  rzframe::DefineLegacyFrameProperties(
      Filer,
      [this](bool flat) {
        // FrameFlat = true stands for hot tracking with fsStatus at rest and fsLowered when hot;
        // false only clears the tracking. FrameFocusStyle writes frameHotStyle_ too, so the later
        // of the two in the stream wins.
        frameHotTrack_ = flat;
        if (flat) {
          frameStyle_ = fsStatus;
          frameHotStyle_ = fsLowered;
        }
      },
      [this](TFrameStyle s) { frameHotStyle_ = s; });
}

// ---------------------------------------------------------------------------------
// TRzBlinkingControlsList

TRzBlinkingControlsList* BlinkingControls = nullptr;

TRzBlinkingControlsList::TRzBlinkingControlsList() {
  // The timer has no owner, so the destructor must free it. It runs as long as the list exists,
  // even an empty one.
  timer_ = new TTimer(nullptr);
  timer_->SetInterval(intervalOff_);
  timer_->SetOnTimer(TNotifyEvent(this, &TRzBlinkingControlsList::TimerExpired));
  timer_->SetEnabled(true);
}

TRzBlinkingControlsList::~TRzBlinkingControlsList() { timer_->Free(); }

// The list does not own its controls and does not check for duplicates: add a control once, and
// remove it before it is freed.
void TRzBlinkingControlsList::Add(TControl* Control) { controls_.push_back(Control); }

void TRzBlinkingControlsList::Remove(TControl* Control) {
  auto it = std::find(controls_.begin(), controls_.end(), Control);
  if (it == controls_.end()) return;
  // Running walks are told while the control still has its place in controls_, since a handler
  // called from TimerExpired may remove controls.
  walks_.Left(controls_, Control);
  controls_.erase(it);
}

void TRzBlinkingControlsList::TimerExpired(TObject*) {
  // Each tick flips the phase and sets the interval of the phase it enters, so on and off can last
  // different times.
  if (state_ == 1) {
    state_ = 0;
    timer_->SetInterval(intervalOff_);
  } else {
    state_ = 1;
    timer_->SetInterval(intervalOn_);
  }
  // A control told may free blinking controls, the last of them this list.
  const Byte state = state_;
  // The callback captures a copy of the state, not this, because the list itself may be freed
  // during the walk.
  WalkNotified(walks_, controls_, [state](TControl* c) {
    TGoneWatch alive(c->WalkGuard());
    // The first message may free the control, so the watch is checked before the second is sent.
    // Only controls that answer 1 are told to blink.
    if (c->Perform(RZ_ISBLINKING, 0, 0) == 1 && !alive.Gone()) c->Perform(RZ_BLINK, state, 0);
  });
}

void FreeBlinkingListIfEmpty() {
  // Remove does not call this itself. Freeing the list also stops its timer, and FreeAndNil leaves
  // the global null, which means that there is no list.
  if (BlinkingControls && BlinkingControls->Count() == 0) FreeAndNil(BlinkingControls);
}

// ---------------------------------------------------------------------------------
// TRzRegIniFile

TRzRegIniFile::~TRzRegIniFile() {
  BeforeDestructionOnce();
  // The component owns both storage objects.
  FreeObject(iniFile_);
  FreeObject(registry_);
}

void TRzRegIniFile::Publish(TPublisher<TRzRegIniFile>& p) {
  using C = TRzRegIniFile;
  PublishAbout(p);
  p.Prop("Path", &C::Path, &C::SetPath);
  p.Prop("PathType", &C::PathType, &C::SetPathType).Default(ptIniFile);
  p.Prop("RegKey", &C::RegKey, &C::SetRegKey).Default(hkeyCurrentUser);
  p.Prop("RegAccess", &C::RegAccess, &C::SetRegAccess).Default(TRzRegAccess{keyAllAccess}.Mask());
  p.Prop("SpecialFolder", &C::SpecialFolder, &C::SetSpecialFolder).Default(sfNone);
  p.Prop("FileEncoding", &C::FileEncoding, &C::SetFileEncoding).Default(feDefault);
}

// A change only raises refreshStorage_; nothing is opened or closed here. Several changes in a row
// leave the one flag set, and assigning an equal value does not raise it.
#define RZ_RI_WRITER(Name, Type, field)   \
  void TRzRegIniFile::Set##Name(Type v) { \
    if (field == v) return;               \
    field = v;                            \
    refreshStorage_ = true;               \
  }
RZ_RI_WRITER(Path, const AnsiString&, path_)
RZ_RI_WRITER(PathType, TRzPathType, pathType_)
RZ_RI_WRITER(RegKey, TRzRegKey, regKey_)
RZ_RI_WRITER(RegAccess, TRzRegAccess, regAccess_)
RZ_RI_WRITER(SpecialFolder, TRzSpecialFolder, specialFolder_)
RZ_RI_WRITER(FileEncoding, TRzIniFileEncoding, fileEncoding_)
#undef RZ_RI_WRITER

// ---------------------------------------------------------------------------------
// TRzOldPropReader

void TRzOldPropReader::ReadOldBooleanProp(TReader* Reader) { Reader->ReadBoolean(); }
// The value is read and thrown away, because the reader must get past it to reach the next
// property. DefineLegacyFrameProperties uses this one for FrameFlatStyle.
void TRzOldPropReader::ReadOldEnumProp(TReader* Reader) { Reader->ReadIdent(); }
// Choose the reader by the kind of value the old form stored; each one consumes just that kind.
void TRzOldPropReader::ReadOldIntegerProp(TReader* Reader) { Reader->ReadInteger(); }
void TRzOldPropReader::ReadOldSetProp(TReader* Reader) { Reader->ReadSet(); }
