# What `cmake --install` puts where (included by the top CMakeLists.txt), for a prefix P (the
# Debian package uses /usr):
#   P/libexec/tolmo/          the programs, under the names they have in build/bin/
#   P/share/tolmo/scripts/    replay.sh and the supervision it becomes (replay_supervisor.py),
#                             day_charts.py, fatigue_overview.py, the modules these two import
#                             (dayfile.py, page_support.py), command_line.sh, and two files written
#                             here: version (what --version prints) and programs_folder (where
#                             replay.sh finds the programs, relative to itself)
#   P/share/tolmo/config/     the shipped settings.xml (replay.sh's default)
#   P/bin/                    links: tolmo-dayfile-reader, tolmo-make-sample-archive,
#                             tolmo-replay, tolmo-day-charts, tolmo-fatigue-overview, tolmo-live
#   P/share/doc/tolmo-engine/ copyright, changelog.gz;  P/share/man/man1/ the links' manual
#                             pages (documents.cmake)
#   ETC/tolmo/settings.xml    the service's settings; ETC/default/tolmo-engine its environment
#   P/lib/systemd/system/     tolmo-engine.service, tolmo-live.service;  P/lib/sysusers.d/tolmo.conf
#                             their user
# ETC is /etc for the prefix /usr and P/etc otherwise (unless CMAKE_INSTALL_SYSCONFDIR is an
# absolute path); the files naming paths are written when installing, for the prefix given then.
include(GNUInstallDirs)

set(tolmo_programs engine input_provider emulation_control output_receiver replay_batch
    make_sample_archive dayfile_reader live_server)
install(TARGETS ${tolmo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tolmo)
# Stripped (--strip, and in the Debian package), the programs lose the .comment section too (the
# compiler's version strings), as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(folder \"${CMAKE_INSTALL_LIBEXECDIR}/tolmo\")
    if(NOT IS_ABSOLUTE \"\${folder}\")
      set(folder \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    endif()
    foreach(program ${tolmo_programs})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${folder}/\${program}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip --remove-section=.comment failed for \${program}\")
      endif()
    endforeach()
  endif()
")
# Installing and packaging take the programs as built (`cmake --build build --target programs`)
# instead of building everything first, tests and benchmarks included.
add_custom_target(programs)
add_dependencies(programs ${tolmo_programs})
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(tolmo_scripts_dir ${CMAKE_INSTALL_DATADIR}/tolmo/scripts)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/replay.sh
                 ${PROJECT_SOURCE_DIR}/scripts/replay_supervisor.py
                 ${PROJECT_SOURCE_DIR}/scripts/day_charts.py
                 ${PROJECT_SOURCE_DIR}/scripts/fatigue_overview.py
        DESTINATION ${tolmo_scripts_dir})
install(FILES ${PROJECT_SOURCE_DIR}/scripts/command_line.sh ${PROJECT_SOURCE_DIR}/scripts/dayfile.py
              ${PROJECT_SOURCE_DIR}/scripts/page_support.py
        DESTINATION ${tolmo_scripts_dir})
install(FILES ${PROJECT_SOURCE_DIR}/config/settings.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolmo/config)

# The scripts read the version from this file when they are installed (in the source tree, from
# CMakeLists.txt), and replay.sh the programs' folder, relative to the scripts unless the
# folders were given as absolute paths.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/installed_scripts/version "${PROJECT_VERSION}\n")
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBEXECDIR})
  set(tolmo_programs_folder ${CMAKE_INSTALL_LIBEXECDIR}/tolmo)
elseif(IS_ABSOLUTE ${CMAKE_INSTALL_DATADIR})
  set(tolmo_programs_folder ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tolmo)
else()
  file(RELATIVE_PATH tolmo_programs_folder /prefix/${tolmo_scripts_dir}
       /prefix/${CMAKE_INSTALL_LIBEXECDIR}/tolmo)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/installed_scripts/programs_folder
     "${tolmo_programs_folder}\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/installed_scripts/version
              ${CMAKE_BINARY_DIR}/packaging/installed_scripts/programs_folder
        DESTINATION ${tolmo_scripts_dir})

# The rest depends on the prefix given when installing.
install(CODE "
  set(TOLMO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TOLMO_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
  set(TOLMO_SCRIPTS_DIR \"${tolmo_scripts_dir}\")
  set(TOLMO_SYSCONFDIR \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(TOLMO_PACKAGING_DIR \"${CMAKE_CURRENT_LIST_DIR}\")
  set(TOLMO_WORK_DIR \"${CMAKE_BINARY_DIR}/packaging/installed_files\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake\")
")
