# The time that the Debian package's files and headers and the release's
# archives carry: SOURCE_DATE_EPOCH from the environment (at configure
# time) when the packager sets it, else the date of the latest entry of
# cmake/debian/changelog, as Debian's own tools take it.
#   selfdoc_source_date_epoch(VAR)   VAR: seconds since 1970 (UTC)
function(selfdoc_source_date_epoch variable)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${variable} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  set(changelog ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/changelog)
  file(STRINGS ${changelog} dates REGEX "^ -- .*  ")
  list(GET dates 0 date)
  string(REGEX REPLACE "^ -- .*>  " "" date "${date}")
  execute_process(COMMAND date -u -d "${date}" +%s
    OUTPUT_VARIABLE seconds OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT seconds MATCHES "^[0-9]+$")
    message(FATAL_ERROR "cannot read the date of cmake/debian/changelog's latest entry "
                        "('${date}') with date -d: set SOURCE_DATE_EPOCH")
  endif()
  set(${variable} ${seconds} PARENT_SCOPE)
endfunction()
