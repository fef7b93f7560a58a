// The shared vocabulary of the framed controls: colour maths, gradients, version and
// theme queries, text routines, borders, frames and small glyphs, and the frame
// controller that restyles linked controls in one place.
#pragma once

#include "platform/vcl/controls.h"

class TTimer;

// ---------------------------------------------------------------------------------
// Enumerations

BRI_ENUM(TFrameStyleEx, fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp, fsStatus,
         fsPopup, fsFlatBold, fsFlatRounded)
// The styles up to fsFlatBold; one type here, the rounded style is never used as a frame.
using TFrameStyle = TFrameStyleEx;
BRI_ENUM(TSide, sdLeft, sdTop, sdRight, sdBottom)
using TSides = TSet<TSide>;
inline const TSides sdAllSides{sdLeft, sdTop, sdRight, sdBottom};
BRI_ENUM(TFramingPreference, fpCustomFraming, fpXPThemes)
BRI_ENUM(TGradientDirection, gdDiagonalUp, gdDiagonalDown, gdHorizontalEnd, gdHorizontalCenter, gdHorizontalBox,
         gdVerticalEnd, gdVerticalCenter, gdVerticalBox, gdSquareBox, gdBigSquareBox)
BRI_ENUM(TRzGradientColorStyle, gcsSystem, gcsMSOffice, gcsCustom)
BRI_ENUM(TOsRelease, osrWin95, osrWinNT4, osrWin98, osrWinMe, osrWin2000, osrWinXP, osrWin2003, osrWinVista, osrWin7)
BRI_ENUM(TTextStyle, tsNormal, tsRaised, tsRecessed, tsShadow)
BRI_ENUM(TAlignmentVertical, avTop, avCenter, avBottom)
BRI_ENUM(TRzHotTrackColorType, htctComplement, htctActual)
BRI_ENUM(TOrientation, orHorizontal, orVertical)

BRI_ENUM(TRzFrameControllerProperty, fcpColor, fcpFocusColor, fcpDisabledColor, fcpReadOnlyColor,
         fcpReadOnlyColorOnFocus, fcpParentColor, fcpFlatButtonColor, fcpFlatButtons, fcpFrameColor, fcpFrameHotColor,
         fcpFrameHotTrack, fcpFrameHotStyle, fcpFrameSides, fcpFrameStyle, fcpFrameVisible, fcpFramingPreference,
         fcpAll)
using TRzFrameControllerPropertyConnection = TRzFrameControllerProperty;
// The sixteen connections (fcpAll is not a member); 16 bits.
using TRzFrameControllerNotifications = TSet<TRzFrameControllerProperty, 16>;
inline const TRzFrameControllerNotifications fcAllNotifications = TRzFrameControllerNotifications::FromMask(0xFFFF);

// ---------------------------------------------------------------------------------
// Process-wide values

// The screen shows more colours than a palette holds; computed once at start.
extern bool FullColorDisplay;
// 0 default (blue), 1 "HOMESTEAD", 2 "METALLIC".
extern Byte XpColorScheme;
// Scheme by light, middle, dark.
extern const TColor XpSchemeColors[3][3];
// Milliseconds without a key after which the key search of combo and list boxes restarts.
extern const int KeySearchResetDelay;

// The unit's start-up: FullColorDisplay and XpColorScheme (run by RegisterFramedClasses).
void RzCommonStartUp();

struct TColorData {
  TColor Color;
  AnsiString Name;
};
constexpr int ColorNameCount = 70;
extern TColorData ColorNameTable[ColorNameCount];

// ---------------------------------------------------------------------------------
// Colour maths (results are RGB colours)

void RgbToHsl(TColor Color, Byte& H, Byte& S, Byte& L);
Byte HueOf(TColor Color);
TColor HslToRgb(Byte H, Byte S, Byte L);
TColor ShadeColor(TColor Color, Byte Amount);
TColor TintColor(TColor Color, Byte Amount);
TColor ShiftColorLightness(TColor Color, int Amount);
TColor BlendByAlpha(TColor ForeColor, TColor BackColor, Byte Alpha);
TColor XorColors(TColor A, TColor B);
bool ColorsNearlyEqual(TColor A, TColor B);
TColor OppositeHueColor(TColor Color, Byte Lightness);

