# Fails when a QML file under ROOT writes a colour as a literal instead of
# naming a Theme colour: "#rgb" / "#rrggbb" / "#aarrggbb" strings, common
# colour names ("transparent" is fine) and Qt.rgba / hsla / hsva with numbers.
# Theme.alpha(Theme.x, a) is the way to a translucent colour.
#   cmake -DROOT=<dir> -P colour_literals.cmake
file(GLOB_RECURSE files "${ROOT}/*.qml")
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no QML files under ${ROOT}")
endif()
set(patterns
    "\"#[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]*\""
    "\"(black|white|gray|grey|red|green|blue|yellow|orange|purple|pink|cyan|magenta|teal|gold|silver|navy)\""
    "Qt\\.(rgba|hsla|hsva)\\( *[0-9.]")
set(found 0)
foreach(file IN LISTS files)
    file(READ "${file}" text)
    foreach(pattern IN LISTS patterns)
        string(REGEX MATCHALL "${pattern}" hits "${text}")
        foreach(hit IN LISTS hits)
            message("${file}: ${hit}")
            math(EXPR found "${found} + 1")
        endforeach()
    endforeach()
endforeach()
if(found GREATER 0)
    message(FATAL_ERROR "${found} colour literal(s) in QML; name the colour in Theme")
endif()
message("no colour literals in ${count} QML files")
