// The separator: a thin bar in a gradient from its colour to a highlight placed in the
// middle or at one end, or a plain bar.
#pragma once

#include "framed/rzcommon.h"

BRI_ENUM(TRzHighlightLocation, hlCenter, hlUpperLeft, hlLowerRight)

class TRzSeparator : public TGraphicControl {
  BRI_CLASS(TRzSeparator, TGraphicControl)
 public:
  explicit TRzSeparator(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void Loaded() override;

  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation v);
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor v);
  TRzHighlightLocation HighlightLocation() const { return highlightLocation_; }
  void SetHighlightLocation(TRzHighlightLocation v);
  bool ShowGradient() const { return showGradient_; }
  void SetShowGradient(bool v);
  TGradientDirection GradientKind() const { return gradientKind_; }
  TColor GradientStart() const { return gradientStart_; }
  TColor GradientStop() const { return gradientStop_; }
  static void Publish(TPublisher<TRzSeparator>& p);

 protected:
  // The gradient's kind and colours from the orientation, the location and the colours.
  void UpdateGradient();
  void Paint() override;
  void Resize() override;

 private:
  TOrientation orientation_ = orHorizontal;
  TColor highlightColor_ = clHighlight;
  TRzHighlightLocation highlightLocation_ = hlCenter;
  bool showGradient_ = true;
  TGradientDirection gradientKind_ = gdVerticalCenter;
  TColor gradientStart_ = clWindow;
  TColor gradientStop_ = clHighlight;
  bool newlyPlaced_ = false;
};
