# Writes a C++ source holding the bytes of the web program's module and of
# the page's template, script and style, so that selfdoc carries them.
#   cmake -DOUTPUT=web_assets.cpp -DASSETS=NAME=FILE,NAME=FILE -P embed_assets.cmake
set(body "")
string(REPLACE "," ";" assets "${ASSETS}")
foreach(asset ${assets})
  string(REGEX REPLACE "=.*" "" name "${asset}")
  string(REGEX REPLACE "^[^=]*=" "" file "${asset}")
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "
// ${file}
const uint8_t ${name}_BYTES[] = {
    ${bytes}
};
const WebAsset ${name}{${name}_BYTES, ${size}};
")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time; do not edit.
#include \"authoring/web_assets.h\"

namespace selfdoc {
${body}
}  // namespace selfdoc
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
