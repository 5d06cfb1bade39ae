# The source files that more than one build compiles, each listed once, in
# lists by folder: the hosted libraries (src/*/CMakeLists.txt), the static
# viewer stubs and the front program (terminal/stub.cmake, front/front.cmake,
# windows/stub.cmake), the DOS and web programs, dosreplay and the test and
# fuzz programs build from these. A file that one build alone compiles is
# listed there. Included by the top-level CMakeLists.txt for every build;
# tests/architecture/sources_listed_once.py checks that no file is named twice.
set(selfdoc_src ${CMAKE_CURRENT_LIST_DIR})

# document/: the document image and its markup, which the core reads; the
# plain text every platform writes when its output is not a screen; the
# image of a plain-text document and its name, which the tool and the front
# program make; the stubs' document slot.
set(SELFDOC_DOCUMENT_CORE_SOURCES
  ${selfdoc_src}/document/document_image.cpp
  ${selfdoc_src}/document/markup.cpp
  ${selfdoc_src}/document/image_validator.cpp
  ${selfdoc_src}/document/header_text.cpp)
set(SELFDOC_DOCUMENT_PLAIN_TEXT_SOURCES ${selfdoc_src}/document/plain_text.cpp)
set(SELFDOC_DOCUMENT_TEXT_IMAGE_SOURCES
  ${selfdoc_src}/document/text_image.cpp
  ${selfdoc_src}/document/document_name.cpp)
set(SELFDOC_DOCUMENT_STUB_SOURCES ${selfdoc_src}/document/stub_document.cpp)

# text/: the core's decimal digits; byte sinks, which the stubs write
# through; code page 437 and numbers as text, the hosted library's.
set(SELFDOC_TEXT_CORE_SOURCES ${selfdoc_src}/text/decimal_digits.cpp)
set(SELFDOC_TEXT_SINK_SOURCES ${selfdoc_src}/text/byte_sink.cpp)
set(SELFDOC_TEXT_SOURCES
  ${selfdoc_src}/text/cp437.cpp
  ${selfdoc_src}/text/number_text.cpp
  ${SELFDOC_TEXT_SINK_SOURCES})

# The viewer core: document, text, draw, field and viewer. The hosted
# libraries, the DOS program, the web program and the viewer stubs all
# compile it.
set(SELFDOC_CORE_SOURCES
  ${SELFDOC_DOCUMENT_CORE_SOURCES}
  ${SELFDOC_TEXT_CORE_SOURCES}
  ${selfdoc_src}/draw/drawing.cpp
  ${selfdoc_src}/field/input_field.cpp
  ${selfdoc_src}/viewer/run_viewer.cpp
  ${selfdoc_src}/viewer/scrolling.cpp
  ${selfdoc_src}/viewer/search_lines.cpp
  ${selfdoc_src}/viewer/label_jump.cpp
  ${selfdoc_src}/viewer/prompt.cpp
  ${selfdoc_src}/viewer/text_search.cpp
  ${selfdoc_src}/viewer/goto_line.cpp
  ${selfdoc_src}/viewer/write_out.cpp)

# posix/: what a viewer stub needs (writing, replacing a file, the fatal
# signals, the viewer's file services, the print spooler); reading inputs
# and the program's own file, which the front program adds; standard output
# that keeps its first error, the tool's.
set(SELFDOC_POSIX_VIEWER_SOURCES
  ${selfdoc_src}/posix/write_all.cpp
  ${selfdoc_src}/posix/error_text.cpp
  ${selfdoc_src}/posix/descriptor_sink.cpp
  ${selfdoc_src}/posix/file_replacement.cpp
  ${selfdoc_src}/posix/fatal_signals.cpp
  ${selfdoc_src}/posix/posix_files.cpp
  ${selfdoc_src}/posix/print_spooler.cpp)
set(SELFDOC_POSIX_INPUT_SOURCES
  ${selfdoc_src}/posix/read_file.cpp
  ${selfdoc_src}/posix/own_file.cpp)
set(SELFDOC_POSIX_SOURCES
  ${SELFDOC_POSIX_VIEWER_SOURCES}
  ${SELFDOC_POSIX_INPUT_SOURCES}
  ${selfdoc_src}/posix/standard_output.cpp)

