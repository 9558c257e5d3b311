# Date and case number formatting: pure routines, no widgets.
list(APPEND ZANTO_CORE_SOURCES ui/format/Formatting.cpp)
