// The grid's dialogs: the custom filter dialog and the find-text dialog.
#pragma once

// Makes the filter drop-downs' "(Custom...)" entry and the grid's find shortcut open
// the dialogs of this library; run once at start-up.
void InitGridDialogs();
