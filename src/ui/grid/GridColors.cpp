/*
 * Loads the suite's grid colours into one table shared by the whole process and dresses a grid
 * with them. SetGridDefaultColors reloads the table on every call, even for a null grid, and then
 * passes the grid on to SetGridStyle. The read functions return what the last load left, so
 * colours in the table read 0 until the first load.
 */
#include "GridColors.h"

#include <QSettings>
#include <array>

#include "VSFlexGrid.h"
#include "core/settings/SettingsKeys.h"

namespace zanto {

namespace {

constexpr int kLevels = 9;
constexpr quint32 kWhite = 16777215;

struct ColorTable {
    quint32 backColor = 0;
    quint32 backColorAlternate = 0;
    std::array<quint32, kLevels> levels{};
};

ColorTable& table() {
    static ColorTable t;
    return t;
}

// A stored colour; missing, non-numeric or out-of-range text reads 0.
qint64 asNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

quint32 asColor(qint64 value) {
    return value < 0 || value > 0xFFFFFFFF ? 0u : quint32(value);
}

}  // namespace

void SetGridDefaultColors(VSFlexGrid* grid, bool clearRows) {
    ColorTable& t = table();
    QSettings settings = settings::suiteSettings();
    settings.beginGroup(QLatin1String(settings::kGridColorsSection));
    const qint64 stored = asNumber(settings::kGridBackColor.read(settings));
    // Below 1 covers missing, non-numeric, zero and negative text alike, so a stored 0 also
    // selects the built-in colours.
    if (stored < 1) {
        // Built-in colours; level 8 keeps what it had.
        t.backColor = 12763045;
        t.backColorAlternate = 14015705;
        const quint32 builtIn[kLevels - 1] = {11908751, 12893856, 13159863, 13491404,
                                              14413785, 14482155, 14610923, 15794175};
        for (int i = 0; i < kLevels - 1; ++i)
            t.levels[size_t(i)] = builtIn[i];
    } else {
        // A stored back colour switches every colour to its stored value (missing ones to 0).
        t.backColor = asColor(stored);
        t.backColorAlternate = asColor(asNumber(settings::kGridBackColorAlternate.read(settings)));
        // Stored level numbers start at 1 and table levels at 0: level 0 is read with number 1,
        // level 8 with number 9.
        for (int i = 0; i < kLevels; ++i)
            t.levels[size_t(i)] =
                asColor(asNumber(settings::kGridLevelBackColor.read(settings, i + 1)));
    }
    if (!grid)
        return;
    if (grid->OutlineBar() == 0) {
        // Outline grids colour their rows per level and keep their own back colours.
        grid->setBackColor(t.backColor);
        grid->setBackColorAlternate(t.backColorAlternate);
    }
    // Taken from the grid rather than the table, so a header colour must be set before this call
    // to reach the grid lines.
    grid->setGridColor(grid->BackColorFixed());
    grid->setForeColor(0);
    grid->setForeColorFixed(0);
    SetGridStyle(grid, clearRows);
}

void SetGridStyle(VSFlexGrid* grid, bool clearRows) {
    if (!grid)
        return;
    // Without header rows the end row would be -1, which setCell reads as "same as the start row",
    // and data row 0 would turn bold.
    if (grid->FixedRows() > 0)
        grid->setCell(VSFlexGrid::CellFontBold, 0, 0, grid->FixedRows() - 1, grid->Cols() - 1,
                      true);
    grid->setFocusRect(grid->Editable() != 0 ? 2 : 0);
    grid->setScrollTrack(true);
    if (clearRows)
        grid->setRows(grid->FixedRows());
}

quint32 GridBackColor() {
    return table().backColor;
}

quint32 GridBackColorAlternate() {
    return table().backColorAlternate;
}

quint32 GridLevelColors(int level) {
    if (level < 0 || level >= kLevels)
        return kWhite;
    return table().levels[size_t(level)];
}

}  // namespace zanto
