# The source lists that more than one build takes: the viewer core, which
# the hosted libraries, the DOS program and the viewer stubs all compile,
# and what a stub adds to it.
set(SELFDOC_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/document/document_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/image_validator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/header_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/decimal_digits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/input_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/run_viewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/scrolling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/search_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/label_jump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/prompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/text_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/goto_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer/write_out.cpp
)

# The viewer stub: the core, the terminal console with the POSIX files, the
# host program and the stub around its slot. None of it uses the C++
# library, so a stub links none (src/stub/CMakeLists.txt).
set(SELFDOC_STUB_SOURCES
  ${SELFDOC_CORE_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/text/byte_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/write_all.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/descriptor_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/file_replacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/fatal_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/screen_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/posix_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/print_spooler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/sgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/terminal_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/terminal_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/locale_codeset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/terminal_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console/terminal_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/show_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/plain_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stub/stub_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stub/stub_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stub/cxx_runtime.cpp
)
