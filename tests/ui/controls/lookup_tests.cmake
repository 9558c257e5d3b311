# The lookup controls Combo and ComboBox.
zanto_add_test(tst_lookupstatement ui/controls/tst_lookupstatement.cpp)
zanto_add_test(tst_lookup ui/controls/tst_lookup.cpp WIDGETS)
