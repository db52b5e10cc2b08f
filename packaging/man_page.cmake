# Writes a man page (gzipped roff) from a program's --help text, so the page
# can never disagree with the program it ships with.
#   cmake -DPROGRAM=path -DNAME=mosswick-scan -DVERSION=1.0 -DSUMMARY="..."
#         -DOUTPUT=mosswick-scan.1.gz -P man_page.cmake
# Lines that end in ":" at the left margin ("Commands:") become sections; the
# first "Usage:" line becomes the synopsis; everything else is kept as written.

foreach(var PROGRAM NAME VERSION SUMMARY OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "man_page.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
    OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${errors}")
endif()

# Roff reads a backslash as an escape and a leading "." or "'" as a request.
function(roff_escape text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")
set(page ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name_roff} \\- ${SUMMARY}\n")

# A list item per line (a semicolon in the text is escaped first).
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(in_block FALSE)
set(description_due FALSE)
foreach(line IN LISTS lines)
    string(REPLACE "\\;" ";" line "${line}")
    if(line MATCHES "^Usage: (.*)$")
        roff_escape("${CMAKE_MATCH_1}" synopsis)
        if(in_block)
            string(APPEND page ".fi\n")
            set(in_block FALSE)
        endif()
        string(APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}\n.fi\n")
        # Text between the usage line and the first heading describes the program.
        set(description_due TRUE)
    elseif(line MATCHES "^([A-Za-z][A-Za-z ]*):$")
        string(TOUPPER "${CMAKE_MATCH_1}" heading)
        if(in_block)
            string(APPEND page ".fi\n")
            set(in_block FALSE)
        endif()
        string(APPEND page ".SH ${heading}\n")
        set(description_due FALSE)
    elseif(line STREQUAL "" AND NOT in_block)
        # no empty block between a heading and its text
    else()
        if(description_due)
            string(APPEND page ".SH DESCRIPTION\n")
            set(description_due FALSE)
        endif()
        if(NOT in_block)
            string(APPEND page ".nf\n")
            set(in_block TRUE)
        endif()
        roff_escape("${line}" escaped)
        string(APPEND page "${escaped}\n")
    endif()
endforeach()
if(in_block)
    string(APPEND page ".fi\n")
endif()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${plain}" FORMAT raw COMPRESSION GZip)
