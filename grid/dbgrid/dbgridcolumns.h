// The column model of the data-aware grid: a column with its assigned values and their
// defaults, its title with the sort marker, its footers, the grid-wide column defaults,
// the column collection, typed column lists, the cell parameters handed to cell events,
// and the tree of a multi-level title header.
#pragma once

#include "grid/base/dbsumlist.h"
#include "grid/base/editbuttons.h"
#include "grid/base/popuplists.h"
#include "grid/base/propfilereh.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgridehtypes.h"
#include "grid/dbgrid/popupdatagrid.h"
#include "grid/services/gridsvcobjects.h"

// Forward declarations are enough because the header uses these classes only through pointers. A
// later inline body that calls into one of them would need its full definition first.
class TCustomImageList;
class TChangeLink;
class TDataSource;
class TDataSet;
class TDBGridColumnsEh;

// One cell's parameters, refilled for each painted or edited cell.
class TColCellParamsEh : public TObject {
  BRI_CLASS(TColCellParamsEh, TObject)
 public:
  TColCellParamsEh() = default;
  TAlignment Alignment = taLeftJustify;
  bool DrawAsFixed = false;
  TColor Background = clWindow;
  bool KeepBackground = false;
  // The state is a plain Byte, the same type that GetCheckboxState returns and SetCheckboxState
  // takes on the column, so it passes between them without a cast.
  Byte CheckboxState = 0;
  int Col = -1;
  // A borrowed pointer: the class declares no destructor that would free it. Whoever fills the
  // parameters must keep the font alive for as long as they are read.
  TFont* Font = nullptr;
  // Starts at -1, the usual VCL index for no image, because 0 would already name the first picture
  // of a list.
  int ImageIndex = -1;
  bool ReadOnly = false;
  int Row = -1;
  TGridDrawState State;
  AnsiString Text;
  bool TextEditing = true;
  TRect CellRect;
};

// The assigned flags of a column, its title's included, in their stored order.
BRI_ENUM(TColumnEhValue, cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption,
         cvTitleAlignment, cvTitleFont, cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation,
         cvImeMode, cvImeName, cvWordWrap, cvLookupDisplayFields, cvCheckboxes, cvAlwaysShowEditButton, cvEndEllipsis,
         cvAutoDropDown, cvDblClickNextVal, cvToolTips, cvDropDownSizing, cvDropDownShowTitles, cvLayout,
         cvHighlightRequired, cvBiDiMode, cvTextEditing)
using TColumnEhValues = TSet<TColumnEhValue, 32>;

// ---------------------------------------------------------------------------------
// Grid-wide column defaults

class TColumnDefValuesEh;

// Title settings shared by the columns of a grid. Alignment and color remember whether they were
// assigned, so a reader can tell a deliberate choice from the start value. The remaining settings
// are plain values that always count as they stand.
class TColumnTitleDefValuesEh : public TPersistent {
  BRI_CLASS(TColumnTitleDefValuesEh, TPersistent)
 public:
  explicit TColumnTitleDefValuesEh(TColumnDefValuesEh* AOwner) : owner_(AOwner) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool EndEllipsis() const { return endEllipsis_; }
  void SetEndEllipsis(bool Value);
  TTextOrientationEh Orientation() const { return orientation_; }
  void SetOrientation(TTextOrientationEh Value);
  bool TitleButton() const { return titleButton_; }
  // Stores the flag and nothing more, so no repaint follows from this call. A caller that needs
  // the titles redrawn at once has to ask for it.
  void SetTitleButton(bool Value) { titleButton_ = Value; }
  bool ToolTips() const { return toolTips_; }
  void SetToolTips(bool Value) { toolTips_ = Value; }
  // Needed beside Alignment(), since the value alone is not conclusive: an assigned taLeftJustify
  // looks the same as the taLeftJustify the member starts with.
  bool AlignmentAssigned() const { return alignment_.Assigned(); }
  bool ColorAssigned() const { return color_.Assigned(); }

  static void Publish(TPublisher<TColumnTitleDefValuesEh>& p);

 private:
  TCustomDBGridEh* Grid() const;
  // A back pointer given by the constructor and not freed here. The title defaults have no grid
  // pointer of their own, so the way to the grid leads through this owner.
  TColumnDefValuesEh* owner_;
  // The value in braces is what the member starts with while it is not yet assigned. Assigning
  // that same value still counts, because the assigned state is kept apart from the value.
  TAssignedValue<TAlignment> alignment_{taLeftJustify};
  TAssignedValue<TColor> color_{clBtnFace};
  bool endEllipsis_ = false, titleButton_ = false, toolTips_ = false;
  TTextOrientationEh orientation_ = tohHorizontal;
};

// The footer part of the grid-wide defaults. It carries the tooltip switch alone; a footer keeps
// its color, alignment and the rest itself.
class TColumnFooterDefValuesEh : public TPersistent {
  BRI_CLASS(TColumnFooterDefValuesEh, TPersistent)
 public:
  explicit TColumnFooterDefValuesEh(TColumnDefValuesEh* AOwner) : owner_(AOwner) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;
  bool ToolTips() const { return toolTips_; }
  void SetToolTips(bool Value) { toolTips_ = Value; }
  static void Publish(TPublisher<TColumnFooterDefValuesEh>& p);

 private:
  TColumnDefValuesEh* owner_;
  bool toolTips_ = false;
};

