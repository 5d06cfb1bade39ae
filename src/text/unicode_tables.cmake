# The Unicode tables of text/ (unicode_tables.h), which make_unicode_tables.py
# writes at build time from the Unicode Character Database 15.0 as Debian's
# unicode-data installs it. A build that compiles text/'s Unicode sources
# includes this file and, in the folder of each target that compiles them,
# calls selfdoc_unicode_sources(VAR): VAR gets the sources, the generated
# tables among them.
set(SELFDOC_UNICODE_DATA /usr/share/unicode CACHE PATH
  "The Unicode Character Database of Unicode 15.0 (Debian: unicode-data)")
set(SELFDOC_UNICODE_DATA_FILES auxiliary/GraphemeBreakProperty.txt emoji/emoji-data.txt
  EastAsianWidth.txt CaseFolding.txt DerivedCoreProperties.txt extracted/DerivedGeneralCategory.txt)
set(missing "")
set(data_paths "")
foreach(file IN LISTS SELFDOC_UNICODE_DATA_FILES)
  list(APPEND data_paths ${SELFDOC_UNICODE_DATA}/${file})
  if(NOT EXISTS ${SELFDOC_UNICODE_DATA}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "The Unicode Character Database is not in ${SELFDOC_UNICODE_DATA} (missing: "
                      "${missing}). Install Debian's unicode-data (scripts/install-deps does), or "
                      "set SELFDOC_UNICODE_DATA to a folder with the data files of Unicode 15.0.")
endif()
file(STRINGS ${SELFDOC_UNICODE_DATA}/auxiliary/GraphemeBreakProperty.txt first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "-15\\.0\\.[0-9]+\\.txt")
  message(FATAL_ERROR "${SELFDOC_UNICODE_DATA} holds other data than Unicode 15.0 (its "
                      "GraphemeBreakProperty.txt begins '${first_line}'); the tables and their "
                      "tests follow Unicode 15.0: set SELFDOC_UNICODE_DATA to a folder with its data "
                      "(Debian bookworm's unicode-data 15.0.0)")
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(SELFDOC_UNICODE_DATA_PATHS ${data_paths})
set(SELFDOC_UNICODE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/make_unicode_tables.py)
set(SELFDOC_UNICODE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/unicode_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grapheme_clusters.cpp ${CMAKE_CURRENT_LIST_DIR}/case_fold.cpp)

function(selfdoc_unicode_sources var)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/unicode_tables.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${SELFDOC_UNICODE_GENERATOR} ${SELFDOC_UNICODE_DATA} ${output}
    DEPENDS ${SELFDOC_UNICODE_GENERATOR} ${SELFDOC_UNICODE_DATA_PATHS}
    COMMENT "Making the Unicode tables from ${SELFDOC_UNICODE_DATA}")
  set(${var} ${SELFDOC_UNICODE_SOURCES} ${output} PARENT_SCOPE)
endfunction()
