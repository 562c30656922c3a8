# The Debian package (included by the top CMakeLists.txt): `cpack -G DEB` in the build folder
# writes tolmo-engine_VERSION_ARCH.deb from what `cmake --install` puts under /usr and /etc.
set(CPACK_PACKAGE_NAME tolmo-engine)
set(CPACK_PACKAGE_VENDOR "tolmo engine developers")
# The synopsis (under 80 characters) and the long description, wrapped to fit 80 columns once
# CPack puts a blank before each of its lines (a paragraph break becomes " .").
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "primary-circuit fatigue diagnostics: thermal stratification and pulsations")
set(CPACK_PACKAGE_DESCRIPTION [=[
An on-line calculation service for the primary circuit and the feedwater lines
of a four-loop pressurised-water unit. It watches two thermal effects that
fatigue pipe walls: thermal stratification on fourteen horizontal pipe
sections, registered when the temperature difference across a section exceeds
its permitted value, and thermal pulsations at 23 nozzles, counted as
half-cycles and compared with a permitted number of cycles.

The engine runs as the systemd service tolmo-engine (not enabled on
installation: it needs a feeder of its input queue). It takes the plant
measurements from a POSIX message queue, sends its results to a second one and
writes a day report and a binary day-data file per day.

The package also holds the replay tools (tolmo-replay runs a recorded archive
through the engine), the day-file reader (tolmo-dayfile-reader: CSV or JSON)
and the chart commands (tolmo-day-charts, tolmo-fatigue-overview), which need
python3-matplotlib.

The live page, tolmo-live (the systemd service tolmo-live, not enabled on
installation), serves read-only over HTTP what is red now, the age of the
newest record, the status and metrics files, a health check and the output
folder's day pages.]=])
# The Maintainer field: a placeholder until a site names itself, with
# -DTOLMO_PACKAGE_MAINTAINER="Name <address>" when configuring.
set(TOLMO_PACKAGE_MAINTAINER "tolmo engine maintainer (placeholder) <maintainer@example.invalid>"
    CACHE STRING "The Maintainer field of the Debian package: \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${TOLMO_PACKAGE_MAINTAINER}")
# Installed under DESTDIR with the prefix /usr, so that the settings land in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Depends: what the engine and the tools need, headless. Besides the C and C++ libraries
# (dpkg-shlibdeps): python3, because tolmo-replay runs a Python script and the chart commands
# on PATH are Python scripts that must at least run to say what they lack, and adduser, which makes the service's user where
# systemd-sysusers is missing (postinst). Recommends: what drawing the charts needs, and
# systemd, which runs the service; an installation without recommended packages is a
# headless engine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib, fonts-dejavu-core, systemd")

set(tolmo_conffiles ${CMAKE_BINARY_DIR}/packaging/conffiles)
file(WRITE ${tolmo_conffiles} "/etc/tolmo/settings.xml\n/etc/default/tolmo-engine\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${tolmo_conffiles}
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