// The root of the grid-wide column defaults. It holds one title and one footer part that live as
// long as it does, and a column turns to these values for settings it has not been assigned
// itself.
class TColumnDefValuesEh : public TPersistent {
  BRI_CLASS(TColumnDefValuesEh, TPersistent)
 public:
  explicit TColumnDefValuesEh(TCustomDBGridEh* AGrid);
  ~TColumnDefValuesEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TCustomDBGridEh* Grid() const { return grid_; }
  TColumnTitleDefValuesEh* Title() const { return title_; }
  // Copies the settings into the existing title part instead of taking over the pointer. Value
  // therefore stays the caller's object, and pointers obtained earlier from Title() stay valid.
  // SetFooter works the same way.
  void SetTitle(TColumnTitleDefValuesEh* Value) { title_->Assign(Value); }
  TColumnFooterDefValuesEh* Footer() const { return footer_; }
  void SetFooter(TColumnFooterDefValuesEh* Value) { footer_->Assign(Value); }
  bool AlwaysShowEditButton() const { return alwaysShowEditButton_; }
  void SetAlwaysShowEditButton(bool Value);
  bool AutoDropDown() const { return autoDropDown_; }
  // Like the other inline flag setters of this class, this only stores the value and triggers no
  // redraw. The new value counts from the next time it is read.
  void SetAutoDropDown(bool Value) { autoDropDown_ = Value; }
  bool DblClickNextVal() const { return dblClickNextVal_; }
  void SetDblClickNextVal(bool Value) { dblClickNextVal_ = Value; }
  bool DropDownShowTitles() const { return dropDownShowTitles_; }
  void SetDropDownShowTitles(bool Value) { dropDownShowTitles_ = Value; }
  bool DropDownSizing() const { return dropDownSizing_; }
  void SetDropDownSizing(bool Value) { dropDownSizing_ = Value; }
  bool EndEllipsis() const { return endEllipsis_; }
  void SetEndEllipsis(bool Value);
  bool HighlightRequired() const { return highlightRequired_; }
  void SetHighlightRequired(bool Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);
  bool ToolTips() const { return toolTips_; }
  void SetToolTips(bool Value) { toolTips_ = Value; }

 protected:
  // Protected, so derived default classes can call it. The title defaults are a separate class
  // without that access, which is why they have a Grid() of their own.
  void RepaintGrid();

 private:
  TCustomDBGridEh* grid_;
  TColumnTitleDefValuesEh* title_;
  TColumnFooterDefValuesEh* footer_;
  bool alwaysShowEditButton_ = false, autoDropDown_ = false, dblClickNextVal_ = false;
  bool dropDownShowTitles_ = false, dropDownSizing_ = false, endEllipsis_ = false;
  bool highlightRequired_ = false, toolTips_ = false;
  TTextLayout layout_ = tlTop;
};

// Adds only the Publish list to its base. The base declares no Publish itself, so a new setting
// put into TColumnDefValuesEh also has to be entered in this class's list to be published.
class TDBGridEhColumnDefValuesEh : public TColumnDefValuesEh {
  BRI_CLASS(TDBGridEhColumnDefValuesEh, TColumnDefValuesEh)
 public:
  explicit TDBGridEhColumnDefValuesEh(TCustomDBGridEh* AGrid) : TColumnDefValuesEh(AGrid) {}
  static void Publish(TPublisher<TDBGridEhColumnDefValuesEh>& p);
};

// The settings of the lookup grid that drops down from a lookup cell. The list source,
// fitting and multi-title switch live here; columns, column defaults, options and
// sorting live in the column's drop-down grid (read empty while there is none).
class TColumnDropDownBoxEh : public TPersistent {
  BRI_CLASS(TColumnDropDownBoxEh, TPersistent)
 public:
  explicit TColumnDropDownBoxEh(TColumnEh* AOwner);
  ~TColumnDropDownBoxEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  bool AutoFitColWidths() const { return autoFitColWidths_; }
  void SetAutoFitColWidths(bool Value) { autoFitColWidths_ = Value; }
  // Answers from the drop-down grid, not from a member of this class, so the result has to be
  // checked for null before use when the column may have no such grid yet.
  TColumnDefValuesEh* ColumnDefValues() const;
  void SetColumnDefValues(TColumnDefValuesEh* Value);
  TDBGridColumnsEh* Columns() const;
  void SetColumns(TDBGridColumnsEh* Value);
  TDataSource* ListSource() const { return listSource_; }
  void SetListSource(TDataSource* Value);
  TDBLookupGridEhOptions Options() const;
  void SetOptions(TDBLookupGridEhOptions Value);
  bool SortLocal() const;
  void SetSortLocal(bool Value);
  bool UseMultiTitle() const { return useMultiTitle_; }
  void SetUseMultiTitle(bool Value) { useMultiTitle_ = Value; }
  TSpecRowEh* BoxSpecialRow() const { return specRow_; }

  static void Publish(TPublisher<TColumnDropDownBoxEh>& p);

 private:
  // The owning column implements IDropDownGridOwnerEh, and this interface is how the box gets at
  // the settings that live in the drop-down grid. The box itself keeps no pointer to that grid.
  IDropDownGridOwnerEh* GridOwner() const;
  TCustomDBGridEh* DropDownGrid() const;
  TColumnEh* owner_;
  bool autoFitColWidths_ = true, useMultiTitle_ = false;
  TDataSource* listSource_ = nullptr;
  TSpecRowEh* specRow_;
};

// ---------------------------------------------------------------------------------
// Title

