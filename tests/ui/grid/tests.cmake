zanto_add_test(tst_vsflexgrid ui/grid/tst_vsflexgrid.cpp WIDGETS)
zanto_add_test(tst_gridfunctions ui/grid/tst_gridfunctions.cpp WIDGETS)
