# Installs the build into a fresh prefix and checks the layout a desktop
# expects: program directory, launchers that reach it, menu entry, icon.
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
             share/icons/hicolor/scalable/apps/gyrovan.svg)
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
file(REMOVE_RECURSE "${PREFIX}")
