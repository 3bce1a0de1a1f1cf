# The release date is kept once, as the program shows it (Norwegian, DD.MM.YYYY). What is
# written for other readers is derived from it here:
#   SAMFLYT_RELEASE_DATE_ISO      2011-10-30, for AppStream and the manual page
#   SAMFLYT_RELEASE_YEAR          2011, for the copyright notice
#   SAMFLYT_RELEASE_DATE_RFC2822  Sun, 30 Oct 2011 12:00:00 +0000, for the Debian changelog
function(samflyt_release_date date)
    if(NOT date MATCHES "^([0-9][0-9])\\.([0-9][0-9])\\.([0-9][0-9][0-9][0-9])$")
        message(FATAL_ERROR "The release date \"${date}\" is not DD.MM.YYYY")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
    # Leading zeros would make math() read octal.
    string(REGEX REPLACE "^0" "" d "${day}")
    string(REGEX REPLACE "^0" "" m "${month}")
    set(lengths 31 29 31 30 31 30 31 31 30 31 30 31)
    if(m LESS 1 OR m GREATER 12)
        message(FATAL_ERROR "The release date \"${date}\" has no month ${month}")
    endif()
    math(EXPR index "${m} - 1")
    list(GET lengths ${index} longest)
    math(EXPR by4 "${year} % 4")
    math(EXPR by100 "${year} % 100")
    math(EXPR by400 "${year} % 400")
    if(m EQUAL 2 AND NOT (by400 EQUAL 0 OR (by4 EQUAL 0 AND NOT by100 EQUAL 0)))
        set(longest 28)
    endif()
    if(d LESS 1 OR d GREATER longest)
        message(FATAL_ERROR "The release date \"${date}\" has no day ${day}")
    endif()

    # The day of the week, by Sakamoto's method: 0 is Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    list(GET offsets ${index} offset)
    set(y ${year})
    if(m LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekdayName)
    list(GET months ${index} monthName)

    set(SAMFLYT_RELEASE_DATE_ISO "${year}-${month}-${day}" PARENT_SCOPE)
    set(SAMFLYT_RELEASE_YEAR "${year}" PARENT_SCOPE)
    set(SAMFLYT_RELEASE_DATE_RFC2822
        "${weekdayName}, ${day} ${monthName} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
