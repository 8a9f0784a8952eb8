# `cmake --build build --target docs_pictures` draws the pictures of docs/ afresh: those of the
# window by the self-check, which paints it offscreen as the user sees it (toolbar, panels and
# all), and those of circuits by kestrovale-cli as the README's commands describe them.
if(KESTROVALE_GUI)
  set(KESTROVALE_DOCS ${PROJECT_SOURCE_DIR}/docs)
  set(KESTROVALE_SHOTS ${PROJECT_BINARY_DIR}/docs-pictures)
  set(KESTROVALE_EXAMPLE_FILES ${PROJECT_SOURCE_DIR}/examples)
  set(KESTROVALE_CLI_RUN ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:kestrovale-cli>)
  add_custom_target(docs_pictures
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTROVALE_SHOTS}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:kestrovale> --test ${KESTROVALE_SHOTS}
    COMMAND ${CMAKE_COMMAND} -E copy
            ${KESTROVALE_SHOTS}/window.png ${KESTROVALE_SHOTS}/editing.png ${KESTROVALE_SHOTS}/oscilloscope.png
            ${KESTROVALE_SHOTS}/waveforms.png ${KESTROVALE_SHOTS}/narrow.png
            ${KESTROVALE_SHOTS}/narrow-waveforms.png ${KESTROVALE_SHOTS}/frequency-response.png ${KESTROVALE_DOCS}
    COMMAND ${KESTROVALE_CLI_RUN} export-catalogue ${KESTROVALE_DOCS}/catalogue.png
    COMMAND ${KESTROVALE_CLI_RUN} export-catalogue ${KESTROVALE_DOCS}/catalogue-ansi-dark.png
            --symbols ansi --theme dark
    COMMAND ${KESTROVALE_CLI_RUN} export-png ${KESTROVALE_EXAMPLE_FILES}/astable_555.kesv
            ${KESTROVALE_DOCS}/astable-555.png --after 0.2
    COMMAND ${KESTROVALE_CLI_RUN} export-png ${KESTROVALE_EXAMPLE_FILES}/d_flip_flop_divider.kesv
            ${KESTROVALE_DOCS}/flip-flop-divider-ansi-dark.png --symbols ansi --theme dark --after 0.6
    COMMAND ${KESTROVALE_CLI_RUN} export-png ${KESTROVALE_EXAMPLE_FILES}/common_emitter_amplifier.kesv
            ${KESTROVALE_DOCS}/common-emitter-sk.png --lang sk --after 25m
    COMMAND ${KESTROVALE_CLI_RUN} export-svg ${KESTROVALE_EXAMPLE_FILES}/rc_charging.kesv
            ${KESTROVALE_DOCS}/rc-charging.svg --after 15m
    DEPENDS kestrovale kestrovale-cli
    COMMENT "Drawing the pictures of docs/"
    VERBATIM)
endif()
