# Helpers that every folder uses, so that warnings, include paths and test registration are
# the same everywhere.

# Warnings of our own code are errors; Qt and GoogleTest headers come in as system headers.
set(TQ_WARNINGS -Wall -Wextra -Werror)

# tq_library(NAME SOURCES file... [DEPS target...])
# A folder's library. Includes are written from the repository root ("platform/clock.h").
function(tq_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tq_executable(NAME SOURCES file... [DEPS target...])
function(tq_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# tq_test(NAME SOURCES file... [DEPS target...] [GUI] [TIMEOUT seconds])
# One GoogleTest executable. GUI tests get a main that creates a QApplication on the offscreen
# platform; the others get a QCoreApplication-free main from GoogleTest.
function(tq_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE test_gui_main)
    else()
        target_link_libraries(${name} PRIVATE test_main)
    endif()
    target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
