# The suite's input controls (all but the lookup kinds, which lookup.cmake lists).
list(APPEND ZANTO_CORE_SOURCES
  ui/controls/SqlCondition.cpp
  ui/controls/TypedInsertion.cpp
)
list(APPEND ZANTO_UI_SOURCES
  ui/controls/InputControl.cpp
  ui/controls/AlphaMericBox.cpp
  ui/controls/MaskedNumberBox.cpp
  ui/controls/PhoneNumber.cpp
  ui/controls/SSN.cpp
  ui/controls/ZipCode.cpp
  ui/controls/DatePicker.cpp
  ui/controls/Year.cpp
  ui/controls/CheckBox.cpp
  ui/controls/DataLabel.cpp
  ui/controls/CaseNumber.cpp
  ui/controls/TextSQL.cpp
  ui/controls/ProgressBar.cpp
  ui/controls/MailSlot.cpp
  ui/controls/MailSlotTransport.cpp
)
