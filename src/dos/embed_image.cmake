# Writes a C++ source holding the bytes of the DOS program's flat image, so
# that selfdoc carries the image inside itself.
#   cmake -DINPUT=flat.bin -DOUTPUT=flat_image.cpp -P embed_image.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time; do not edit.
#include \"authoring/dos_flat_image.h\"

namespace selfdoc {

const uint8_t DOS_FLAT_IMAGE[] = {
    ${bytes}
};
const uint32_t DOS_FLAT_IMAGE_SIZE = ${size};

}  // namespace selfdoc
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