// ---------------------------------------------------------------------------------
// Theme, scheme and platform queries

TColor ThemedPartColor(Byte Kind);
void SchemeGradientColors(TRzGradientColorStyle Style, TColor& Light, TColor& Middle);
TColor SchemeDarkColor(TRzGradientColorStyle Style);
void SchemeGroupColors(TRzGradientColorStyle Style, TColor& A, TColor& B, TColor& C);
bool DisplayHasFullColor();
// The scheme from its name in the settings; the host keeps no scheme name, so the
// no-argument form answers the default scheme.
Byte DetectXpColorScheme(const AnsiString& ColorName);
Byte DetectXpColorScheme();
bool OsVersionIs(TOsRelease Release);
bool OsVersionAtLeast(TOsRelease Release);
// The same tests for a given platform family, major and minor version.
bool OsVersionIs(TOsRelease Release, DWORD PlatformId, DWORD Major, DWORD Minor);
bool OsVersionAtLeast(TOsRelease Release, DWORD PlatformId, DWORD Major, DWORD Minor);
inline int SmallerOf(int A, int B) { return A < B ? A : B; }
inline int LargerOf(int A, int B) { return A > B ? A : B; }

// ---------------------------------------------------------------------------------
// Gradients and blits

void DrawGradient(TCanvas* Canvas, const TRect& Rect, TGradientDirection Direction, TColor StartColor, TColor StopColor,
                  Byte Colors = 1);
void GradientBands(HDC DC, int X, int Y, int Extent, TColor StartColor, TColor StopColor, Byte Colors);
void GradientBoxQuadrant(HDC DC, int Width, int Height, int XInset, int YInset, TColor StartColor, TColor StopColor,
                         Byte Colors);
void GradientDiagonal(HDC DC, int Width, int Height, TColor StartColor, TColor StopColor, Byte Colors);
void ReplicateByDoubling(HDC DC, int X, int Y, int TotalWidth, int TotalHeight, int DrawnWidth, int DrawnHeight,
                         DWORD Rop);
void MirrorQuadrants(HDC DC, int X, int Y, int Width, int Height, DWORD Rop);
void StretchDrawTransparent(TCanvas* Canvas, TBitmap* Bitmap, const TRect& DestRect, const TRect& SourceRect,
                            TColor TransparentColor);
void PaintParentImage(TControl* Control, TCanvas* Canvas, bool InvalidateParent = false);
void PaintParentImage(TControl* Control, HDC DC, bool InvalidateParent = false);

// ---------------------------------------------------------------------------------
// Font and text routines

HFONT CreateAngledFont(TFont* Font, int Angle);
bool FontIsTrueType(TFont* Font);
int FontLineHeight(TFont* Font);
bool IsDbcsLeadByte(char Ch);
bool CharIsInSet(char Ch, const TSysCharSet& Set);
AnsiString StripAccelerators(const AnsiString& Caption);
int DrawTextString(TCanvas* Canvas, const AnsiString& Text, TRect& Rect, UINT Format);
LRESULT SendTextMessage(HWND Handle, UINT Msg, WPARAM WParam, const AnsiString& Text);
void NotifyDesignerModified(TControl* Control);

// ---------------------------------------------------------------------------------
// Borders, frames and glyphs (each returns the rectangle left inside what it drew)

