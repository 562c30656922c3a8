# Writes the manual page of one command, gzipped (run by documents.cmake at build time):
#
#   cmake -DNAME=COMMAND -DSECTION=N -DSUMMARY=TEXT -DPROGRAM=FILE [-DINTERPRETER=FILE]
#         -DVERSION=V -DHELP2MAN=FILE -DGZIP=FILE [-DDATE_EPOCH=SECONDS] [-DINCLUDES=FILE,...]
#         -DWORK=DIR -DOUTPUT=COMMAND.N.gz -P manual_page.cmake
#
# help2man makes the page from what the program answers to --help and --version. The page is
# about the command as installed (tolmo-dayfile-reader), while the program calls itself by its
# own name (dayfile_reader, scripts/replay.sh): help2man is given a stand-in that prints the
# program's answers under the installed name, "usage: dayfile_reader ..." as
# "Usage: tolmo-dayfile-reader ..." (the line help2man takes the synopsis from) and
# "dayfile_reader 1.0.0" as "tolmo-dayfile-reader 1.0.0". The answers are taken in a fixed
# setting (80 columns, the C locale, no Python byte code written into the source tree), the
# date on the page is DATE_EPOCH (the date of the package's changelog), and gzip -9n writes no
# name or time: the same sources give the same page.
cmake_minimum_required(VERSION 3.16)

foreach(required NAME SECTION SUMMARY PROGRAM VERSION HELP2MAN GZIP WORK OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "manual_page.cmake: -D${required}=... is missing")
  endif()
endforeach()

set(ENV{COLUMNS} 80)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
if(DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${DATE_EPOCH})
endif()

function(answer option out)
  execute_process(COMMAND ${INTERPRETER} ${PROGRAM} ${option}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${option} failed (status ${status}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

answer(--help help)
if(NOT help MATCHES "^usage: [^ \n]+")
  message(FATAL_ERROR "${PROGRAM} --help does not start with \"usage: \":\n${help}")
endif()
string(REGEX REPLACE "^usage: [^ \n]+" "Usage: ${NAME}" help "${help}")

answer(--version version)
if(NOT version MATCHES "^[^ \n]+ ${VERSION}\n$")
  message(FATAL_ERROR "${PROGRAM} --version says \"${version}\", not its name and ${VERSION}")
endif()

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/help "${help}")
file(WRITE ${WORK}/stand_in/${NAME}
     "#!/bin/sh\ncase \"$1\" in\n"
     "  --help) cat \"$(dirname \"$0\")/../help\" ;;\n"
     "  --version) echo '${NAME} ${VERSION}' ;;\n"
     "  *) exit 2 ;;\nesac\n")
file(COPY ${WORK}/stand_in/${NAME} DESTINATION ${WORK}/bin
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)

set(include_options)
string(REPLACE "," ";" includes "${INCLUDES}")
foreach(include IN LISTS includes)
  list(APPEND include_options --include=${include})
endforeach()

# help2man runs the stand-in through the shell: by a name without blanks, from its folder.
execute_process(COMMAND ${HELP2MAN} --no-info --section=${SECTION} "--name=${SUMMARY}"
                        "--source=tolmo-engine ${VERSION}"
                        ${include_options} "--output=${WORK}/${NAME}.${SECTION}" ./${NAME}
                WORKING_DIRECTORY ${WORK}/bin RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${NAME}: ${errors}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${GZIP} -9n -c ${WORK}/${NAME}.${SECTION} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed for ${NAME}.${SECTION}")
endif()
