# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the packages. Each Debian package's
# description starts with a synopsis line of its own (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION); the
# project's summary would be put in front of it as a second synopsis.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