class TColumnTitleEh : public TPersistent {
  BRI_CLASS(TColumnTitleEh, TPersistent)
 public:
  explicit TColumnTitleEh(TColumnEh* AColumn);
  ~TColumnTitleEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TColumnEh* Column() const { return column_; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  AnsiString Caption() const;
  // Virtual, so a title class made by an overridden CreateTitle can react to a new caption.
  // Assigning a caption is recorded by a flag of its own, cvTitleCaption, so an empty caption can
  // be told from one that was not set.
  virtual void SetCaption(const AnsiString& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  TFont* Font();
  // Copies Value into the title's own font object, which stays in place; the caller keeps Value.
  // This body sets no assigned flag itself.
  void SetFont(TFont* Value) { font_->Assign(Value); }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& Value) { hint_ = Value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TTextOrientationEh Orientation() const;
  void SetOrientation(TTextOrientationEh Value);
  int SortIndex() const { return sortIndex_; }
  // The regular route, with the bookkeeping that SetSortIndexRaw leaves out. Code that is itself
  // rebuilding the sort list must use the raw form, or each index it stores would set off that
  // bookkeeping again.
  void SetSortIndex(int Value);
  TSortMarkerEh SortMarker() const { return sortMarker_; }
  void SetSortMarker(TSortMarkerEh Value);
  bool TitleButton() const;
  void SetTitleButton(bool Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);

  virtual void RestoreDefaults();

  // The Default methods answer while the matching cvTitle flag is absent from the column. They are
  // public so that a caller can compare a title's present value with what it would be without an
  // assignment.
  TAlignment DefaultAlignment() const;
  AnsiString DefaultCaption() const;
  TColor DefaultColor() const;
  bool DefaultEndEllipsis() const;
  TTextOrientationEh DefaultOrientation() const;
  bool DefaultTitleButton() const;
  bool DefaultToolTips() const;
  TFont* DefaultFont() const;
  bool IsFontAssigned() const;
  // Copies the default font in, without marking it assigned.
  void RefreshDefaultFont();

  int SortMarkerWidth();
  int GetFilterButtonWidth();
  // One title-click step of the sort marker.
  void CycleSortMarker(bool MultiSort);
  // Stores the index without any bookkeeping (the collection rebuilds its list).
  void SetSortIndexRaw(int Value) { sortIndex_ = Value; }

  static void Publish(TPublisher<TColumnTitleEh>& p);

 private:
  // Has the signature of a notify event, the way a VCL font reports its changes. Such an event
  // also catches edits made in place through the pointer that Font() returns, which no setter of
  // the title would see.
  void FontChanged(TObject* Sender);
  TCustomDBGridEh* Grid() const;
  // The title's assigned flags live in this column's set and not in the title. Copying the title's
  // own fields is therefore not enough to copy its state: the flags have to go along.
  TColumnEh* column_;
  TFont* font_;
  AnsiString caption_, hint_;
  // Meaningful only while the matching flag, here cvTitleAlignment, is set in the column;
  // otherwise DefaultAlignment() answers. The same holds for the caption, color, orientation,
  // button, ellipsis and tooltip members. The hint, image index, sort index and sort marker have
  // no flag and always count as stored.
  TAlignment alignment_ = taLeftJustify;
  TColor color_ = clBtnFace;
  int imageIndex_ = -1;
  TTextOrientationEh orientation_ = tohHorizontal;
  // The start value 0 goes together with smNoneEh. Index and marker describe one state between
  // them, so changing one calls for a look at the other.
  int sortIndex_ = 0;
  TSortMarkerEh sortMarker_ = smNoneEh;
  bool titleButton_ = false, endEllipsis_ = false, toolTips_ = false;
};

// A node of the multi-level title header: the root, the shared upper cells and one
// leaf per column. The children of a node form a ring through NextSibling.
class THeadTreeNode : public TObject {
  BRI_CLASS(THeadTreeNode, TObject)
 public:
  THeadTreeNode();
  THeadTreeNode(const AnsiString& ACaption, int AWidth, int AHeight);
  ~THeadTreeNode() override;

  THeadTreeNode* InsertAfter(THeadTreeNode* After, const AnsiString& ACaption, int AWidth, int AHeight);
  THeadTreeNode* AppendChild(THeadTreeNode* Node, const AnsiString& ACaption, int AWidth, int AHeight);
  void FreeAllChildren();
  bool Contains(THeadTreeNode* Node);
  int Depth(THeadTreeNode* Node);
  void GroupRun(THeadTreeNode* From, THeadTreeNode* To, const AnsiString& ACaption, int AHeight);
  // Run on the root: builds the tree from the grid's column captions.
  void BuildFromColumns(TCustomDBGridEh* Grid);

  AnsiString Caption;
  int Width = 0, Height = 0;
  THeadTreeNode* ParentNode = nullptr;
  // Null while the node has no children, so it must be tested before the ring of children is
  // entered.
  THeadTreeNode* FirstChild = nullptr;
  // A new node points to itself and so is already a valid ring of one. With children A, B and C
  // the links run A to B to C and back to A. A walk has to stop when it meets FirstChild again;
  // waiting for null would loop forever.
  THeadTreeNode* NextSibling = this;
  TColumnEh* Column = nullptr;
  int LineWidth = 0;
  int MarkerIndent = 0;
};

// Pairs a column with its leaf in the header tree, so code holding such entries can go from one to
// the other without searching the tree. Both pointers start null and neither is freed by the
// entry.
struct LeafColumnEntry {
  TColumnEh* Column = nullptr;
  THeadTreeNode* Leaf = nullptr;
};

// Multibyte-aware words of a text: a byte separates only when it is a single-byte
// character in the separator set. Positions are 1-based; 0 means no such word.
unsigned short NthWordPosition(int N, const AnsiString& Text, const AnsiString& Separators);
// With "|" as the separator, the text "Name|First" holds the words "Name" and "First"; the second
// starts at position 6, after four letters and the separator.
AnsiString NthWord(int N, const AnsiString& Text, const AnsiString& Separators);
// Returns the word and its position from one call. Position is an unsigned short, so the words
// looked for must start within the first 65535 positions of the text. Check it for 0 when the word
// may be missing.
AnsiString NthWordAndPosition(int N, const AnsiString& Text, const AnsiString& Separators, unsigned short& Position);

// ---------------------------------------------------------------------------------
// Footers

class TColumnFooterEh : public TCollectionItem {
  BRI_CLASS(TColumnFooterEh, TCollectionItem)
 public:
  // The form for an item of the Footers collection, which passes itself in. The column is then the
  // one the collection was made for.
  explicit TColumnFooterEh(TCollection* ACollection);
  // Takes the column directly, which suits the single Footer that a column holds outside its
  // Footers collection.
  explicit TColumnFooterEh(TColumnEh* AColumn);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* Source) override;

  TColumnEh* Column() const { return column_; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  const AnsiString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const AnsiString& Value);
  bool EndEllipsis() const { return endEllipsis_; }
  void SetEndEllipsis(bool Value);
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);
  TFont* Font();
  // Copies into the footer's own font and leaves Value with the caller. As with the title, no flag
  // is set in this body.
  void SetFont(TFont* Value) { font_->Assign(Value); }
  bool ToolTips() const;
  void SetToolTips(bool Value);
  const AnsiString& Value() const { return value_; }
  void SetValue(const AnsiString& Value);
  TFooterValueType ValueType() const { return valueType_; }
  void SetValueType(TFooterValueType Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);

