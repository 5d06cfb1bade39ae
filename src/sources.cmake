# The viewer core, which the hosted libraries, the DOS program, the web
# program and the viewer stubs all compile.
set(SELFDOC_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/document/document_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/image_validator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document/header_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/decimal_digits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw/drawing.cpp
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
