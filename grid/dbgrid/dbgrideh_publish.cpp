// What form resources may set on the grid, its columns and their settings objects.
#include "grid/dbgrid/dbgrideh.h"

#include "platform/data/db.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"

// Registers the properties, settings objects, references and events that a form resource may set,
// each under the name used in the resource, so renaming a string cuts off forms saved with it. The
// custom grid publishes nothing; TDBGridEh chooses what to expose from its inherited accessors,
// and columns, titles, the row panel and the indicator title each list their own. As in VCL
// streaming, Default gives the value that need not be saved, and Stored asks the live object
// whether saving is needed. A Default does not set anything, so it has to agree with the value a
// new object starts with.
void TCustomDBGridEh::Publish(TPublisher<TCustomDBGridEh>&) {}

// Lists the grid's own properties first and its events last. Prop pairs a getter with a setter,
// Object hands out a settings object the grid already has, which is why it takes no setter, and
// Reference links to another component.
void TDBGridEh::Publish(TPublisher<TDBGridEh>& p) {
  using G = TCustomDBGridEh;
  // Set properties give their default as a bit mask, so Mask() turns the listed members into one
  // number. Here the default allows all four listed operations.
  p.Prop("AllowedOperations", &G::AllowedOperations, &G::SetAllowedOperations)
      .Default(TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh}.Mask());
  p.Prop("AllowedSelections", &G::AllowedSelections, &G::SetAllowedSelections)
      .Default(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}.Mask());
  p.Prop("AutoFitColWidths", &G::AutoFitColWidths, &G::SetAutoFitColWidths).Default(0);
  p.Prop("BorderStyle", &TCustomGridEh::BorderStyle, &TCustomGridEh::SetBorderStyle).Default(bsSingle);
  // An inherited colour must not be saved: in the VCL, setting Color switches ParentColor off, so
  // loading it would cut the grid loose from its parent. Hence the extra test beside the clWindow
  // default.
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  // The same rule for the font: it is saved only when the grid no longer follows its parent's.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  // The two parent links have opposite defaults. A new grid keeps its own window colour but takes
  // the parent's font, so ParentColor is saved when on and ParentFont when off.
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Object("ColumnDefValues", &G::ColumnDefValues);
  // The columns are stored only once the user made them; columns built from the
  // fields are made again from the fields.
  p.Object("Columns", &G::Columns).Stored([](TObject* o) {
    return static_cast<TDBGridEh*>(o)->Columns()->IsCustomized();
  });
  p.Prop("ContraColCount", &G::ContraColCountEh, &G::SetContraColCountEh).Default(0);
  p.Object("DataGrouping", &G::DataGrouping);
  p.Reference("DataSource", &G::DataSource, &G::SetDataSource);
  p.Prop("DefaultDrawing", &TCustomGridEh::DefaultDrawing, &TCustomGridEh::SetDefaultDrawing).Default(1);
  p.Prop("DrawGraphicData", &G::DrawGraphicData, &G::SetDrawGraphicData).Default(0);
  p.Prop("DrawMemoText", &G::DrawMemoText, &G::SetDrawMemoText).Default(0);
  p.Prop("EditActions", &G::EditActions, &G::SetEditActions).Default(0);
  p.Prop("EditButtonsShowOptions", &G::EditButtonsShowOptions, &G::SetEditButtonsShowOptions).Default(0);
  // No constant can tell whether this colour was chosen, so the grid itself is asked. A colour
  // that was not assigned stays out of the form; OddRowColor below works the same way.
  p.Prop("EvenRowColor", &G::EvenRowColor, &G::SetEvenRowColor).Stored([](TObject* o) {
    return static_cast<TDBGridEh*>(o)->EvenRowColorAssigned();
  });
  p.Prop("FixedColor", &TCustomGridEh::FixedColor, &TCustomGridEh::SetFixedColor).Default(clBtnFace);
  p.Prop("Flat", &TCustomGridEh::Flat, &TCustomGridEh::SetFlat);
  p.Prop("FooterColor", &G::FooterColor, &G::SetFooterColor);
  p.Object("FooterFont", &G::FooterFont);
  p.Prop("FooterRowCount", &G::FooterRowCount, &G::SetFooterRowCount).Default(0);
  p.Prop("FrozenCols", &G::FrozenCols, &G::SetFrozenCols).Default(0);
  p.Object("HorzScrollBar", &G::HorzScrollBar);
  // What can be set inside the indicator title is listed by TDBGridEhIndicatorTitle::Publish at
  // the end.
  p.Object("IndicatorTitle", &G::IndicatorTitle);
  p.Prop("MinAutoFitWidth", &G::MinAutoFitWidth, &G::SetMinAutoFitWidth).Default(0);
  p.Prop("OddRowColor", &G::OddRowColor, &G::SetOddRowColor).Stored([](TObject* o) {
    return static_cast<TDBGridEh*>(o)->OddRowColorAssigned();
  });
  // A grid whose options equal this set saves nothing for them. If the set and the starting value
  // of a new grid drift apart, a form saved with these options loads with others, so change both
  // together. The same holds for OptionsEh.
  p.Prop("Options", &G::Options, &G::SetOptions)
      .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                              dgConfirmDelete, dgCancelOnExit}
                   .Mask());
  p.Prop("OptionsEh", &G::OptionsEh, &G::SetOptionsEh)
      .Default(TDBGridEhOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
                                dghColumnMove, dghExtendVertLines}
                   .Mask());
  p.Prop("ReadOnly", &G::ReadOnly, &G::SetReadOnly).Default(0);
  p.Object("RowDetailPanel", &G::RowDetailPanel);
  p.Prop("RowHeight", &G::RowHeight, &G::SetRowHeight).Default(0);
  p.Prop("RowLines", &G::RowLines, &G::SetRowLines).Default(0);
  // The panel's own Publish, further down, lists its switch and its two navigation settings.
  p.Object("RowPanel", &G::RowPanel);
  p.Prop("RowSizingAllowed", &G::RowSizingAllowed, &G::SetRowSizingAllowed).Default(0);
  p.Prop("SortLocal", &G::SortLocal, &G::SetSortLocal).Default(0);
  p.Object("STFilter", &G::STFilter);
  p.Object("SumList", &G::SumList);
  // Tab stop is on by default, so only a grid taken out of the tab order saves it.
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Object("TitleFont", &G::TitleFont);
  // The image list is another component, so the form holds a link to it and not its pictures.
  p.Reference("TitleImages", &G::TitleImages, &G::SetTitleImages);
  p.Prop("TitleHeight", &G::TitleHeight, &G::SetTitleHeight).Default(0);
  p.Prop("TitleLines", &G::TitleLines, &G::SetTitleLines).Default(0);
  p.Prop("UseMultiTitle", &G::UseMultiTitle, &G::SetUseMultiTitle).Default(0);
  p.Object("VertScrollBar", &G::VertScrollBar);
  // One of the few numeric defaults here that is not zero: a margin of 0 is a real choice and is
  // saved, while 10 is left out.
  p.Prop("VTitleMargin", &G::VTitleMargin, &G::SetVTitleMargin).Default(10);

  // Events carry no default or stored rule here, only the accessor through which a handler is
  // reached.
  p.Event("OnActiveGroupingStructChanged", &G::OnActiveGroupingStructChanged);
  p.Event("OnAdvDrawDataCell", &G::OnAdvDrawDataCell);
  p.Event("OnApplyFilter", &G::OnApplyFilter);
  p.Event("OnBuildIndicatorTitleMenu", &G::OnBuildIndicatorTitleMenu);
  p.Event("OnCellClick", &G::OnCellClick);
  p.Event("OnCellMouseClick", &TCustomGridEh::OnCellMouseClick);
  p.Event("OnCheckButton", &G::OnCheckButton);
  p.Event("OnCheckRowHaveDetailPanel", &G::OnCheckRowHaveDetailPanel);
  p.Event("OnColEnter", &G::OnColEnter);
  p.Event("OnColExit", &G::OnColExit);
  p.Event("OnColumnMoved", &G::OnColumnMoved);
  p.Event("OnColWidthsChanged", &G::OnColWidthsChanged);
  p.Event("OnDataGroupGetRowText", &G::OnDataGroupGetRowText);
  p.Event("OnDataHintShow", &G::OnDataHintShow);
  p.Event("OnDrawColumnCell", &G::OnDrawColumnCell);
  p.Event("OnDrawDataCell", &G::OnDrawDataCell);
  p.Event("OnDrawFooterCell", &G::OnDrawFooterCell);
  p.Event("OnEditButtonClick", &G::OnEditButtonClick);
  p.Event("OnFillSTFilterListValues", &G::OnFillSTFilterListValues);
  p.Event("OnGetBtnParams", &G::OnGetBtnParams);
  p.Event("OnGetCellParams", &G::OnGetCellParams);
  p.Event("OnGetFooterParams", &G::OnGetFooterParams);
  p.Event("OnGetRowHeight", &G::OnGetRowHeight);
  p.Event("OnHintShowPause", &G::OnHintShowPause);
  p.Event("OnIndicatorTitleMouseDown", &G::OnIndicatorTitleMouseDown);
  p.Event("OnMoveRecords", &G::OnMoveRecords);
  p.Event("OnRowDetailPanelHide", &G::OnRowDetailPanelHide);
  p.Event("OnRowDetailPanelShow", &G::OnRowDetailPanelShow);
  p.Event("OnSelectionChanged", &G::OnSelectionChanged);
  p.Event("OnSortMarkingChanged", &G::OnSortMarkingChanged);
  p.Event("OnSumListRecalcAll", &G::OnSumListRecalcAll);
  p.Event("OnSumListAfterRecalcAll", &G::OnSumListAfterRecalcAll);
  p.Event("OnTitleBtnClick", &G::OnTitleBtnClick);
  p.Event("OnTitleClick", &G::OnTitleClick);
}

