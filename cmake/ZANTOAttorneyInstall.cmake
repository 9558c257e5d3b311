# What `cmake --install` puts where, in three components, one per Debian package:
#   runtime  libzantoattorney.so.N (the library other programs of the suite load)
#   dev      the public headers, the .so link, the CMake package and zantoattorney.pc
#   program  the host program zanto-attorney, its desktop entry, icon and manual page
# Every file's place is relative to the prefix, so the same build installs into any prefix
# (`cmake --install build --prefix DIR`) and into the packages (/usr).

include(CMakePackageConfigHelpers)

set(ZANTO_RUNTIME_PACKAGE libzantoattorney${PROJECT_VERSION_MAJOR})
set(ZANTO_DEV_PACKAGE libzantoattorney-dev)
set(ZANTO_PROGRAM_PACKAGE zanto-attorney)
set(ZANTO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZANTOAttorney)
set(ZANTO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZANTO_PACKAGE_MAINTAINER "ZANTOAttorney maintainers <zantoattorney@velnor-vudirovido.example>"
  CACHE STRING "Maintainer named in the Debian packages and their changelog")

# The library: the versioned file and its SONAME link in runtime, the link for the linker in dev.
# A shared library is not a program: it is installed without the executable bits.
install(TARGETS zantoattorney_shared EXPORT ZANTOAttorneyTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT runtime
    NAMELINK_COMPONENT dev)
install(FILES
    ${PROJECT_SOURCE_DIR}/src/api/clsAttorney.h
    ${PROJECT_SOURCE_DIR}/src/api/clsHub.h
    ${PROJECT_SOURCE_DIR}/src/api/clsDefaultProsecutors.h
    ${PROJECT_BINARY_DIR}/src/export/zantoattorney_export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zantoattorney
  COMPONENT dev)

# find_package(ZANTOAttorney): the imported target ZANTOAttorney::zantoattorney.
install(EXPORT ZANTOAttorneyTargets
  NAMESPACE ZANTOAttorney::
  DESTINATION ${ZANTO_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(${ZANTO_PACKAGING_DIR}/ZANTOAttorneyConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/ZANTOAttorneyConfig.cmake
  INSTALL_DESTINATION ${ZANTO_CMAKE_DIR})
# The library's SONAME changes with the major version; so does compatibility.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/ZANTOAttorneyConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/packaging/ZANTOAttorneyConfig.cmake
    ${PROJECT_BINARY_DIR}/packaging/ZANTOAttorneyConfigVersion.cmake
  DESTINATION ${ZANTO_CMAKE_DIR}
  COMPONENT dev)

# pkg-config: the prefix is found from the .pc file's own place, as the CMake package finds it.
file(RELATIVE_PATH ZANTO_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZANTO_PC_TO_PREFIX "${ZANTO_PC_TO_PREFIX}")
configure_file(${ZANTO_PACKAGING_DIR}/zantoattorney.pc.in
  ${PROJECT_BINARY_DIR}/packaging/zantoattorney.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/zantoattorney.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

# The host program and what puts the search hub in a desktop menu.
install(TARGETS zanto-attorney RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${ZANTO_PACKAGING_DIR}/zanto-attorney.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT program)
install(FILES ${ZANTO_PACKAGING_DIR}/zanto-attorney.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT program)

# The manual page and the Debian changelog, compressed as Debian keeps them (gzip -9, no name or
# time stamp in the header). Both carry the project's version and the day the tree was configured
# (SOURCE_DATE_EPOCH, when set, for a reproducible build).
find_program(ZANTO_GZIP gzip REQUIRED)
string(TIMESTAMP ZANTO_PACKAGE_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
string(TIMESTAMP ZANTO_MANPAGE_DATE "%Y-%m-%d" UTC)
configure_file(${ZANTO_PACKAGING_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
  @ONLY)
configure_file(${ZANTO_PACKAGING_DIR}/zanto-attorney.1.in
  ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1.page @ONLY)
set(ZANTO_MANPAGE_GZ ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1.gz)
set(ZANTO_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ZANTO_MANPAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1.page
    ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1
  COMMAND ${ZANTO_GZIP} -n -9 -f ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/zanto-attorney.1.page
  VERBATIM)
add_custom_command(OUTPUT ${ZANTO_CHANGELOG_GZ}
  COMMAND ${ZANTO_GZIP} -n -9 -k -f ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(zanto_packaging_files ALL DEPENDS ${ZANTO_MANPAGE_GZ} ${ZANTO_CHANGELOG_GZ})
install(FILES ${ZANTO_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

# Each package's copyright and changelog, in its own documentation folder.
foreach(component IN ITEMS runtime dev program)
  string(TOUPPER ${component} upper)
  install(FILES ${ZANTO_PACKAGING_DIR}/copyright ${ZANTO_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZANTO_${upper}_PACKAGE}
    COMPONENT ${component})
endforeach()
