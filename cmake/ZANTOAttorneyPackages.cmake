# Debian packages of the installed components (cmake/ZANTOAttorneyInstall.cmake), made from a
# built tree with `cpack -G DEB`:
#   libzantoattorneyN      the shared library (runtime)
#   libzantoattorney-dev   headers, CMake package and pkg-config file (dev)
#   zanto-attorney         the host program with its desktop entry and manual page (program)
# dpkg-shlibdeps names the shared libraries each package needs; the Qt SQL drivers are loaded as
# plugins, so they are named here.

set(CPACK_PACKAGE_NAME zantoattorney)
set(CPACK_PACKAGE_VENDOR "Velnor Vudirovido, Ltd")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/ZANTOAttorneyCPackOptions.cmake)
set(CPACK_PACKAGE_CONTACT "${ZANTO_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev program)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANTO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The program's library is this build's own (the runtime package): dpkg-shlibdeps finds it here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ZANTO_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libqt6sql6-odbc, qt6-qpa-plugins")
# ldconfig runs by trigger, once for all the libraries of an installation (CPack also writes a
# postinst and postrm that call it, which lintian warns of).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${ZANTO_PACKAGING_DIR}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "court attorney registry - shared library
The attorney registry of the PC/TELO court case-management suite keeps every
attorney's registration number, addresses, contacts, tax numbers and pay-down
bond account, and the default prosecutor of each criminal case type.

This package holds the library other programs of the suite load: the public
classes clsAttorney (the attorney editor and a windowless import), clsHub (the
search hub) and clsDefaultProsecutors.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ZANTO_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${ZANTO_RUNTIME_PACKAGE} (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "court attorney registry - development files
The attorney registry of the PC/TELO court case-management suite keeps every
attorney's registration number, addresses, contacts, tax numbers and pay-down
bond account, and the default prosecutor of each criminal case type.

This package holds what a program of the suite needs to call the registry:
the headers of clsAttorney, clsHub and clsDefaultProsecutors, the CMake
package (find_package(ZANTOAttorney), target ZANTOAttorney::zantoattorney)
and the pkg-config file zantoattorney.pc.")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${ZANTO_PROGRAM_PACKAGE})
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION misc)
# The program is main() alone on the library package's shared library (of this very build):
# everything else, PostgreSQL through libpq included, comes with it. ODBC is for the courts on
# DB2 for i, and its absence is told with the package to install.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "${ZANTO_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "libqt6sql6-odbc, qt6-qpa-plugins")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "court attorney registry - search hub and host program
The attorney registry of the PC/TELO court case-management suite keeps every
attorney's registration number, addresses, contacts, tax numbers and pay-down
bond account, and the default prosecutor of each criminal case type.

This package holds zanto-attorney, which opens the attorney search hub from
the desktop menu and runs each of the registry's public methods from a shell:
the attorney editor, the registration number change, the default prosecutor
editor, and the creation, demo filling, check and backup of a court database
(embedded SQLite, PostgreSQL, or DB2 for i through ODBC).")

include(CPack)
