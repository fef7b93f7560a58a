// Background providers: a transparent control of the library paints the background of
// whatever lies behind it, and finds the object that supplies it through IVxBackground:
// its parent, or, on a form, a non-visual component of the form.
#pragma once

#include "platform/vcl/controls.h"

class TBitmap;
class TCanvas;
class TCustomForm;

// {0068598D-C5C6-488F-8E00-D813525C9163}
struct IVxBackground : IInterface {
  virtual TBitmap* BackgroundBitmap() = 0;
  virtual bool HasBackgroundBitmap() = 0;
  // Copies the part of the background under Rect (Origin in the provider's terms).
  virtual bool PaintBackgroundPart(TCanvas* Canvas, const TRect& Rect, TPoint Origin, int Reserved) = 0;
  virtual bool IsTransparent() = 0;
  // A point relative to the provider in the provider's background coordinates.
  virtual void BackgroundOffset(TPoint Point, TPoint& Result) = 0;
  // Three operations of the protocol that nothing in this system answers but with 0.
  virtual int BackgroundReserved1() = 0;
  virtual void BackgroundChanged() = 0;
  virtual int BackgroundReserved2() = 0;
  virtual int BackgroundReserved3() = 0;
};

// The component's interface I, or false (also for no component).
template <class I>
bool QueryComponentInterface(TComponent* Component, I*& Interface) {
  Interface = Supports<I>(Component);
  return Interface != nullptr;
}

// The first component of the form, in creation order, that is not a control and
// provides a background.
bool FindFormBackgroundProvider(TCustomForm* Form, IVxBackground*& Provider);
TBitmap* ParentBackgroundBitmap(TControl* Control);
// Only for a control that is itself a background user: on a form, whether the form has
// a provider with a background; under a providing parent, whether the control is
// transparent and the parent has a background.
bool ParentHasBackgroundBitmap(TControl* Control);
void ParentBackgroundOffset(TControl* Control, TPoint Point, TPoint& Result);
