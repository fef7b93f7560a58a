/*
 * Finds what lies behind a transparent control and translates points into that background's
 * coordinates. The parent queries all split the same way: a form is searched for a providing
 * non-visual component, while a parent of another kind is asked directly.
 */
#include "auxlibs/vx/vxbackground.h"

#include "platform/vcl/forms.h"

bool FindFormBackgroundProvider(TCustomForm* Form, IVxBackground*& Provider) {
  Provider = nullptr;
  if (!Form) return false;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* c = Form->Components(i);
    if (Is<TControl>(c)) continue;
    if (QueryComponentInterface(c, Provider)) return true;
  }
  return false;
}

TBitmap* ParentBackgroundBitmap(TControl* Control) {
  TWinControl* parent = Control->Parent();
  IVxBackground* provider = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(parent))
    return FindFormBackgroundProvider(form, provider) ? provider->BackgroundBitmap() : nullptr;
  // A control without a parent also comes here, and the query answers false for null.
  if (QueryComponentInterface(parent, provider)) return provider->BackgroundBitmap();
  return nullptr;
}

bool ParentHasBackgroundBitmap(TControl* Control) {
  IVxBackground* self = nullptr;
  if (!QueryComponentInterface(Control, self)) return false;
  TWinControl* parent = Control->Parent();
  IVxBackground* provider = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(parent))
    return FindFormBackgroundProvider(form, provider) && provider->HasBackgroundBitmap();
  if (!QueryComponentInterface(parent, provider)) return false;
  return self->IsTransparent() && provider->HasBackgroundBitmap();
}

// Point stays as it is when nothing provides a background. On a form with a provider, a control at
// (10, 20) turns (3, 4) into (13, 24); a providing parent instead maps the control's corner
// itself, and Point is added to its answer.
void ParentBackgroundOffset(TControl* Control, TPoint Point, TPoint& Result) {
  Result = Point;
  TWinControl* parent = Control->Parent();
  IVxBackground* provider = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(parent)) {
    if (FindFormBackgroundProvider(form, provider))
      Result = TPoint(Point.X + Control->Left(), Point.Y + Control->Top());
    return;
  }
  if (QueryComponentInterface(parent, provider)) {
    TPoint offset;
    provider->BackgroundOffset(TPoint(Control->Left(), Control->Top()), offset);
    Result = TPoint(Point.X + offset.X, Point.Y + offset.Y);
  }
}
