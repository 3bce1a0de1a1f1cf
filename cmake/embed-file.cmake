# Writes a C++ source whose function FUNCTION, declared in HEADER, returns the bytes of INPUT.
# Run as: cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DFUNCTION=... -P embed-file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
    message(FATAL_ERROR "embed-file: ${INPUT} is empty")
endif()
# Sixteen bytes to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Written by the build from ${name}; edit that file, not this one.
#include \"${HEADER}\"

namespace {
const unsigned char kBytes[] = {
    ${bytes}
};
} // namespace

QByteArrayView ${FUNCTION}() {
    return QByteArrayView(reinterpret_cast<const char*>(kBytes), qsizetype(sizeof kBytes));
}
")
