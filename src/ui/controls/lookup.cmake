# The lookup controls Combo and ComboBox. The statement building and the list settings are pure
# routines (no widgets); the engine runs through the database service.
list(APPEND ZANTO_CORE_SOURCES
  ui/controls/LookupStatement.cpp
  ui/controls/LookupSettings.cpp
  ui/controls/LookupColumns.cpp
  ui/controls/LookupItem.cpp
  ui/controls/LookupEngine.cpp)
list(APPEND ZANTO_UI_SOURCES
  ui/controls/LookupListModel.cpp
  ui/controls/LookupList.cpp
  ui/controls/LookupControl.cpp
  ui/controls/Combo.cpp
  ui/controls/ComboBox.cpp)
