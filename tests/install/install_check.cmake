# Installs the build into a fresh prefix and checks what a desktop needs: the programs answer
# --version, the examples, the icon in every size, a valid menu entry and a file type that the
# MIME database takes.
# cmake -DBUILD=DIR -DPREFIX=DIR -DVERSION=X.Y -DGUI=ON|OFF -P install_check.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  fail("cmake --install failed")
endif()

set(programs kestrovale-cli)
set(expected share/kestrovale/examples/rc_charging.kesv)
set(sizes 16 24 32 48 64 128 256)
if(GUI)
  list(APPEND programs kestrovale)
  list(APPEND expected share/applications/kestrovale.desktop share/mime/packages/kestrovale.xml
       share/icons/hicolor/scalable/apps/kestrovale.svg
       share/icons/hicolor/scalable/mimetypes/application-x-kestrovale-circuit.svg)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

foreach(program IN LISTS programs)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version OUTPUT_VARIABLE said RESULT_VARIABLE ran)
  if(NOT ran EQUAL 0 OR NOT said STREQUAL "${program} ${VERSION}\n")
    fail("${program} --version said '${said}'")
  endif()
endforeach()

if(NOT GUI)
  return()
endif()

# Each PNG is square at its folder's size: the width and height of the header's IHDR chunk.
foreach(size IN LISTS sizes)
  set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/kestrovale.png")
  if(NOT EXISTS "${png}")
    fail("no ${size} pixel icon")
  endif()
  file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 w)
  string(SUBSTRING "${header}" 8 8 h)
  math(EXPR width "0x${w}")
  math(EXPR height "0x${h}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    fail("the ${size} pixel icon is ${width} x ${height}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/kestrovale.desktop"
                  RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0)
    fail("desktop-file-validate: ${said}")
  endif()
else()
  message(STATUS "desktop-file-validate is not installed: the menu entry was not validated")
endif()

find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
  execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${PREFIX}/share/mime" RESULT_VARIABLE updated ERROR_VARIABLE said)
  file(READ "${PREFIX}/share/mime/globs2" globs)
  file(READ "${PREFIX}/share/mime/magic" magic HEX)
  string(HEX "Kestrovale " header)
  if(NOT updated EQUAL 0 OR NOT globs MATCHES "application/x-kestrovale-circuit:\\*\\.kesv" OR
     NOT magic MATCHES "${header}")
    fail("the MIME database did not take the circuit type: ${said}")
  endif()
else()
  message(STATUS "update-mime-database is not installed: the file type was not checked")
endif()
