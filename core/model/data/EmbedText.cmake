# Writes a C++ source that holds the bytes of a text file.
# cmake -DINPUT=<file> -DOUTPUT=<cpp> -DSYMBOL=<name in qx::detail> -P EmbedText.cmake
# The input is named relative to the checkout: the same source in every checkout, so that a
# fresh clone's compile of it hits the compiler cache another checkout filled.
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
file(RELATIVE_PATH from "${root}" "${INPUT}")
if(from MATCHES "^\\.\\./")
  set(from "${INPUT}")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${from}; do not edit.
#include <cstddef>
namespace qx::detail {
extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}Size;
const unsigned char ${SYMBOL}[] = {
${bytes}
0x00};
const std::size_t ${SYMBOL}Size = ${size};
}  // namespace qx::detail
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