  virtual void RestoreDefaults();
  // Makes, updates or frees the footer's aggregate in the grid's sum list.
  void BindSum();
  // Null while the footer has no aggregate. BindSum may free or replace the item, so do not keep
  // the pointer across a change of the footer's field or value type.
  TDBSum* SumItem() const { return sumItem_; }
  bool IsFontAssigned() const { return fontAssigned_; }

  static void Publish(TPublisher<TColumnFooterEh>& p);

 private:
  void Init();
  void FontChanged(TObject* Sender);
  void RepaintFooters();
  // AllItems has the meaning it has for a collection item's Changed: true reports that the whole
  // collection is affected, false that a single item is.
  void ColumnChanged(bool AllItems);
  TFont* DefaultFont() const;
  TColumnEh* column_ = nullptr;
  TFont* font_ = nullptr;
  TDBSum* sumItem_ = nullptr;
  // Unlike the title, a footer keeps the assigned state together with each value. The column's
  // flag set has no footer flags, and one column can have several footers with different
  // assignments.
  TAssignedValue<TAlignment> alignment_{taLeftJustify};
  TAssignedValue<TColor> color_{clWindow};
  TAssignedValue<bool> toolTips_{false};
  AnsiString displayFormat_, fieldName_, value_;
  bool endEllipsis_ = false, wordWrap_ = false;
  TFooterValueType valueType_ = fvtNon;
  // The font is a separate object and cannot sit in a TAssignedValue like the color, so its
  // assigned state needs this flag.
  bool fontAssigned_ = false;
};

class TColumnFootersEh : public TCollection {
  BRI_CLASS(TColumnFootersEh, TCollection)
 public:
  // ItemClass must be TColumnFooterEh or derive from it, because Items() casts without a check.
  // The column is kept so that each footer made here can find the column it belongs to.
  TColumnFootersEh(TColumnEh* AColumn, TClass ItemClass) : TCollection(ItemClass), column_(AColumn) {}
  TColumnEh* Column() const { return column_; }
  TPersistent* GetOwner() override;
  TColumnFooterEh* Items(int i) const { return static_cast<TColumnFooterEh*>(TCollection::Items(i)); }

 private:
  TColumnEh* column_;
};

// ---------------------------------------------------------------------------------
// Column

class TColumnEh : public TCollectionItem, public IColumnEhHost, public IDropDownGridOwnerEh {
  BRI_CLASS(TColumnEh, TCollectionItem)
  friend class TColumnTitleEh;
  friend class TColumnFooterEh;
  friend class TDBGridColumnsEh;
  friend class TCustomDBGridEh;

 public:
  explicit TColumnEh(TCollection* ACollection);
  ~TColumnEh() override;
  // Runs while the object is still whole, so virtual calls made here reach overrides in derived
  // classes. Inside ~TColumnEh the same calls would end at TColumnEh's own versions.
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  AnsiString DisplayName() override;
  void SetIndex(int Value) override;

  TCustomDBGridEh* GetGrid() const;
  TCustomDBGridEh* Grid() const { return GetGrid(); }
  TField* GetField();
  TField* Field() { return GetField(); }
  // Returns a copy of the set. Changing the result does not change the column; the flags
  // themselves are altered inside the class and by its friends.
  TColumnEhValues AssignedValues() const { return assignedValues_; }

  // ---- Parts the column makes: its title, footers, edit buttons and title filter
  virtual TColumnTitleEh* CreateTitle();
  // C++ sends a virtual call made during TColumnEh's constructor to TColumnEh's own version. An
  // override of this or the other part-making methods is therefore reached only by calls made once
  // the constructor of the derived class has begun.
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* BuildFooterCollection();
  virtual TEditButtonsEh* CreateEditButtons();
  virtual TSTColumnFilterEh* CreateSTFilter();
  virtual void DropDownSpecRowChanged(TObject* Sender);

  // ---- Settings a column class may answer in its own way
  virtual bool DefaultColumn();
  virtual void RestoreDefaults();
  virtual void SetField(TField* Value);
  virtual void SetAlignment(TAlignment Value);
  virtual void SetWidth(int Value);
  virtual void SetAutoFitColWidth(bool Value);
  virtual void SetReadOnly(bool Value);
  virtual void SetWordWrap(bool Value);
  virtual void SetHideDuplicates(bool Value);
  virtual void SetHighlightRequired(bool Value);
  virtual void SetImeMode(TImeMode Value);
  virtual void SetImeName(const AnsiString& Value);
  virtual void SetLookupDisplayFields(const AnsiString& Value);

  // ---- The cell's look and the column's width from its content
  virtual bool UseRightToLeftAlignment();
  virtual void GetCellParams(bool EditMode, TColCellParamsEh* Params);
  virtual void OptimizeWidth();

