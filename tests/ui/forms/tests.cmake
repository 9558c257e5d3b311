zanto_add_test(tst_formsupport ui/forms/tst_formsupport.cpp WIDGETS)
