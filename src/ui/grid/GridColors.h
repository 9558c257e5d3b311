#pragma once

#include <QtGlobal>

namespace zanto {

class VSFlexGrid;

// The suite-wide grid colours, read from the per-user settings of all programs of the suite
// (settings::suiteSettings(), section settings::kGridColorsSection; values are decimal numbers
// stored as text, in the 0x00BBGGRR layout). The table below is kept for the whole process and
// reloaded by every SetGridDefaultColors call.

// Reloads the colour table, gives the grid the data-row colours (grids without an outline bar
// only), grid lines in the header colour, black text, and the common style (SetGridStyle).
void SetGridDefaultColors(VSFlexGrid* grid, bool clearRows);
// Bold headers, a heavy focus rectangle on editable grids (none otherwise), scrolling while the
// thumb is dragged; with clearRows all data rows are removed.
void SetGridStyle(VSFlexGrid* grid, bool clearRows);

// The colour table as the last SetGridDefaultColors left it.
quint32 GridBackColor();
quint32 GridBackColorAlternate();
// Row back colour by outline level 0 to 8; levels outside that range read white (16777215), the
// colour of outline rows deeper than level 8.
quint32 GridLevelColors(int level);

}  // namespace zanto
