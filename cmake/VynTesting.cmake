# vyn_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>] [X11])
# Registers a Qt Test executable with CTest. Tests run offscreen unless they are
# marked X11, in which case they use the one Xvfb that scripts/run-tests starts.
function(vyn_add_test name)
    cmake_parse_arguments(T "X11" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test vyn_testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    # A test stuck in a modal dialog fails instead of holding the run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    if(T_X11)
        # One at a time: they share the display's pointer, keyboard focus and screen.
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL};x11" RESOURCE_LOCK x11display)
    else()
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}"
                             ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