TRect PaintSides(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, TSides Sides);
TRect PaintBevel(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, int Width, TSides Sides);
TRect PaintCtl3DSides(TCanvas* Canvas, TRect Bounds, bool Lowered, TSides Sides);
TRect PaintButtonEdgeSides(TCanvas* Canvas, TRect Bounds, bool Down, TSides Sides);
TRect PaintButtonEdge(TCanvas* Canvas, TRect Bounds, bool Down);
TRect PaintColorButtonEdgeSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TSides Sides, bool Down);
TRect PaintColorButtonEdge(TCanvas* Canvas, TRect Bounds, TColor FaceColor, bool Down);
TRect PaintBorderSides(TCanvas* Canvas, TRect Bounds, TFrameStyle Style, TSides Sides);
TRect PaintBorder(TCanvas* Canvas, TRect Bounds, TFrameStyle Style);
TRect PaintColorBorderSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TSides Sides, TFrameStyleEx Style);
TRect PaintColorBorder(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TFrameStyleEx Style);
TRect PaintBox(TCanvas* Canvas, TRect Bounds, TColor LineColor);
TRect PaintFocusDots(TCanvas* Canvas, TRect Bounds);
TRect PaintRoundedFlatSides(TCanvas* Canvas, TRect Bounds, TColor Color, TSides Sides);
void PaintLayeredBorder(TCanvas* Canvas, const TRect& Bounds, TFrameStyleEx BorderOuter, TFrameStyleEx BorderInner,
                        int BorderWidth, TSides BorderSides, int BevelWidth, TColor BorderColor, TColor BorderHighlight,
                        TColor BorderShadow, TColor FlatColor, int FlatColorAdjustment, TColor Color,
                        TColor ParentColor, bool Transparent, bool RoundInnerFlat, TRect& Rect);
void PaintControlFrame(TCanvas* Canvas, int Width, int Height, TFrameStyle Style, TColor Color, TColor FrameColor,
                       TSides Sides, bool KeepBackground = false);
void InvalidateFrameArea(HWND Handle, const TRect& Rect);
void InvalidateTransparentChildren(TWinControl* Container);
// Looks: 0 classic, 1 themed, 2 themed flat.
void PaintDropArrow(TCanvas* Canvas, const TRect& Rect, Byte Look, bool Pressed, bool Enabled);
// The flat drop button of the edits and combo boxes: a bevel on button face, otherwise a
// border in the button's colour; the face filled and the arrow drawn.
void PaintFlatDropButton(TCanvas* Canvas, const TRect& Rect, TColor ButtonColor, bool Down, bool Enabled);
void PaintDirectionArrow(TCanvas* Canvas, const TRect& Rect, Byte Look, int Direction, bool Pressed, bool Enabled);
void PaintCrossGlyph(TCanvas* Canvas, const TRect& Rect, TColor Color);
void PaintCloseGlyph(TCanvas* Canvas, const TRect& Rect, Byte Look, bool Pressed, bool Enabled);
void PaintHighlightRim(TCanvas* Canvas, const TRect& Rect, TGradientDirection Direction, TColor StartColor,
                       TColor StopColor);

// ---------------------------------------------------------------------------------
// Framing model

// How a frame controller asks a control to take what it needs from it now.
struct IFrameControllerClient : IInterface {
  virtual void FrameControllerChanged() = 0;
};

class TRzRegIniFile;

// The design-time information placeholder of the library's components: published, never
// stored, without effect.
using TRzAboutInfo = AnsiString;
struct TRzAboutProperty {
  TRzAboutInfo About() const { return TRzAboutInfo(); }
  void SetAbout(const TRzAboutInfo&) {}
};
template <class P>
void PublishAbout(P& p) {
  p.Prop("About", &TRzAboutProperty::About, &TRzAboutProperty::SetAbout).Stored(false);
}

class TRzFrameController : public TComponent, public TRzAboutProperty {
  BRI_CLASS(TRzFrameController, TComponent)
 public:
  explicit TRzFrameController(TComponent* AOwner);
  ~TRzFrameController() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void LinkControl(TControl* Control);
  void UnlinkControl(TControl* Control);
  void HoldPushes();
  void ReleasePushes();
  virtual void PushToControl(TControl* Control, TRzFrameControllerProperty Property);
  virtual void PushToAll(TRzFrameControllerProperty Property);
  int UpdateCount() const { return update_.Count(); }
  // The linked controls in link order (null list while none is linked).
  const std::vector<TControl*>* LinkedControls() const { return links_; }