# console/: the screen in memory, which every console draws from; attributes
# as SGR, the terminal's; the scripted memory console, key names and the
# screen dump of the tool and the tests.
set(SELFDOC_CONSOLE_SCREEN_SOURCES ${selfdoc_src}/console/screen_buffer.cpp)
set(SELFDOC_CONSOLE_SGR_SOURCES ${selfdoc_src}/console/sgr.cpp)
set(SELFDOC_CONSOLE_SOURCES
  ${SELFDOC_CONSOLE_SCREEN_SOURCES}
  ${selfdoc_src}/console/memory_console.cpp
  ${selfdoc_src}/console/key_names.cpp
  ${SELFDOC_CONSOLE_SGR_SOURCES}
  ${selfdoc_src}/console/screen_dump.cpp)

# terminal/: the POSIX terminal's console and the program that shows a
# document in it or as plain text (the stub's own start and runtime are
# terminal/stub.cmake's).
set(SELFDOC_TERMINAL_SOURCES
  ${selfdoc_src}/terminal/key_decoder.cpp
  ${selfdoc_src}/terminal/terminal_keys.cpp
  ${selfdoc_src}/terminal/terminal_modes.cpp
  ${selfdoc_src}/terminal/terminal_renderer.cpp
  ${selfdoc_src}/terminal/terminal_signals.cpp
  ${selfdoc_src}/terminal/locale_codeset.cpp
  ${selfdoc_src}/terminal/terminal_output.cpp
  ${selfdoc_src}/terminal/size_notice.cpp
  ${selfdoc_src}/terminal/terminal_console.cpp
  ${selfdoc_src}/terminal/screen_host.cpp
  ${selfdoc_src}/terminal/show_document.cpp)

# windows/: the key translation, which a test runs on this host, and the
# Windows console and file services with it (the stub's own start and
# runtime are windows/stub.cmake's).
set(SELFDOC_WINDOWS_KEYS_SOURCES ${selfdoc_src}/windows/windows_keys.cpp)
set(SELFDOC_WINDOWS_CONSOLE_SOURCES
  ${selfdoc_src}/windows/windows_console.cpp
  ${selfdoc_src}/windows/console_cells.cpp
  ${selfdoc_src}/windows/windows_files.cpp
  ${selfdoc_src}/windows/windows_replacement.cpp
  ${SELFDOC_WINDOWS_KEYS_SOURCES})

# web/: the web console and files, and the runtime, which the web program
# and the tests' web module share (the program's main is web/'s).
set(SELFDOC_WEB_CONSOLE_SOURCES
  ${selfdoc_src}/web/web_console.cpp
  ${selfdoc_src}/web/web_files.cpp)
set(SELFDOC_WEB_RUNTIME_SOURCES ${selfdoc_src}/web/runtime.cpp)

# front/: the front program's command-line decisions, which its tests link
# hosted (its main is front/front.cmake's).
set(SELFDOC_FRONT_COMMAND_SOURCES
  ${selfdoc_src}/front/front_command.cpp
  ${selfdoc_src}/front/front_note.cpp)

# authoring/: turning a document into a document image; the MZ executable
# around the DOS program; the HTML page around the web program.
set(SELFDOC_AUTHORING_SOURCES
  ${selfdoc_src}/authoring/image_writer.cpp
  ${selfdoc_src}/authoring/output_file.cpp
  ${selfdoc_src}/authoring/stub_writer.cpp
  ${selfdoc_src}/authoring/slot_trim.cpp
  ${selfdoc_src}/authoring/document_check.cpp
  ${selfdoc_src}/authoring/typography.cpp
  ${selfdoc_src}/authoring/typography_pass.cpp
  ${selfdoc_src}/authoring/source_map.cpp)
set(SELFDOC_AUTHORING_DOS_SOURCES ${selfdoc_src}/authoring/mz_writer.cpp)
set(SELFDOC_AUTHORING_WEB_SOURCES
  ${selfdoc_src}/authoring/web_page_writer.cpp
  ${selfdoc_src}/authoring/page_keys.cpp)

# dosreplay/: the emulated PC, which the DOS executable's fuzz target
# drives too (the command's main is dosreplay/'s).
set(SELFDOC_DOSREPLAY_MACHINE_SOURCES
  ${selfdoc_src}/dosreplay/dos_machine.cpp
  ${selfdoc_src}/dosreplay/dos_files.cpp
  ${selfdoc_src}/dosreplay/dos_names.cpp)
unset(selfdoc_src)
