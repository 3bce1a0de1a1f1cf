# Fails when a file under src/ includes a header of a folder that its own folder may not use.
#   cmake -DSOURCE_DIR=<repository> -P cmake/check-includes.cmake
#
# The allowed table: each folder and the folders it may include, all of them on lower floors.
# A folder may always include its own headers and the generated samflyt/version.h and
# samflyt/core_export.h. Adding an arrow here is a design decision: it must never point up, and
# never close a circle.
#
#   floor 7  app        the command: switches, headless batch or the window module
#   floor 6  ui         the forms (the window module)
#   floor 5  runtime    the run's start and stop sequence, the headless batch
#   floor 4  merge, printing, sysinfo
#   floor 3  settings, xmlreader, datasource
#   floor 2  textfiles
#   floor 1  platform, picture
cmake_minimum_required(VERSION 3.25)

set(allowed_platform  "")
set(allowed_picture   "")
set(allowed_textfiles platform)
set(allowed_settings  platform textfiles)
set(allowed_xmlreader platform textfiles)
set(allowed_datasource platform textfiles)
set(allowed_merge     platform textfiles settings xmlreader datasource)
set(allowed_printing  platform textfiles settings)
set(allowed_sysinfo   platform textfiles settings xmlreader)
set(allowed_runtime   platform textfiles settings xmlreader merge sysinfo)
set(allowed_ui        platform picture textfiles settings xmlreader merge printing sysinfo runtime)
set(allowed_app       platform textfiles settings runtime ui)

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
set(faults "")
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
        continue()
    endif()
    if(NOT DEFINED allowed_${folder})
        string(APPEND faults "src/${folder}/ is not in the allowed table\n")
        continue()
    endif()
    file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" target "${line}")
            if(target STREQUAL folder OR target STREQUAL "samflyt")
                continue()
            endif()
            if(NOT target IN_LIST allowed_${folder})
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
                string(APPEND faults "${shown}: ${folder} may not include ${target}/ (${line})\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes against the allowed direction:\n${faults}")
endif()
message(STATUS "Every include runs along the allowed direction")
