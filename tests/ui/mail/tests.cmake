zanto_add_test(tst_emaillinks ui/mail/tst_emaillinks.cpp WIDGETS)