  // ---- settings
  TAlignment Alignment();
  // A setting with two levels: the column's own value counts while its flag is in AssignedValues,
  // and the grid-wide TColumnDefValuesEh answers otherwise. That is why the getter is not a plain
  // read of alwaysShowEditButton_. Its neighbours with a counterpart in the grid-wide defaults
  // follow the same pattern.
  bool AlwaysShowEditButton() const;
  void SetAlwaysShowEditButton(bool Value);
  bool AutoDropDown() const;
  void SetAutoDropDown(bool Value);
  bool AutoFitColWidth() const { return autoFitColWidth_; }
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  TColumnButtonStyleEh ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyleEh Value);
  bool Checkboxes();
  void SetCheckboxes(bool Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool DblClickNextVal() const;
  void SetDblClickNextVal(bool Value);
  const AnsiString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const AnsiString& Value);
  TColumnDropDownBoxEh* DropDownBox() const { return dropDownBox_; }
  void SetDropDownBox(TColumnDropDownBoxEh* Value) { dropDownBox_->Assign(Value); }
  Cardinal DropDownRows() const { return dropDownRows_; }
  // Cardinal is unsigned and nothing is checked here, so a signed count has to be tested for
  // negative values before the call; -1 would arrive as a huge number of rows.
  void SetDropDownRows(Cardinal Value) { dropDownRows_ = Value; }
  bool DropDownShowTitles() const;
  void SetDropDownShowTitles(bool Value);
  bool DropDownSizing() const;
  void SetDropDownSizing(bool Value);
  TSpecRowEh* DropDownSpecRow() const { return dropDownSpecRow_; }
  void SetDropDownSpecRow(TSpecRowEh* Value) { dropDownSpecRow_->Assign(Value); }
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int Value);
  TEditButtonsEh* EditButtons() const { return editButtons_; }
  void SetEditButtons(TEditButtonsEh* Value) { editButtons_->Assign(Value); }
  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& Value);
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);
  TFont* Font();
  void SetFont(TFont* Value) { font_->Assign(Value); }
  TColumnFooterEh* Footer() const { return footer_; }
  void SetFooter(TColumnFooterEh* Value) { footer_->Assign(Value); }
  TColumnFootersEh* Footers() const { return footers_; }
  // Footer row Index shows Footers item Index when there is one, else the single Footer.
  TColumnFooterEh* FooterForRow(int Index) const {
    // With two items in Footers, rows 0 and 1 show items 0 and 1, while row 2 and row -1 fall back
    // to the single Footer. With an empty collection every row shows the single Footer, so the
    // result depends on no range check by the caller.
    return Index >= 0 && Index < footers_->Count() ? footers_->Items(Index) : footer_;
  }
  void SetFooters(TColumnFootersEh* Value) { footers_->Assign(Value); }
  bool HideDuplicates() const { return hideDuplicates_; }
  bool HighlightRequired() const;
  TCustomImageList* ImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* Value);
  TImeMode ImeMode() const;
  AnsiString ImeName() const;
  Extended Increment() const { return increment_; }
  void SetIncrement(Extended Value) { increment_ = Value; }
  TStrings* KeyList();
  void SetKeyList(TStrings* Value);
  // Lets a caller find out whether there are keys without asking KeyList() for the list itself.
  bool HasKeyList() const;
  TTextLayout Layout() const;
  void SetLayout(TTextLayout Value);
  AnsiString LookupDisplayFields();
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int Value);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int Value);
  TMRUListEh* MRUList() const { return mruList_; }
  void SetMRUList(TMRUListEh* Value) { mruList_->Assign(Value); }
  int NotInKeyListIndex() const { return notInKeyListIndex_; }
  void SetNotInKeyListIndex(int Value);
  TStrings* PickList();
  void SetPickList(TStrings* Value);
  bool HasPickList() const;
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  bool ReadOnly();
  bool ShowImageAndText() const { return showImageAndText_; }
  void SetShowImageAndText(bool Value);
  TSTColumnFilterEh* STFilter() const { return stFilter_; }
  void SetSTFilter(TSTColumnFilterEh* Value) { stFilter_->Assign(Value); }
  NativeInt Tag() const { return tag_; }
  void SetTag(NativeInt Value) { tag_ = Value; }
  bool TextEditing();
  void SetTextEditing(bool Value);
  TColumnTitleEh* Title() const { return title_; }
  void SetTitle(TColumnTitleEh* Value) { title_->Assign(Value); }
  bool ToolTips() const;
  void SetToolTips(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  int Width();
  bool WordWrap();

  // Defaults answered while a value is not assigned.
  TAlignment DefaultAlignment();
  TColor DefaultColor() const;
  int DefaultWidth();
  bool DefaultReadOnly();
  bool DefaultCheckboxes();
  bool DefaultWordWrap();
  bool DefaultTextEditing();
  // Tests the flag and does not compare fonts: a column font that happens to equal the grid's
  // still counts as assigned once cvFont is set.
  bool IsFontAssigned() const { return assignedValues_.Contains(cvFont); }
  // Copies the grid font into the column font without marking it assigned.
  void RefreshDefaultFont();

  // ---- state used by the grid
  bool StoredColumn = true;
  // The base width for a grid that fits its columns, kept apart from width_ so that fitting can
  // change the shown width again and again without losing the proportion it started from.
  int AutoFitBaseWidth = 0;
  int InRowLinePos() const { return inRowLinePos_ < 0 ? 0 : inRowLinePos_; }
  void SetInRowLinePos(int Value);
  int InRowLineHeight() const { return inRowLineHeight_ < 1 ? 1 : inRowLineHeight_; }
  void SetInRowLineHeight(int Value);
  // The column's place in row panel mode, computed by the row panel layout, relative to
  // the panel's top-left: its rectangle in title and footer panels, and its left and
  // width in data panels (which leave the group indent to the group rows).
  TRect TitlePlacement;
  int DataPlacementLeft = 0, DataPlacementWidth = 0;
  // The last panel line the column spans.
  int InRowLastLine() const { return InRowLinePos() + InRowLineHeight() - 1; }

  // ---- values, text and editing
  TColumnKindEh GetColumnType();
  AnsiString GetDisplayText();
  AnsiString GetExportText();
  AnsiString GetEditorText();
  void SetEditorText(const AnsiString& Value);
  AnsiString GetEditMask();
  bool CanModify(bool TryEdit);
  void UpdateData(const AnsiString& Text, const Variant& Value, bool UseText);
  void StepValue(Extended Step);
  Byte GetCheckboxState();
  void SetCheckboxState(Byte State);
  int GetImageIndex();
  void FillColCellParams(TColCellParamsEh* Params);
  bool TextEditingAllowed();
  AnsiString FilterAllowedChars(const AnsiString& Text);
  int CalcRowHeight();

  // ---- other operations
  int ClampWidth(int AWidth) const;
  int WidthWithGroupIndent();
  AnsiString GetColumnName();
  // The values of the filter drop-down, kept until forgotten: from the filter's list
  // source when it has one, else from the grid's in-memory table; null without either.
  IMemTableDataFieldValueListEh* GetSTFilterValueList();
  // Drops the kept list so that the next GetSTFilterValueList fetches it anew. Needed whenever the
  // data behind the filter changes; pointers to the old list must not be used afterwards.
  void ForgetSTFilterValueList();
  int EditButtonsWidth();
  int RowHeightOf(int ARow);
  bool HasRoomForWrap(int AHeight);
  bool CanTabInto();
  TDataSet* LookupListDataSet();
  // Re-binds the footers to the current field.
  void RebindFooterSums();

  // ---- the drop-down data grid of a lookup column
  void DropDownGridFreeNotification(TComponent* AComponent) override;
  // Asking for the grid makes it when there is none yet. Code that only wants to look, such as
  // cleanup or a repaint, should use PopupDataGridIfMade and accept null.
  IPopupDataGridEh* GetPopupDataGrid() override;
  TDBLookupGridEhOptions GetDropDownGridOptions() override;
  void SetDropDownGridOptions(TDBLookupGridEhOptions Value) override;
  IPopupDataGridEh* PopupDataGridIfMade() const { return popupGrid_; }
  // Events of the drop-down grid, read and written through it (which makes it).
  TCheckTitleEhBtnEvent OnDropDownBoxCheckButton();
  void SetOnDropDownBoxCheckButton(const TCheckTitleEhBtnEvent& Value);
  TDrawColumnEhCellEvent OnDropDownBoxDrawColumnCell();
  void SetOnDropDownBoxDrawColumnCell(const TDrawColumnEhCellEvent& Value);
  TGetCellEhParamsEvent OnDropDownBoxGetCellParams();
  void SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& Value);
  TNotifyEvent OnDropDownBoxSortMarkingChanged();
  void SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& Value);
  TTitleEhClickEvent OnDropDownBoxTitleBtnClick();
  void SetOnDropDownBoxTitleBtnClick(const TTitleEhClickEvent& Value);

  // ---- what the grid services read
  TColumnEh* HostColumn() override { return this; }
  // The Host methods let the grid services work through IColumnEhHost without knowing the column
  // class. They mostly pass the call on, so a change to the public method is seen by the services
  // as well.
  int HostIndex() override { return Index(); }
  AnsiString HostFieldName() override { return FieldName(); }
  TField* HostField() override { return Field(); }
  // The marker crosses the interface as an int, so the services need not know TSortMarkerEh.
  // HostSetSortMarker takes it back in the same form, and both have to agree on the numbering.
  int HostSortMarker() override;
  TSTColumnFilterEh* HostSTFilter() override { return STFilter(); }
  IMemTableDataFieldValueListEh* HostSTFilterValueList() override { return GetSTFilterValueList(); }
  void HostForgetSTFilterValueList() override { ForgetSTFilterValueList(); }
  AnsiString HostDisplayText() override { return GetDisplayText(); }
  IDBGridEhHost* HostGrid() override;
  // Answers null when there are no keys, so the services can take a non-null result as a sign that
  // a key list is in use. HostPickList does the same for the pick list.
  TStrings* HostKeyList() override { return HasKeyList() ? KeyList() : nullptr; }
  TStrings* HostPickList() override { return HasPickList() ? PickList() : nullptr; }
  bool HostVisible() override { return Visible(); }
  void HostSetVisible(bool Value) override { SetVisible(Value); }
  AnsiString HostTitleCaption() override;
  bool HostTitleButton() override;
  void HostSetSortMarker(int Marker) override;
  void HostChanged() override;
  AnsiString HostColumnName() override { return GetColumnName(); }
  // KeyValue is both input and output: a handler changes it in place, and records whose resulting
  // keys are equal can then fall into one group.
  void HostGroupGetKeyValue(Variant& KeyValue) override;
  void HostGroupGetKeyValueAsText(TGroupDataTreeNodeEh* Node, const Variant& KeyValue, AnsiString& Text) override;

  TGetColCellParamsEventEh OnGetCellParams;
  TColCellUpdateDataEventEh OnUpdateData;
  TNotInListEventEh OnNotInList;
  TButtonClickEventEh OnEditButtonClick;
  TButtonDownEventEh OnEditButtonDown;
  TOnColumnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TDBGridEhAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;
  // The group key of the record being grouped by this column, and its text; the grouping
  // asks them before its level's events.
  TEvent<void(TCustomDBGridEh* Sender, TColumnEh* Column, Variant& KeyValue)> OnGroupGetKeyValue;
  TEvent<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* Node, const Variant& KeyValue, AnsiString& KeyValueAsText)>
      OnGroupGetKeyValueAsText;

  // Stored-when rules of the published properties.
  bool IsColorStored() const;
  bool IsWidthStored();
  bool IsAlignmentStored();
  bool IsReadOnlyStored();

 protected:
  // Only adds the flag. It neither stores the value nor reports a change, so a setter has to do
  // both itself.
  void SetAssigned(TColumnEhValue Flag) { assignedValues_.Include(Flag); }
  bool HasAssigned(TColumnEhValue Flag) const { return assignedValues_.Contains(Flag); }
  // Passes false, which by the VCL rule reaches the collection's Update with this column as the
  // item: enough when just this column looks different.
  void ChangedColumn() { Changed(false); }
  // Passes true, which reaches Update with a null item: needed when the change affects the other
  // columns too, as a new width or visibility shifts its neighbours.
  void ChangedAll() { Changed(true); }
  void RepaintGrid();

 private:
  void FreeOwned();
  // RefreshDefaultFont promises not to mark the font assigned, so a change it makes must be told
  // apart here from one made by a user of Font(). Otherwise cvFont would be set and the column
  // would stop following the grid's font.
  void FontChanged(TObject* Sender);
  void EditButtonsChanged(TObject* Sender);
  void ImageListChanged(TObject* Sender);
  TCustomDBGridEh* GridIfLoading() const;
  int MeasureZeroWidth(int& Overhang, int& AveCharWidth);

  // One set for the column and its title. While a flag is absent, the member it belongs to is not
  // the effective value, so code inside the class should read through the getter. The 29 flags
  // share a set declared for 32.
  TColumnEhValues assignedValues_;
  // A cached lookup by fieldName_, not an owned object, since a field belongs to its dataset. It
  // must be dropped before that field goes away; ForgetFieldCache on the collection serves this.
  TField* field_ = nullptr;
  IMemTableDataFieldValueListEh* filterValueList_ = nullptr;
  // The list can come from two sources, so this records whether the column has to free it when it
  // is forgotten or merely let go of the pointer. It must be set together with filterValueList_.
  bool ownsFilterValueList_ = false;
  AnsiString fieldName_;
  TFont* font_ = nullptr;
  TColumnTitleEh* title_ = nullptr;
  TColumnFooterEh* footer_ = nullptr;
  TColumnFootersEh* footers_ = nullptr;
  TEditButtonsEh* editButtons_ = nullptr;
  TSpecRowEh* dropDownSpecRow_ = nullptr;
  TColumnDropDownBoxEh* dropDownBox_ = nullptr;
  TMRUListEh* mruList_ = nullptr;
  TSTColumnFilterEh* stFilter_ = nullptr;
  // The VCL way to hear about changes in an image list: the link is registered with the list and
  // its event leads to ImageListChanged. It has to be taken off the old list before imageList_
  // moves to another one.
  TChangeLink* imageChangeLink_ = nullptr;
  // Both lists start as null, and many columns need neither. Inside the class, test the pointer
  // before use or go through PickList() and KeyList().
  TStringList* pickList_ = nullptr;
  TStringList* keyList_ = nullptr;
  TCustomImageList* imageList_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  // The drop-down grid can be destroyed independently of the column. DropDownGridFreeNotification
  // is the moment to clear this pointer, so that PopupDataGridIfMade does not hand out a dead one.
  IPopupDataGridEh* popupGrid_ = nullptr;

  // From here to textEditing_ the members are paired with flags in assignedValues_, and their
  // start values do not show through while a flag is absent. For instance, width_ is 0 at first,
  // yet Width() then answers from DefaultWidth().
  TAlignment alignment_ = taLeftJustify;
  TColor color_ = clWindow;
  int width_ = 0;
  bool readOnly_ = false;
  TImeMode imeMode_ = imDontCare;
  AnsiString imeName_;
  bool wordWrap_ = false;
  AnsiString lookupDisplayFields_;
  bool checkboxes_ = false;
  bool alwaysShowEditButton_ = false, endEllipsis_ = false, autoDropDown_ = false, dblClickNextVal_ = false;
  bool toolTips_ = false, dropDownSizing_ = false, dropDownShowTitles_ = false, highlightRequired_ = false;
  TTextLayout layout_ = tlTop;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool textEditing_ = true;

  // The members from here on have no assigned flag and no grid-wide default, so the stored value
  // is always the column's own.
  bool autoFitColWidth_ = true;
  TColumnButtonStyleEh buttonStyle_ = cbsAuto;
  AnsiString displayFormat_, editMask_;
  Cardinal dropDownRows_ = 7;
  int dropDownWidth_ = 0;
  bool hideDuplicates_ = false;
  Extended increment_ = 1.0;
  int maxWidth_ = 0, minWidth_ = 0;
  int notInKeyListIndex_ = -1;
  bool showImageAndText_ = false;
  NativeInt tag_ = 0;
  bool visible_ = true;
  int inRowLinePos_ = 0, inRowLineHeight_ = 1;
};

