# Fails when the shared core exports anything but what src/ marks SAMFLYT_CORE_EXPORT, or when a
# mark exports nothing.
#   cmake -DSOURCE_DIR=<repository> -DLIBRARY=<libsamflyt_core.so> -DNM=<nm> -P cmake/check-exports.cmake
#
# A mark is known by its folder and the name it marks: `SAMFLYT_CORE_EXPORT QString Foo(...)` in
# src/settings/ stands for settings::Foo, and for members of that name in classes of settings::
# (a unit's namespace is its folder's name); `class SAMFLYT_CORE_EXPORT Foo` stands for all of
# settings::Foo. Besides the marked symbols, the table may hold only the weak copies that the
# compiler makes of library templates (typeinfo of QString functions, std:: helpers): types V, W
# and u, naming none of our namespaces.
cmake_minimum_required(VERSION 3.25)

set(core_folders platform textfiles settings xmlreader merge sysinfo runtime)
list(JOIN core_folders "|" core_pattern)

set(marked_functions "")
set(marked_classes "")
foreach(folder IN LISTS core_folders)
    file(GLOB headers ${SOURCE_DIR}/src/${folder}/*.h)
    foreach(header IN LISTS headers)
        # Each mark up to the end of its declaration, which may span lines.
        file(READ ${header} text)
        string(REPLACE ";" "@" text "${text}")
        string(REGEX MATCHALL "((class|struct)[ \t]+)?SAMFLYT_CORE_EXPORT[^@{]*" marks "${text}")
        foreach(mark IN LISTS marks)
            if(mark MATCHES "^(class|struct)[ \t]+SAMFLYT_CORE_EXPORT[ \t\n]+([A-Za-z_][A-Za-z0-9_]*)")
                list(APPEND marked_classes ${folder}::${CMAKE_MATCH_2})
            elseif(mark MATCHES "[^A-Za-z0-9_~](~?[A-Za-z_][A-Za-z0-9_]*)[ \t\n]*\\(")
                list(APPEND marked_functions ${folder}::${CMAKE_MATCH_1})
            else()
                message(FATAL_ERROR "${header}: a mark this check cannot read: ${mark}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(NOT marked_functions AND NOT marked_classes)
    message(FATAL_ERROR "No SAMFLYT_CORE_EXPORT marks found below ${SOURCE_DIR}/src")
endif()

execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR table STREQUAL "")
    message(FATAL_ERROR "${NM} could not read the dynamic symbols of ${LIBRARY}")
endif()
string(REPLACE ";" "\\;" table "${table}")
string(REPLACE "\n" ";" table "${table}")

set(faults "")
set(used "")
set(count 0)
foreach(row IN LISTS table)
    if(NOT row MATCHES "^[0-9a-fA-F]* ([A-Za-z]) (.*)$")
        continue()
    endif()
    set(type ${CMAKE_MATCH_1})
    set(symbol "${CMAKE_MATCH_2}")
    math(EXPR count "${count} + 1")
    if(symbol MATCHES "^(${core_pattern})::([^(]*)")
        # The qualified name without its parameters: unit, classes, then the function.
        set(unit ${CMAKE_MATCH_1})
        string(REPLACE "::" ";" parts "${CMAKE_MATCH_2}")
        list(POP_BACK parts name)
        set(mark "")
        if(${unit}::${name} IN_LIST marked_functions)
            set(mark ${unit}::${name})
        endif()
        foreach(scope IN LISTS parts)
            if(${unit}::${scope} IN_LIST marked_classes)
                set(mark ${unit}::${scope})
            endif()
        endforeach()
        if(mark)
            list(APPEND used ${mark})
        else()
            string(APPEND faults "exported but not marked: ${symbol}\n")
        endif()
    elseif(symbol MATCHES "(^|[^A-Za-z0-9_])(${core_pattern})::")
        string(APPEND faults "exported, and names a type of ours: ${symbol}\n")
    elseif(NOT type MATCHES "^[VWu]$")
        string(APPEND faults "exported, and neither marked nor a template's weak copy: ${type} ${symbol}\n")
    endif()
endforeach()
foreach(mark IN LISTS marked_functions marked_classes)
    if(NOT mark IN_LIST used)
        string(APPEND faults "marked but not exported: ${mark}\n")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "The shared core's exports do not match the marks:\n${faults}")
endif()
list(REMOVE_DUPLICATES used)
list(LENGTH used marks)
message(STATUS "${LIBRARY}: ${count} exported symbols, all of them the ${marks} marked names "
    "or weak copies of library templates")
