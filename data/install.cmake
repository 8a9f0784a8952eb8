# `cmake --install BUILD [--prefix DIR]`: the programs, the examples, and with the window its
# icon, menu entry and the file type of circuits, laid out as freedesktop.org desktops look for
# them.
include(GNUInstallDirs)

install(TARGETS kestrovale-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrovale/examples
        FILES_MATCHING PATTERN "*.kesv")

if(KESTROVALE_GUI)
  set(desktop ${PROJECT_SOURCE_DIR}/data/desktop)
  install(TARGETS kestrovale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${desktop}/kestrovale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${desktop}/kestrovale.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  # The same picture names the program and its circuit files.
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${desktop}/kestrovale.svg DESTINATION ${icons}/scalable/apps)
  install(FILES ${desktop}/kestrovale.svg DESTINATION ${icons}/scalable/mimetypes
          RENAME application-x-kestrovale-circuit.svg)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/kestrovale-${size}.png)
    install(FILES ${png} DESTINATION ${icons}/${size}x${size}/apps RENAME kestrovale.png)
    install(FILES ${png} DESTINATION ${icons}/${size}x${size}/mimetypes
            RENAME application-x-kestrovale-circuit.png)
  endforeach()
endif()