// The class the grid's collection makes; it publishes the column's settings.
class TDBGridColumnEh : public TColumnEh {
  BRI_CLASS(TDBGridColumnEh, TColumnEh)
 public:
  explicit TDBGridColumnEh(TCollection* ACollection) : TColumnEh(ACollection) {}
  static void Publish(TPublisher<TDBGridColumnEh>& p);

  // The column's own hint events; they run when the grid's leave the hint unprocessed.
  TDBGridEhHintShowPauseEvent OnHintShowPause;
  TDBGridEhDataHintShowEvent OnDataHintShow;
};

// ---------------------------------------------------------------------------------
// Column lists

class TColumnsEhList : public TObjectList {
  BRI_CLASS(TColumnsEhList, TObjectList)
 public:
  // Passing false makes the list non-owning: removing an entry or destroying the list leaves the
  // columns alive. They belong to the grid's column collection, and an owning list would free them
  // a second time.
  TColumnsEhList() : TObjectList(false) {}
  TColumnEh* Items(int Index) const { return static_cast<TColumnEh*>(Get(Index)); }
  // Hides the untyped base method so that only columns can be stored through this class, which is
  // what makes the unchecked cast in Items() valid. Avoid filling the list through a TList
  // reference.
  void SetItems(int Index, TColumnEh* Value) { TList::SetItems(Index, Value); }
  int Add(TColumnEh* Column) { return TList::Add(Column); }
  int IndexOf(const TColumnEh* Column) const { return TList::IndexOf(Column); }
  int Remove(TColumnEh* Column) { return TList::Remove(Column); }
};

