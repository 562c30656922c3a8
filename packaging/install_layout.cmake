# Run by `cmake --install` (see install.cmake): the files that name installed paths, and the
# links on PATH, for the prefix of this installation. DESTDIR is added by file(INSTALL).

# A folder given relative to the prefix, made absolute.
function(tolmo_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

tolmo_full_path(bindir "${TOLMO_BINDIR}")
tolmo_full_path(libexecdir "${TOLMO_LIBEXECDIR}")
tolmo_full_path(scriptsdir "${TOLMO_SCRIPTS_DIR}")
# The settings of a system installation (prefix /usr) live in /etc.
if(IS_ABSOLUTE "${TOLMO_SYSCONFDIR}")
  set(etc "${TOLMO_SYSCONFDIR}")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(etc "/${TOLMO_SYSCONFDIR}")
else()
  set(etc "${CMAKE_INSTALL_PREFIX}/${TOLMO_SYSCONFDIR}")
endif()

set(TOLMO_SETTINGS_DIR "${etc}/tolmo")
set(TOLMO_ENVIRONMENT_FILE "${etc}/default/tolmo-engine")
set(TOLMO_ENGINE "${libexecdir}/tolmo/engine")
set(TOLMO_LIVE "${libexecdir}/tolmo/live_server")
configure_file("${TOLMO_PACKAGING_DIR}/tolmo-engine.service.in"
               "${TOLMO_WORK_DIR}/tolmo-engine.service" @ONLY)
configure_file("${TOLMO_PACKAGING_DIR}/tolmo-live.service.in"
               "${TOLMO_WORK_DIR}/tolmo-live.service" @ONLY)
configure_file("${TOLMO_PACKAGING_DIR}/tolmo-engine.default.in"
               "${TOLMO_WORK_DIR}/tolmo-engine" @ONLY)

file(INSTALL DESTINATION "${TOLMO_SETTINGS_DIR}" TYPE FILE
     FILES "${TOLMO_PACKAGING_DIR}/../config/settings.xml")
file(INSTALL DESTINATION "${etc}/default" TYPE FILE FILES "${TOLMO_WORK_DIR}/tolmo-engine")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${TOLMO_WORK_DIR}/tolmo-engine.service" "${TOLMO_WORK_DIR}/tolmo-live.service")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/sysusers.d" TYPE FILE
     RENAME tolmo.conf FILES "${TOLMO_PACKAGING_DIR}/tolmo.sysusers")

# The commands on PATH, each named tolmo-something (no generic names in P/bin/): the three
# user-facing programs and the scripts. Relative links, so that a staged tree works where it
# is. documents.cmake writes a manual page for each.
set(links
  "tolmo-dayfile-reader=${libexecdir}/tolmo/dayfile_reader"
  "tolmo-make-sample-archive=${libexecdir}/tolmo/make_sample_archive"
  "tolmo-replay=${scriptsdir}/replay.sh"
  "tolmo-day-charts=${scriptsdir}/day_charts.py"
  "tolmo-fatigue-overview=${scriptsdir}/fatigue_overview.py"
  "tolmo-live=${libexecdir}/tolmo/live_server")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bindir}")
foreach(link IN LISTS links)
  string(REGEX REPLACE "=.*" "" name "${link}")
  string(REGEX REPLACE "^[^=]*=" "" target "${link}")
  file(RELATIVE_PATH relative "${bindir}" "${target}")
  message(STATUS "Installing: $ENV{DESTDIR}${bindir}/${name} -> ${relative}")
  file(REMOVE "$ENV{DESTDIR}${bindir}/${name}")
  file(CREATE_LINK "${relative}" "$ENV{DESTDIR}${bindir}/${name}" SYMBOLIC)
endforeach()