  TColor Color() const { return color_; }
  virtual void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  virtual void SetParentColor(bool v);
  TColor FlatButtonColor() const { return flatButtonColor_; }
  virtual void SetFlatButtonColor(TColor v);
  bool FlatButtons() const { return flatButtons_; }
  virtual void SetFlatButtons(bool v);
  TColor DisabledColor() const { return disabledColor_; }
  virtual void SetDisabledColor(TColor v);
  TColor ReadOnlyColor() const { return readOnlyColor_; }
  virtual void SetReadOnlyColor(TColor v);
  bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
  virtual void SetReadOnlyColorOnFocus(bool v);
  TColor FocusColor() const { return focusColor_; }
  virtual void SetFocusColor(TColor v);
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  TColor FrameHotColor() const { return frameHotColor_; }
  virtual void SetFrameHotColor(TColor v);
  bool FrameHotTrack() const { return frameHotTrack_; }
  virtual void SetFrameHotTrack(bool v);
  TFrameStyle FrameHotStyle() const { return frameHotStyle_; }
  virtual void SetFrameHotStyle(TFrameStyle v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle v);
  bool FrameVisible() const { return frameVisible_; }
  virtual void SetFrameVisible(bool v);
  TFramingPreference FramingPreference() const { return framingPreference_; }
  virtual void SetFramingPreference(TFramingPreference v);
  TRzRegIniFile* RegIniFile() const { return regIniFile_; }
  virtual void SetRegIniFile(TRzRegIniFile* v);

  static void Publish(TPublisher<TRzFrameController>& p);

 private:
  void WriteValue(TControl* Control, const TPropInfo* Info, int64_t Value);

  TColor color_ = clWindow;
  TColor disabledColor_ = clBtnFace;
  TColor readOnlyColor_ = clInfoBk;
  bool readOnlyColorOnFocus_ = false;
  TColor flatButtonColor_ = clBtnFace;
  bool flatButtons_ = true;
  TColor focusColor_ = clWindow;
  TColor frameColor_ = clBtnShadow;
  TColor frameHotColor_ = clBtnShadow;
  TFrameStyle frameHotStyle_ = fsFlatBold;
  bool frameHotTrack_ = false;
  TSides frameSides_ = sdAllSides;
  TFrameStyle frameStyle_ = fsFlat;
  bool frameVisible_ = false;
  TFramingPreference framingPreference_ = fpXPThemes;
  bool parentColor_ = false;
  TRzRegIniFile* regIniFile_ = nullptr;
  TUpdateCounter update_;
  std::vector<TControl*>* links_ = nullptr;
};

// The process-wide list that times blinking labels.
class TRzBlinkingControlsList : public TObject {
  BRI_CLASS(TRzBlinkingControlsList, TObject)
 public:
  TRzBlinkingControlsList();
  ~TRzBlinkingControlsList() override;
  void Add(TControl* Control);
  void Remove(TControl* Control);
  virtual int Count() const { return static_cast<int>(controls_.size()); }
  Byte BlinkState() const { return state_; }
  Word IntervalOff() const { return intervalOff_; }
  void SetIntervalOff(Word v) { intervalOff_ = v; }
  Word IntervalOn() const { return intervalOn_; }
  void SetIntervalOn(Word v) { intervalOn_ = v; }
  TTimer* Timer() const { return timer_; }

 private:
  void TimerExpired(TObject* Sender);
  Byte state_ = 1;
  Word intervalOff_ = 500;
  Word intervalOn_ = 500;
  TTimer* timer_;
  TWalkGuard walks_;
  std::vector<TControl*> controls_;
};
extern TRzBlinkingControlsList* BlinkingControls;
void FreeBlinkingListIfEmpty();
// Asks whether a control blinks (answer 1), and tells it the new blink state (wParam).
constexpr UINT RZ_ISBLINKING = 46056, RZ_BLINK = 46057;

