# The documents that go with the installation (included by the top CMakeLists.txt, after
# install.cmake), where Debian looks for them: PREFIX/share/doc/tolmo-engine/copyright (LICENSE
# in Debian's machine-readable form) and changelog.gz (packaging/debian/changelog), a manual
# page for each command on PATH in PREFIX/share/man/man1/, and tolmo-engine(8) for the service.
# They are made by the target `documents`, which `programs` and the default build include, so
# that installing builds nothing.
set(tolmo_documents ${CMAKE_BINARY_DIR}/packaging/documents)
set(tolmo_packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(tolmo_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolmo-engine)
set(tolmo_changelog ${tolmo_packaging_dir}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${tolmo_changelog})

find_program(TOLMO_GZIP gzip)
if(NOT TOLMO_GZIP)
  message(FATAL_ERROR "gzip is needed for the changelog and the manual pages")
endif()

# The copyright file: the holders from LICENSE's "Copyright (c)" line, the licence text after
# it as the format wants it (each line indented by one blank, an empty line as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tolmo_license)
if(NOT tolmo_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.*)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDERS\" followed by the text")
endif()
set(tolmo_copyright_holders ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" tolmo_license_text)
string(REGEX REPLACE "\n\n" "\n.\n" tolmo_license_text "${tolmo_license_text}")
string(REGEX REPLACE "\n" "\n " tolmo_license_text "${tolmo_license_text}")
file(WRITE ${tolmo_documents}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tolmo-engine

Files: *
Copyright: ${tolmo_copyright_holders}
License: Expat

License: Expat
 ${tolmo_license_text}
")

add_custom_command(
  OUTPUT ${tolmo_documents}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${tolmo_changelog} ${tolmo_documents}/changelog
  COMMAND ${TOLMO_GZIP} -9nf ${tolmo_documents}/changelog
  DEPENDS ${tolmo_changelog}
  COMMENT "Compressing the changelog"
  VERBATIM)
set(tolmo_document_files ${tolmo_documents}/changelog.gz)
install(FILES ${tolmo_documents}/copyright ${tolmo_documents}/changelog.gz
        DESTINATION ${tolmo_doc_dir})

# The manual pages, made by help2man from the programs' --help and --version (see
# manual_page.cmake). Without help2man the build makes none and installs none: everything else
# works as before, and the Debian package lacks them (lintian then reports no-manual-page).
find_program(TOLMO_HELP2MAN help2man)
if(TOLMO_HELP2MAN)
  # The date on the pages: the changelog's, so that a rebuild gives the same pages.
  file(STRINGS ${tolmo_changelog} tolmo_trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" tolmo_release_date "${tolmo_trailer}")
  execute_process(COMMAND date -u -d "${tolmo_release_date}" +%s
                  OUTPUT_VARIABLE tolmo_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE tolmo_date_status ERROR_QUIET)
  if(NOT tolmo_date_status EQUAL 0)
    set(tolmo_release_epoch "")  # the pages then carry the month they were made in
  endif()

  # The pages: one for each command on PATH (install_layout.cmake makes the links), and
  # tolmo-engine(8) for the service, which its unit names.
  set(tolmo_page_names tolmo-engine.8 tolmo-dayfile-reader.1 tolmo-make-sample-archive.1
      tolmo-replay.1 tolmo-day-charts.1 tolmo-fatigue-overview.1 tolmo-live.1)
  set(tolmo_manual_pages)

  # The page NAME.SECTION: help2man asks PROGRAM (a target, or a script that the build runs
  # with INTERPRETER); SUMMARY is the line that names it; more sections come from
  # packaging/man/NAME.h2m where that file exists.
  function(tolmo_manual_page page_name program interpreter summary)
    string(REGEX REPLACE "[.][0-9]$" "" name ${page_name})
    string(REGEX REPLACE "^.*[.]" "" section ${page_name})
    # Every page names the others, and says whose work it is and under which licence.
    set(see_also "")
    foreach(other IN LISTS tolmo_page_names)
      if(NOT other STREQUAL page_name)
        if(see_also)
          string(APPEND see_also ",\n")
        endif()
        string(REGEX REPLACE "[.]([0-9])$" " (\\1)" other "${other}")
        string(APPEND see_also ".BR ${other}")
      endif()
    endforeach()
    # Written anew only when it changes, so that configuring again remakes no page.
    set(common ${tolmo_documents}/man_sections/${name}.h2m)
    file(WRITE ${common}.new
"[SEE ALSO]
${see_also}
[COPYRIGHT]
Copyright \\(co ${tolmo_copyright_holders}. The MIT (Expat) licence: see
.IR /usr/share/doc/tolmo-engine/copyright .
")
    configure_file(${common}.new ${common} COPYONLY)
    set(includes ${common})
    set(depends ${common} ${tolmo_packaging_dir}/manual_page.cmake
        ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${program})
    set(own ${tolmo_packaging_dir}/man/${name}.h2m)
    if(EXISTS ${own})
      list(PREPEND includes ${own})
      list(APPEND depends ${own})
    endif()
    if(TARGET ${program})
      set(program $<TARGET_FILE:${program}>)
    elseif(interpreter STREQUAL "bash")
      list(APPEND depends ${PROJECT_SOURCE_DIR}/scripts/command_line.sh)
    else()
      list(APPEND depends ${PROJECT_SOURCE_DIR}/scripts/dayfile.py
           ${PROJECT_SOURCE_DIR}/scripts/page_support.py)
    endif()
    string(REPLACE ";" "," includes "${includes}")

    set(page ${tolmo_documents}/man/man${section}/${page_name}.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DSECTION=${section} -DSUMMARY=${summary}
              -DPROGRAM=${program} -DINTERPRETER=${interpreter} -DVERSION=${PROJECT_VERSION}
              -DHELP2MAN=${TOLMO_HELP2MAN} -DGZIP=${TOLMO_GZIP}
              -DDATE_EPOCH=${tolmo_release_epoch} -DINCLUDES=${includes}
              -DWORK=${tolmo_documents}/man/${name}.work -DOUTPUT=${page}
              -P ${tolmo_packaging_dir}/manual_page.cmake
      DEPENDS ${depends}
      COMMENT "Writing the manual page ${name}(${section})"
      VERBATIM)
    set(tolmo_manual_pages ${tolmo_manual_pages} ${page} PARENT_SCOPE)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endfunction()

  tolmo_manual_page(tolmo-engine.8 engine ""
                    "the on-line fatigue diagnostics engine, run as the service tolmo-engine")
  tolmo_manual_page(tolmo-dayfile-reader.1 dayfile_reader ""
                    "print a day-data file of the engine as CSV or JSON")
  tolmo_manual_page(tolmo-make-sample-archive.1 make_sample_archive ""
                    "write a synthetic plant archive to try a replay with")
  tolmo_manual_page(tolmo-replay.1 ${PROJECT_SOURCE_DIR}/scripts/replay.sh bash
                    "replay a recorded plant archive through the engine")
  tolmo_manual_page(tolmo-day-charts.1 ${PROJECT_SOURCE_DIR}/scripts/day_charts.py
                    /usr/bin/python3 "draw the charts of one day of the engine's output")
  tolmo_manual_page(tolmo-fatigue-overview.1 ${PROJECT_SOURCE_DIR}/scripts/fatigue_overview.py
                    /usr/bin/python3 "chart the fatigue usage across the days of an output folder")
  tolmo_manual_page(tolmo-live.1 live_server ""
                    "serve the live page of the engine's output folder, read-only")
  list(APPEND tolmo_document_files ${tolmo_manual_pages})
else()
  message(STATUS "help2man not found: no manual pages are made or installed "
                 "(scripts/bootstrap.sh installs it)")
endif()

add_custom_target(documents ALL DEPENDS ${tolmo_document_files})
add_dependencies(programs documents)
