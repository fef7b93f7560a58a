// The texts of the popup and special editors: captions, messages and the descriptions
// under which their properties classes register. Every one is read through the library's
// translation at the moment it is used.
#pragma once

#include "cx/base/cxClasses.h"
#include "platform/core/resstr.h"

#include <array>

BRI_RESOURCESTRING(scxSCalcError, "Error")
BRI_RESOURCESTRING(scxSDatePopupToday, "Today")
BRI_RESOURCESTRING(scxSDatePopupNow, "Now")
BRI_RESOURCESTRING(scxSDatePopupClear, "Clear")
BRI_RESOURCESTRING(scxSDatePopupOK, "OK")
BRI_RESOURCESTRING(scxSCheckBoxChecked, "True")
BRI_RESOURCESTRING(scxSCheckBoxUnchecked, "False")
BRI_RESOURCESTRING(scxSCheckBoxGrayed, "")
BRI_RESOURCESTRING(scxSEditCheckBoxDescription,
                   "CheckBox|Represents a check box control that allows selecting an option")
BRI_RESOURCESTRING(scxSEditCalcDescription, "CalcEdit|Represents an edit control with a dropdown calculator window")

inline AnsiString cxGetExtEditResString(const TResStringRec& AResString) { return GetTranslatedResString(&AResString); }

// Colour names, nothing else: the constant names of the framework's colours, the 16 basic
// colours, the 140 web colours alphabetically and the same 140 ordered by hue.
extern const std::array<const char*, 52> cxSystemColorNames;
extern const std::array<const char*, 16> cxBasicColorNames;
extern const std::array<const char*, 140> cxWebColorNames;
extern const std::array<const char*, 140> cxWebColorNamesByHue;

BRI_RESOURCESTRING(scxSEditRadioGroupDescription, "RadioGroup|Represents a group of radio buttons")
BRI_RESOURCESTRING(scxSRadioGroupDefaultCaption, "")
BRI_RESOURCESTRING(scxSEditHyperLinkDescription, "HyperLink|Represents a text editor with hyperlink functionality")
BRI_RESOURCESTRING(scxSHyperLinkPrefix, "http://")
BRI_RESOURCESTRING(scxSEditMRUDescription,
                   "MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a "
                   "dropdown window")
BRI_RESOURCESTRING(scxSEditImageComboBoxDescription,
                   "ImageComboBox|Represents an editor displaying the list of images and text strings within the "
                   "dropdown window")
BRI_RESOURCESTRING(scxSEditBlobDescription, "BlobEdit|Represents the BLOB editor")
BRI_RESOURCESTRING(scxSBlobMemo, "(MEMO)")
BRI_RESOURCESTRING(scxSBlobMemoEmpty, "(memo)")
BRI_RESOURCESTRING(scxSBlobPicture, "(PICTURE)")
BRI_RESOURCESTRING(scxSBlobPictureEmpty, "(picture)")
BRI_RESOURCESTRING(scxSBlobButtonOK, "&OK")
BRI_RESOURCESTRING(scxSBlobButtonCancel, "&Cancel")
BRI_RESOURCESTRING(scxSBlobButtonClose, "&Close")
