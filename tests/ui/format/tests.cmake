zanto_add_test(tst_formatting ui/format/tst_formatting.cpp)
