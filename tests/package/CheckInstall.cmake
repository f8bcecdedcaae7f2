# cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P CheckInstall.cmake
# Installs the build into a scratch prefix and fails on an expected file that is missing, a file
# that is not expected, a launcher link that does not reach the terminal, and a desktop entry
# that does not start it.
include(${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(missing)
foreach(file ${VORANT_EXPECTED_INSTALL_FILES})
  if(NOT EXISTS ${WORK_DIR}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Missing from the installation: ${missing}")
endif()
# Nothing beyond the list: a settings file or log from the build tree installed beside the
# program would be read by every user as if it were shipped.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(REMOVE_ITEM installed ${VORANT_EXPECTED_INSTALL_FILES})
if(installed)
  message(FATAL_ERROR "Installed but not expected: ${installed}")
endif()
file(REAL_PATH ${WORK_DIR}/bin/vorant launcher)
file(REAL_PATH ${WORK_DIR}/lib/vorant/vorant terminal)
if(NOT launcher STREQUAL terminal)
  message(FATAL_ERROR "bin/vorant leads to ${launcher}, not to the terminal")
endif()
file(STRINGS ${WORK_DIR}/share/applications/vorant.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=vorant -ZAVOZ")
  message(FATAL_ERROR "The desktop entry runs '${exec}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
