/*
 * Supplies a fixed table that pairs classes of the auxiliary libraries with the names they
 * publish. Each row holds a class reference and one string in which spaces separate the names, and
 * many names carry a value behind an equals sign. Events stand in the same string as the other
 * properties, without a value. Enumerated and set values are written by name, as in Align=alNone
 * or Anchors=[akLeft,akTop], while colours appear both by name and as plain numbers.
 */
#include "tests/classes/publishednames.h"

#include "auxlibs/mx/mxcomctrls.h"
#include "auxlibs/vx/vxcaption.h"
#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxinictrl.h"
#include "auxlibs/vx/vxlabel.h"
#include "auxlibs/vx/vxlistitems.h"
#include "auxlibs/vx/vxlists.h"

namespace classtest {

// Builds a new vector at each call and keeps no state. Adjacent literals in a row are joined by
// the compiler, so the space that ends a piece is part of the data: without it toTopLeft and
// ShadowColor would run together as one word. TVxFxCaption repeats the whole row of TVx3DCaption
// and adds Angle, PosX and PosY, so a change to the shared names belongs in both rows.
std::vector<TPublishedNames> AuxPublishedNames() {
  return {
      {TVxBitmapListItem::StaticClass(), "Bitmap Description Ident"},
      {TVxImageListItem::StaticClass(), "Width=16 Height=16 AllocBy=4 Masked=False Description"},
      {TVxWaveListItem::StaticClass(), "Wave Description Ident"},
      {TVxStringListItem::StaticClass(), "Items Description Ident"},
      {TVxBitmapList::StaticClass(), "DefaultCompressed=False DefaultPixelFormat=spfDefault"},
      {TVxImageList::StaticClass(), "DefaultCompressed=False DefaultPixelFormat=spfDefault"},
      {TVxWaveList::StaticClass(), "DefaultCompressed=False"},
      {TVxStringList::StaticClass(), "DefaultCompressed=False"},
      {TVx3DCaption::StaticClass(),
       "DisabledStyle=dsAuto LightDepth=1 ShadowDepth=1 LightColor=clBtnHighlight Orientation=toTopLeft "
       "ShadowColor=clBtnShadow Style=tdNone Tracing=0"},
      {TVxFxCaption::StaticClass(),
       "DisabledStyle=dsAuto LightDepth=1 ShadowDepth=1 LightColor=clBtnHighlight Orientation=toTopLeft "
       "ShadowColor=clBtnShadow Style=tdNone Tracing=0 Angle=0 PosX=0 PosY=0"},
      {TVxGradient::StaticClass(),
       "Color=16711680 ColorCount=16 Style=gstVertical EndColor=0 PaletteRealize=False TwoColors=True"},
      {TVxIniCtrl::StaticClass(),
       "AlphaCounter=False Common=True IniFile IniPrefix=ppWindows MaxEntries=16 NetUser=False User RegPath "
       "RegRoot=rpCurrentUser Target=itAuto EncKey=53917 Encoded=False CryptMode=icmKey OnEncodeString "
       "OnDecodeString"},
      {TVxTimerPool::StaticClass(), "About MinInterval=1000 OnTimer"},
      {TVxSimpleLabel::StaticClass(),
       "Alignment=agTopLeft AutoSize=True Color DragCursor=-12 DragMode=dmManual Enabled=True FocusControl "
       "Font Font3D MultiLine=False ParentColor=True ParentFont=True ParentShowHint=True PopupMenu "
       "ShowAccelChar=True ShowHint Transparent=True Twinkle=False TwinkleColor=536870911 TwinkleVisible=700 "
       "TwinkleInVisible=700 UseGlobalTimer=False Visible=True OnClick OnDblClick OnDragDrop OnDragOver "
       "OnEndDrag OnMouseDown OnMouseEnter OnMouseExit OnMouseMove OnMouseUp OnStartDrag "
       "Anchors=[akLeft,akTop] BiDiMode DragKind=dkDrag Constraints ParentBiDiMode OnEndDock OnStartDock "
       "About Action Align=alNone FontSmoothing=False Caption Jump ActiveColor=8388736 "
       "InActiveColor=16711680 JumpUnderline=True JumpMode=jmNone Options=[]"},
      {TMxPageControl::StaticClass(),
       "TabPainter HintSource=hsDefault HandleGlobalTab=False ClientBorderWidth=4 ParentColor=True "
       "RightClickSelect=False ReduceMemoryUse=False HideAllTabs=False HintColor OnMouseEnter OnMouseLeave "
       "OnParentColorChange Color"},
  };
}

}  // namespace classtest
