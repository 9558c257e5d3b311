# Window position persistence.
list(APPEND ZANTO_UI_SOURCES ui/positions/WindowPositions.cpp)
