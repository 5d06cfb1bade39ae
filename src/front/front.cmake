# The front program `selfdoc`: shows a plain-text document itself and hands
# every other command to the tool, selfdoc-tool. A static terminal program
# like the viewer stub, it is built in the native machine's stub build
# (-DSELFDOC_FRONT=ON), which includes this file after defining
# selfdoc_static_terminal_program (src/terminal/stub.cmake); it makes
# SELFDOC_STUB_OUTPUT_DIRECTORY/selfdoc.
selfdoc_static_terminal_program(selfdoc_front selfdoc
  ${SELFDOC_DOCUMENT_TEXT_IMAGE_SOURCES}
  ${SELFDOC_POSIX_INPUT_SOURCES}
  ${SELFDOC_FRONT_COMMAND_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/front_main.cpp)
# Its size is no program's: code for speed, as the tool's (its link
# optimised in parallel).
target_compile_options(selfdoc_front PRIVATE -O3)
target_link_options(selfdoc_front PRIVATE -O3 -flto=auto)