BRI_ENUM(TRzPathType, ptIniFile, ptRegistry)
BRI_ENUM(TRzRegKey, hkeyClassesRoot, hkeyCurrentUser, hkeyLocalMachine, hkeyUsers, hkeyPerformanceData,
         hkeyCurrentConfig, hkeyDynData)
BRI_ENUM(TRzRegAccessKey, keyQueryValue, keySetValue, keyCreateSubKey, keyEnumerateSubKeys, keyNotify, keyCreateLink,
         keyRead, keyWrite, keyExecute, keyAllAccess)
using TRzRegAccess = TSet<TRzRegAccessKey>;
BRI_ENUM(TRzSpecialFolder, sfNone, sfUserAppDataRoaming, sfUserAppDataLocal, sfUserDocuments, sfProgramData)
BRI_ENUM(TRzIniFileEncoding, feDefault, feUTF8, feUnicode)

// Settings storage; in this system only its properties exist.
class TRzRegIniFile : public TComponent, public TRzAboutProperty {
  BRI_CLASS(TRzRegIniFile, TComponent)
 public:
  explicit TRzRegIniFile(TComponent* AOwner) : TComponent(AOwner) {}
  ~TRzRegIniFile() override;
  AnsiString Path() const { return path_; }
  void SetPath(const AnsiString& v);
  TRzPathType PathType() const { return pathType_; }
  void SetPathType(TRzPathType v);
  TRzRegKey RegKey() const { return regKey_; }
  void SetRegKey(TRzRegKey v);
  TRzRegAccess RegAccess() const { return regAccess_; }
  void SetRegAccess(TRzRegAccess v);
  TRzSpecialFolder SpecialFolder() const { return specialFolder_; }
  void SetSpecialFolder(TRzSpecialFolder v);
  TRzIniFileEncoding FileEncoding() const { return fileEncoding_; }
  void SetFileEncoding(TRzIniFileEncoding v);
  bool RefreshStorage() const { return refreshStorage_; }
  static void Publish(TPublisher<TRzRegIniFile>& p);

 private:
  AnsiString path_;
  TRzPathType pathType_ = ptIniFile;
  TRzRegKey regKey_ = hkeyCurrentUser;
  TRzRegAccess regAccess_ = {keyAllAccess};
  TRzSpecialFolder specialFolder_ = sfNone;
  TRzIniFileEncoding fileEncoding_ = feDefault;
  bool refreshStorage_ = true;
  TObject* iniFile_ = nullptr;
  TObject* registry_ = nullptr;
};

class TReader;
// Readers that consume an obsolete property value of an old form resource.
class TRzOldPropReader : public TObject {
  BRI_CLASS(TRzOldPropReader, TObject)
 public:
  static void ReadOldBooleanProp(TReader* Reader);
  static void ReadOldEnumProp(TReader* Reader);
  static void ReadOldIntegerProp(TReader* Reader);
  static void ReadOldSetProp(TReader* Reader);
};

// What the framed controls share: the state colour rule and the controller link, and the
// legacy frame properties of old form resources (framed/rzframing.h builds on them).
namespace rzframe {
// Whether the control's controller supplies the property (so it is not stored).
bool ControllerSupplies(TRzFrameController* Controller, TRzFrameControllerNotifications Notifications,
                        TRzFrameControllerProperty Property);
// Replaces the control's link: unlinks from Old, links to New and asks for its free
// notification.
void Relink(TControl* Control, TRzFrameController* Old, TRzFrameController* New);
// Reads the frame properties of old form resources: "FrameFlat" (Boolean), "FrameFocusStyle"
// (a frame style by name) and "FrameFlatStyle" (dropped). None is written back.
void DefineLegacyFrameProperties(TFiler* Filer, std::function<void(bool)> FrameFlat,
                                 std::function<void(TFrameStyle)> FrameFocusStyle);
// The state colour rule of the framed editors.
TColor StateColor(bool Enabled, bool Focused, bool ReadOnly, bool ReadOnlyColorOnFocus, TColor Normal,
                  TColor DisabledColor, TColor FocusColor, TColor ReadOnlyColor);
}  // namespace rzframe
