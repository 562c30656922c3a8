# The Debian package (included by the top CMakeLists.txt): `cpack -G DEB` in the build folder
# writes tolmo-engine_VERSION_ARCH.deb from what `cmake --install` puts under /usr and /etc.
set(CPACK_PACKAGE_NAME tolmo-engine)
set(CPACK_PACKAGE_VENDOR "tolmo engine developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Primary-circuit fatigue diagnostics engine: thermal stratification and pulsations")
set(CPACK_PACKAGE_DESCRIPTION
    "An on-line calculation service that watches thermal stratification on fourteen pipe \
sections and thermal pulsations at 23 nozzles of a pressurised-water unit, with its replay \
tools, the day-file reader and the chart scripts.")
set(CPACK_PACKAGE_CONTACT "tolmo engine developers <tolmo-engine@localhost>")
# Installed under DESTDIR with the prefix /usr, so that the settings land in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-matplotlib")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd")

set(tolmo_conffiles ${CMAKE_BINARY_DIR}/packaging/conffiles)
file(WRITE ${tolmo_conffiles} "/etc/tolmo/settings.xml\n/etc/default/tolmo-engine\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${tolmo_conffiles}
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
