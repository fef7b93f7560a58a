// The mask editor's classes as the drop-down and button editors build on them. The mask
// editor itself (its modes, masks and properties) is built apart; until it joins, these
// are the text editor with no mask.
#pragma once

#include "cx/editors/text/cxTextEdit.h"

class TcxCustomMaskEditProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomMaskEditProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {}
};

class TcxCustomMaskEdit : public TcxCustomTextEdit {
  BRI_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
 public:
  explicit TcxCustomMaskEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {}
};
