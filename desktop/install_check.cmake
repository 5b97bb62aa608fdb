# Installs the build into a fresh prefix and checks the layout a desktop
# expects: program directory, launchers that reach it, menu entry, icon,
# manual pages, completion; then as a package installs it, under /usr in a
# staging folder.
# cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(program lib/gyrovan/gyrovan lib/gyrovan/gyrovan-board lib/gyrovan/gyrovan-cli bin/gyrovan
                bin/gyrovan-board bin/gyrovan-cli)
  execute_process(COMMAND test -x "${PREFIX}/${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} is missing or not executable")
  endif()
endforeach()
foreach(file lib/gyrovan/Gyrovan.uir lib/gyrovan/Default_Gyrovan.ini lib/gyrovan/Gyrovan.html
             lib/gyrovan/gyrovan-charts.so
             share/applications/gyrovan.desktop
             share/icons/hicolor/scalable/apps/gyrovan.svg
             share/man/man1/gyrovan.1.gz share/man/man1/gyrovan-cli.1.gz
             share/man/man1/gyrovan-board.1.gz
             share/bash-completion/completions/gyrovan-cli)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is missing")
  endif()
endforeach()

# The chart library comes with the chart module, when a chart is first made:
# the program itself does not need it to start. (The OpenGL libraries are not
# checked: the form loader's library needs them.)
find_program(readelf readelf)
if(readelf)
  foreach(part program module)
    set(binary gyrovan)
    if(part STREQUAL "module")
      set(binary gyrovan-charts.so)
    endif()
    execute_process(COMMAND "${readelf}" -d "${PREFIX}/lib/gyrovan/${binary}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "readelf -d lib/gyrovan/${binary}: ${dynamic}")
    endif()
    string(REGEX MATCHALL "NEEDED[^\n]*" needed_${part} "${dynamic}")
  endforeach()
  if("${needed_program}" MATCHES "libQt6Charts")
    message(FATAL_ERROR "lib/gyrovan/gyrovan needs the chart library to start: ${needed_program}")
  endif()
  if(NOT "${needed_module}" MATCHES "libQt6Charts")
    message(FATAL_ERROR "lib/gyrovan/gyrovan-charts.so is no chart module: ${needed_module}")
  endif()
endif()

# The launcher finds the program directory from wherever it is called.
execute_process(COMMAND "${PREFIX}/bin/gyrovan-board" --help
                RESULT_VARIABLE result OUTPUT_VARIABLE usage ERROR_VARIABLE usage)
if(NOT result EQUAL 0 OR NOT usage MATCHES "lib/gyrovan/gyrovan-board")
  message(FATAL_ERROR "bin/gyrovan-board did not start the installed simulator: ${usage}")
endif()

# The installed command line starts from its launcher and finds its forms.
execute_process(COMMAND "${PREFIX}/bin/gyrovan-cli" --port /nonexistent/gyrovan-port probe
                RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 3 OR NOT said MATCHES "no such device")
  message(FATAL_ERROR "bin/gyrovan-cli probe of a missing device gave ${result}: ${said}")
endif()

file(READ "${PREFIX}/share/applications/gyrovan.desktop" entry)
foreach(line "Exec=\"${PREFIX}/bin/gyrovan\"" "Icon=gyrovan" "Type=Application"
             "Categories=Development;Electronics;Engineering;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "gyrovan.desktop lacks the line ${line}")
  endif()
endforeach()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND "${validate}" "${PREFIX}/share/applications/gyrovan.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()

file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/gyrovan.svg" icon)
if(NOT icon MATCHES "<svg ")
  message(FATAL_ERROR "gyrovan.svg is not an SVG image")
endif()

# As the package is made: everything under /usr of a staging folder, and the
# menu entry naming /usr/bin/gyrovan, not the staging folder.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${PREFIX}"
                        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${result}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT staged)
set(expected
    usr/bin/gyrovan usr/bin/gyrovan-board usr/bin/gyrovan-cli
    usr/lib/gyrovan/Default_Gyrovan.ini usr/lib/gyrovan/Gyrovan.html usr/lib/gyrovan/Gyrovan.uir
    usr/lib/gyrovan/gyrovan usr/lib/gyrovan/gyrovan-board usr/lib/gyrovan/gyrovan-charts.so
    usr/lib/gyrovan/gyrovan-cli
    usr/share/applications/gyrovan.desktop
    usr/share/bash-completion/completions/gyrovan-cli
    usr/share/icons/hicolor/scalable/apps/gyrovan.svg
    usr/share/man/man1/gyrovan-board.1.gz usr/share/man/man1/gyrovan-cli.1.gz
    usr/share/man/man1/gyrovan.1.gz)
list(SORT expected)
if(NOT staged STREQUAL expected)
  string(REPLACE ";" "\n  " staged_lines "${staged}")
  message(FATAL_ERROR "the package would hold:\n  ${staged_lines}")
endif()
file(READ "${PREFIX}/usr/share/applications/gyrovan.desktop" entry)
string(FIND "${entry}" "\nExec=\"/usr/bin/gyrovan\"\n" at)
if(at LESS 0)
  message(FATAL_ERROR "the packaged menu entry does not start /usr/bin/gyrovan:\n${entry}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
