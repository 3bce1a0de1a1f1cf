# Run by cpack on the staged files, before it makes the Debian package (CPACK_PRE_BUILD_SCRIPTS):
# strips the binaries as Debian's own tools do, keeps their debug information beside the package,
# and reads the package's library dependencies from them.
#
# CPack's own dependency reading (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) is off: it also adds ldconfig
# to the maintainer scripts for any library below usr/lib, our private folder usr/lib/samflyt
# included, which the loader never searches; the program finds its libraries by its run path.
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(debug "${CPACK_PACKAGE_DIRECTORY}/debug")

find_program(strip_tool NAMES strip REQUIRED)
find_program(objcopy_tool NAMES objcopy REQUIRED)
find_program(readelf_tool NAMES readelf REQUIRED)
find_program(shlibdeps_tool NAMES dpkg-shlibdeps REQUIRED)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        string(JOIN " " command ${ARGN})
        message(FATAL_ERROR "${command}: ${status}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${stage}/*")
set(binaries)
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND binaries "${file}")
    endif()
endforeach()
if(NOT binaries)
    message(FATAL_ERROR "deb-prepare: no binary in ${stage}")
endif()

# The debug information goes where gdb looks it up by build id (set debug-file-directory to the
# folder `debug` beside the package); the packaged file names it too. Stripped as dh_strip
# strips: the window module's digest covers only what the loader reads, so it stays valid.
foreach(file IN LISTS binaries)
    run(${readelf_tool} --notes "${file}")
    if(NOT out MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "deb-prepare: ${file} has no build id")
    endif()
    set(symbols "${debug}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    get_filename_component(folder "${symbols}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    run(${objcopy_tool} --only-keep-debug --compress-debug-sections "${file}" "${symbols}")
    run(${strip_tool} --remove-section=.comment --remove-section=.note --strip-unneeded
        "${file}")
    run(${objcopy_tool} "--add-gnu-debuglink=${symbols}" "${file}")
endforeach()

# dpkg-shlibdeps wants a source package's control file and finds the package's root, for $ORIGIN,
# by its DEBIAN folder; both are taken away again before packaging.
file(WRITE "${stage}/debian/control" "")
file(MAKE_DIRECTORY "${stage}/DEBIAN")
execute_process(COMMAND ${shlibdeps_tool} --ignore-missing-info -O ${binaries}
    WORKING_DIRECTORY "${stage}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${stage}/debian" "${stage}/DEBIAN")
if(NOT status EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps: ${status}\n${err}")
endif()
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${CPACK_DEBIAN_PACKAGE_DEPENDS} "${CMAKE_MATCH_1}")
