# Form support routines (MessageBox.cpp is listed by src/CMakeLists.txt itself).
list(APPEND ZANTO_UI_SOURCES ui/forms/FormSupport.cpp)