// Publishes a column through accessors declared for TColumnEh. Many column values can be either
// assigned or derived, so most rules below ask whether a value was assigned instead of comparing
// it with a constant.
void TDBGridColumnEh::Publish(TPublisher<TDBGridColumnEh>& p) {
  using C = TColumnEh;
  // Builds a stored rule from one flag: the property is saved when AssignedValues contains it,
  // even if the assigned value equals the one the column would use anyway. The inner lambda holds
  // f by copy, because the parameter is gone once flagged has returned. The object passed in must
  // be a column, as the cast is not checked.
  auto flagged = [](TColumnEhValue f) {
    return [f](TObject* o) { return static_cast<TColumnEh*>(o)->AssignedValues().Contains(f); };
  };
  // Alignment, and likewise Color, ReadOnly and Width, leave the decision to a method of the
  // column instead of testing a single flag here.
  p.Prop("Alignment", &C::Alignment, &C::SetAlignment).Stored([](TObject* o) {
    return static_cast<TColumnEh*>(o)->IsAlignmentStored();
  });
  p.Prop("AlwaysShowEditButton", &C::AlwaysShowEditButton, &C::SetAlwaysShowEditButton)
      .Stored(flagged(cvAlwaysShowEditButton));
  p.Prop("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).Stored(flagged(cvAutoDropDown));
  // Columns take part in auto-fitting by default, so the form records only those taken out of it.
  p.Prop("AutoFitColWidth", &C::AutoFitColWidth, &C::SetAutoFitColWidth).Default(1);
  p.Prop("BiDiMode", &C::BiDiMode, &C::SetBiDiMode).Stored(flagged(cvBiDiMode));
  p.Prop("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(cbsAuto);
  p.Prop("Checkboxes", &C::Checkboxes, &C::SetCheckboxes).Stored(flagged(cvCheckboxes));
  p.Prop("Color", &C::Color, &C::SetColor).Stored([](TObject* o) {
    return static_cast<TColumnEh*>(o)->IsColorStored();
  });
  p.Prop("DblClickNextVal", &C::DblClickNextVal, &C::SetDblClickNextVal).Stored(flagged(cvDblClickNextVal));
  p.Prop("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat);
  p.Object("DropDownBox", &C::DropDownBox);
  p.Prop("DropDownRows", &C::DropDownRows, &C::SetDropDownRows).Default(7);
  p.Prop("DropDownShowTitles", &C::DropDownShowTitles, &C::SetDropDownShowTitles).Stored(flagged(cvDropDownShowTitles));
  p.Prop("DropDownSizing", &C::DropDownSizing, &C::SetDropDownSizing).Stored(flagged(cvDropDownSizing));
  p.Object("DropDownSpecRow", &C::DropDownSpecRow);
  p.Prop("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
  p.Object("EditButtons", &C::EditButtons);
  p.Prop("EditMask", &C::EditMask, &C::SetEditMask);
  p.Prop("EndEllipsis", &C::EndEllipsis, &C::SetEndEllipsis).Stored(flagged(cvEndEllipsis));
  p.Prop("FieldName", &C::FieldName, &C::SetFieldName);
  // The font is an object and not a plain value, but it follows the same flag rule: without cvFont
  // it stays out of the form.
  p.Object("Font", &C::Font).Stored(flagged(cvFont));
  p.Object("Footer", &C::Footer);
  p.Object("Footers", &C::Footers);
  p.Prop("HideDuplicates", &C::HideDuplicates, &C::SetHideDuplicates).Default(0);
  p.Prop("HighlightRequired", &C::HighlightRequired, &C::SetHighlightRequired).Stored(flagged(cvHighlightRequired));
  p.Reference("ImageList", &C::ImageList, &C::SetImageList);
  p.Prop("ImeMode", &C::ImeMode, &C::SetImeMode).Stored(flagged(cvImeMode));
  p.Prop("ImeName", &C::ImeName, &C::SetImeName).Stored(flagged(cvImeName));
  // Any step other than 1 is saved, for example 0.5. The exact comparison works because 1.0 has an
  // exact floating-point form.
  p.Prop("Increment", &C::Increment, &C::SetIncrement).Stored([](TObject* o) {
    return static_cast<TColumnEh*>(o)->Increment() != 1.0;
  });
  // The column is asked whether it has a key list before one is written. PickList below has the
  // same test, so columns without lists add nothing to the form.
  p.Object("KeyList", &C::KeyList).Stored([](TObject* o) { return static_cast<TColumnEh*>(o)->HasKeyList(); });
  p.Prop("Layout", &C::Layout, &C::SetLayout).Stored(flagged(cvLayout));
  p.Prop("LookupDisplayFields", &C::LookupDisplayFields, &C::SetLookupDisplayFields)
      .Stored(flagged(cvLookupDisplayFields));
  p.Prop("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(0);
  p.Prop("MinWidth", &C::MinWidth, &C::SetMinWidth).Default(0);
  p.Object("MRUList", &C::MRUList);
  // Zero is a valid list position, so the default has to be -1; an index of 0 differs from it and
  // is saved.
  p.Prop("NotInKeyListIndex", &C::NotInKeyListIndex, &C::SetNotInKeyListIndex).Default(-1);
  p.Object("PickList", &C::PickList).Stored([](TObject* o) { return static_cast<TColumnEh*>(o)->HasPickList(); });
  p.Reference("PopupMenu", &C::PopupMenu, &C::SetPopupMenu);
  p.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Stored([](TObject* o) {
    return static_cast<TColumnEh*>(o)->IsReadOnlyStored();
  });
  p.Prop("ShowImageAndText", &C::ShowImageAndText, &C::SetShowImageAndText).Default(0);
  p.Object("STFilter", &C::STFilter);
  p.Prop("Tag", &C::Tag, &C::SetTag).Default(0);
  p.Prop("TextEditing", &C::TextEditing, &C::SetTextEditing).Stored(flagged(cvTextEditing));
  p.Object("Title", &C::Title);
  p.Prop("ToolTips", &C::ToolTips, &C::SetToolTips).Stored(flagged(cvToolTips));
  // Only hidden columns are recorded, as a column is visible by default.
  p.Prop("Visible", &C::Visible, &C::SetVisible).Default(1);
  p.Prop("Width", &C::Width, &C::SetWidth).Stored([](TObject* o) {
    return static_cast<TColumnEh*>(o)->IsWidthStored();
  });
  p.Prop("WordWrap", &C::WordWrap, &C::SetWordWrap).Stored(flagged(cvWordWrap));
  p.Event("OnGetCellParams", &C::OnGetCellParams);
  p.Event("OnUpdateData", &C::OnUpdateData);
  p.Event("OnNotInList", &C::OnNotInList);
  p.Event("OnEditButtonClick", &C::OnEditButtonClick);
  p.Event("OnEditButtonDown", &C::OnEditButtonDown);
  p.Event("OnCheckDrawRequiredState", &C::OnCheckDrawRequiredState);
  p.Event("OnAdvDrawDataCell", &C::OnAdvDrawDataCell);
  p.Event("OnFillSTFilterListValues", &C::OnFillSTFilterListValues);
  p.Event("OnGroupGetKeyValue", &C::OnGroupGetKeyValue);
  p.Event("OnGroupGetKeyValueAsText", &C::OnGroupGetKeyValueAsText);
  p.Event("OnDataHintShow", &TDBGridColumnEh::OnDataHintShow);
  p.Event("OnHintShowPause", &TDBGridColumnEh::OnHintShowPause);
  // The drop-down box events pass a setter besides the getter, unlike the column's other events,
  // so assigning a handler goes through the column's own method.
  p.Event("OnDropDownBoxCheckButton", &C::OnDropDownBoxCheckButton, &C::SetOnDropDownBoxCheckButton);
  p.Event("OnDropDownBoxDrawColumnCell", &C::OnDropDownBoxDrawColumnCell, &C::SetOnDropDownBoxDrawColumnCell);
  p.Event("OnDropDownBoxGetCellParams", &C::OnDropDownBoxGetCellParams, &C::SetOnDropDownBoxGetCellParams);
  p.Event("OnDropDownBoxSortMarkingChanged", &C::OnDropDownBoxSortMarkingChanged,
          &C::SetOnDropDownBoxSortMarkingChanged);
  p.Event("OnDropDownBoxTitleBtnClick", &C::OnDropDownBoxTitleBtnClick, &C::SetOnDropDownBoxTitleBtnClick);
}

// Publishes a column title. Most of its values have a computed default, so they are saved only
// when they were assigned and still differ from that default.
void TColumnTitleEh::Publish(TPublisher<TColumnTitleEh>& p) {
  using T = TColumnTitleEh;
  // Joins the two conditions into one rule. If a caption was assigned as "Name" and
  // DefaultCaption() is also "Name", it is not saved, and after loading the title follows its
  // default again. This is stricter than the flag-only rule for columns. The differs parameter is
  // auto because each lambda passed in has its own type.
  auto stored = [](TColumnEhValue f, auto differs) {
    return [f, differs](TObject* o) {
      auto* t = static_cast<T*>(o);
      // The flag lives in the owning column, so the title must have one. The comparison runs only
      // when the flag is set.
      return t->Column()->AssignedValues().Contains(f) && differs(t);
    };
  };
  p.Prop("Alignment", &T::Alignment, &T::SetAlignment).Stored(stored(cvTitleAlignment, [](T* t) {
    return t->Alignment() != t->DefaultAlignment();
  }));
  p.Prop("Caption", &T::Caption, &T::SetCaption).Stored(stored(cvTitleCaption, [](T* t) {
    return t->Caption() != t->DefaultCaption();
  }));
  p.Prop("Color", &T::Color, &T::SetColor).Stored(stored(cvTitleColor, [](T* t) {
    return t->Color() != t->DefaultColor();
  }));
  p.Prop("EndEllipsis", &T::EndEllipsis, &T::SetEndEllipsis).Stored(stored(cvTitleEndEllipsis, [](T* t) {
    return t->EndEllipsis() != t->DefaultEndEllipsis();
  }));
  // The font is saved on the assigned test alone, without comparing it with a default font.
  p.Object("Font", &T::Font).Stored([](TObject* o) { return static_cast<T*>(o)->IsFontAssigned(); });
  p.Prop("Hint", &T::Hint, &T::SetHint);
  // Image 0 is a real image, so -1 stands for none and is the value left out.
  p.Prop("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
  p.Prop("Orientation", &T::Orientation, &T::SetOrientation).Stored(stored(cvTitleOrientation, [](T* t) {
    return t->Orientation() != t->DefaultOrientation();
  }));
  // A title outside any sorting has index 0 and the smNoneEh marker, and neither is saved.
  p.Prop("SortIndex", &T::SortIndex, &T::SetSortIndex).Default(0);
  p.Prop("SortMarker", &T::SortMarker, &T::SetSortMarker).Default(smNoneEh);
  p.Prop("TitleButton", &T::TitleButton, &T::SetTitleButton).Stored(stored(cvTitleButton, [](T* t) {
    return t->TitleButton() != t->DefaultTitleButton();
  }));
  p.Prop("ToolTips", &T::ToolTips, &T::SetToolTips).Stored(stored(cvTitleToolTips, [](T* t) {
    return t->ToolTips() != t->DefaultToolTips();
  }));
}

// The panel is off by default. Both navigation settings are saved independently of Active, so a
// form can hold them while the panel is switched off.
void TGridRowPanelEh::Publish(TPublisher<TGridRowPanelEh>& p) {
  p.Prop("Active", &TGridRowPanelEh::Active, &TGridRowPanelEh::SetActive).Default(0);
  p.Prop("NavKeysNavigationType", &TGridRowPanelEh::NavKeysNavigationType, &TGridRowPanelEh::SetNavKeysNavigationType)
      .Default(rpntRowToRowEh);
  p.Prop("TabNavigationType", &TGridRowPanelEh::TabNavigationType, &TGridRowPanelEh::SetTabNavigationType)
      .Default(rpntUpToDownPriorityEh);
}

// Publishes the settings of the indicator column's title. Its sign and button are off by default.
void TDBGridEhIndicatorTitle::Publish(TPublisher<TDBGridEhIndicatorTitle>& p) {
  p.Prop("ShowDropDownSign", &TDBGridEhIndicatorTitle::ShowDropDownSign, &TDBGridEhIndicatorTitle::SetShowDropDownSign)
      .Default(0);
  p.Prop("TitleButton", &TDBGridEhIndicatorTitle::TitleButton, &TDBGridEhIndicatorTitle::SetTitleButton).Default(0);
  // The global menu is on by default, so the form records this only when it is switched off.
  p.Prop("UseGlobalMenu", &TDBGridEhIndicatorTitle::UseGlobalMenu, &TDBGridEhIndicatorTitle::SetUseGlobalMenu)
      .Default(1);
  // The menu is a separate component, so only the link to it is saved.
  p.Reference("DropdownMenu", &TDBGridEhIndicatorTitle::DropdownMenu, &TDBGridEhIndicatorTitle::SetDropdownMenu);
}