// The grid's columns in display order. Besides holding them, the collection finds the next column
// for tab and vertical movement and lays out the row panel, since both need to see all columns
// together.
class TDBGridColumnsEh : public TCollection {
  BRI_CLASS(TDBGridColumnsEh, TCollection)
 public:
  // ColumnClass decides what Add() creates. It must derive from TColumnEh, because Add() and
  // GetColumn() cast the items without a check.
  TDBGridColumnsEh(TCustomDBGridEh* AGrid, TClass ColumnClass);
  TPersistent* GetOwner() override;
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* Grid() const { return grid_; }
  TColumnEh* Add() { return static_cast<TColumnEh*>(TCollection::Add()); }
  TColumnEh* AddDefaultColumn();
  TColumnEh* GetColumn(int Index) const { return static_cast<TColumnEh*>(TCollection::Items(Index)); }
  TColumnEh* Items(int Index) const { return GetColumn(Index); }
  TColumnEh* operator[](int Index) const { return GetColumn(Index); }
  bool IsCustomized() const;
  // Makes each column look up its field again on next use. Needed when the dataset or its fields
  // are replaced, since the cached pointers would otherwise refer to fields that are gone.
  void ForgetFieldCache();
  TColumnEh* FindColumnByName(const AnsiString& Name) const;

