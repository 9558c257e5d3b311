# The grid and its shared routines (widgets).
list(APPEND ZANTO_UI_SOURCES
  ui/grid/VSFlexGrid.cpp
  ui/grid/GridColors.cpp
  ui/grid/GridFunctions.cpp
)
