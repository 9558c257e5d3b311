# The suite's input controls (the lookup kinds have lookup_tests.cmake).
zanto_add_test(tst_sqlcondition ui/controls/tst_sqlcondition.cpp)
zanto_add_test(tst_entrycontrols ui/controls/tst_entrycontrols.cpp WIDGETS)
zanto_add_test(tst_ziplookup ui/controls/tst_ziplookup.cpp WIDGETS)
zanto_add_test(tst_mailslot ui/controls/tst_mailslot.cpp WIDGETS)

# Not a test: one of each control in a window, for screenshots.
add_executable(control_gallery ui/controls/control_gallery.cpp)
target_link_libraries(control_gallery PRIVATE zantoattorney Qt6::Widgets)