  TColumnEh* NextTabColumn(TColumnEh* Column, bool Forward);
  // Forward sets the direction, TabColumnsOnly narrows the search to columns that Tab may enter,
  // and Wrap lets it go on from the other end. Without Wrap the search can run out, so callers
  // must be ready for no further column.
  TColumnEh* NextRowPanelColumn(TColumnEh* Column, bool Forward, bool TabColumnsOnly, bool Wrap);
  TColumnEh* NextVertColumn(TColumnEh* Column, bool Down);
  TColumnEh* TopmostColumn(TColumnEh* Column);
  TColumnEh* BottommostColumn(TColumnEh* Column);
  TColumnEh* FirstTabColumn();
  TColumnEh* LastTabColumn();

  // Row panel mode: places every column on its lines and sizes the panel; scales every
  // width so that edges move in the proportion NewExtent / OldExtent.
  void LayoutRowPanel();
  // Going from 600 to 900, an edge at 200 moves to 300. Scaling edges keeps rounding from adding
  // up: three columns of 33 scaled from 99 to 100 end exactly at 100, while rounding each width by
  // itself would give 33 three times and leave one pixel over. OldExtent is the divisor and must
  // not be 0.
  void ScaleRowPanelWidths(int OldExtent, int NewExtent);

  // A plain pointer to one of the collection's columns, null when there is none. It must be
  // cleared before that column is freed.
  TColumnEh* VertNavAnchor = nullptr;

 protected:
  // Called through the items' Changed. A null Item means that the collection as a whole changed,
  // so the override must not use Item without testing it.
  void Update(TCollectionItem* Item) override;

 private:
  bool RowPanelTabOrder() const;
  TCustomDBGridEh* grid_;
};

// ---------------------------------------------------------------------------------
// Stored-layout interceptors: a saved width and a saved column order applied with the
// grid's own rules.

class TColumnEhPropertyInterceptor : public TStoragePropertyInterceptor {
  BRI_CLASS(TColumnEhPropertyInterceptor, TStoragePropertyInterceptor)
 public:
  TColumnEhPropertyInterceptor() = default;
  int Width() const { return width_; }
  // A grid that fits its columns takes the width as the column's base width.
  void SetWidth(int Value);
  static void Publish(TPublisher<TColumnEhPropertyInterceptor>& p);

 private:
  int width_ = 0;
};

// Stores the column order as a single text. Restoring goes from left to right: with columns A, B,
// C and the saved order B, C, A, moving B to 0 gives B, A, C and moving C to 1 gives B, C, A.
// Positions already settled stay put, because each later move takes a column from further right.
class TColumnsEhPropertyInterceptor : public TStoragePropertyInterceptor {
  BRI_CLASS(TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor)
 public:
  TColumnsEhPropertyInterceptor() = default;
  // The field names of the columns in order, each quoted, separated by commas.
  AnsiString ColumnsIndex() const;
  // Moves the named columns to their positions in the list, one by one.
  void SetColumnsIndex(const AnsiString& Value);
  // The order is applied while it is read.
  void ApplyReadValues() override {}
  static void Publish(TPublisher<TColumnsEhPropertyInterceptor>& p);

 private:
  // Gives null when the target is not a column collection, so both the reading and the writing of
  // the order have to test the result first.
  TDBGridColumnsEh* Columns() const { return dynamic_cast<TDBGridColumnsEh*>(Target()); }
  AnsiString columnsIndex_;
};

// Binds the two column interceptors (the grid unit's start does it).
void BindColumnPropertyInterceptors();
