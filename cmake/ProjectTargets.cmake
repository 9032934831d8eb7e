# Helpers that every folder uses, so that warnings, include paths and test registration are
# the same everywhere.

# Warnings of our own code are errors; Qt and GoogleTest headers come in as system headers.
set(TQ_WARNINGS -Wall -Wextra -Werror)

# The tests' own code (fixtures, mains, the test files) is compiled at -O1 in the optimised
# builds: it costs a third less to compile than -O2, and what the tests prove runs in the
# libraries, which keep the build's own optimisation. Debug builds keep -O0.
set(TQ_TEST_CODE_OPTIONS ${TQ_WARNINGS} $<$<NOT:$<CONFIG:Debug>>:-O1>)

# Most of a translation unit's compile time goes into the Qt and GoogleTest headers. Every
# library reuses one precompiled header of them, and every test executable another: the
# compiler takes a precompiled header only where it was made with the same flags, and a
# library's code is position independent while an executable's is not. They hold Qt and the
# standard library only, no system header (the serial code keeps <linux/termios.h> apart from
# glibc's <termios.h>).
# A build through ccache gains more from the cache, which cannot keep what is compiled with a
# precompiled header unless it is told to: there they are off unless asked for.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(TQ_PCH_DEFAULT OFF)
else()
    set(TQ_PCH_DEFAULT ON)
endif()
option(TQ_PCH "Precompile the Qt and GoogleTest headers shared by the targets" ${TQ_PCH_DEFAULT})
set(TQ_PCH_STD_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <functional> <map>
    <memory> <mutex> <optional> <string> <thread> <utility> <vector>)
set(TQ_PCH_QT_HEADERS <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QFile>
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtGui/QPainter>
    <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QPushButton> <QtWidgets/QWidget>)
# Qt Test's header depends on which Qt modules a target links (QT_NETWORK_LIB, QT_WIDGETS_LIB),
# so every test executable links the same ones as the header's own target. It also reads the
# folder of each target (QT_TESTCASE_BUILDDIR, for QFINDTESTDATA, which no test uses): that is
# left undefined everywhere, so that one header serves every folder.
set(TQ_TEST_PCH_LIBS Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
set(TQ_TEST_PCH_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# The targets that make the two headers are made at their first use, so that they get the
# compile options set after this file is included (the sanitizers').
function(tq_make_library_headers)
    if(TARGET tq_library_headers)
        return()
    endif()
    # Only Qt's core is linked, so that the header's macros are a subset of every library's.
    add_library(tq_library_headers STATIC ${PROJECT_SOURCE_DIR}/cmake/precompiled/library_headers.cpp)
    target_compile_options(tq_library_headers PRIVATE ${TQ_WARNINGS})
    target_link_libraries(tq_library_headers PRIVATE Qt6::Core)
    target_precompile_headers(tq_library_headers PRIVATE ${TQ_PCH_STD_HEADERS} ${TQ_PCH_QT_HEADERS})
endfunction()

function(tq_make_test_headers)
    if(TARGET tq_test_headers)
        return()
    endif()
    add_executable(tq_test_headers EXCLUDE_FROM_ALL
                   ${PROJECT_SOURCE_DIR}/cmake/precompiled/test_headers.cpp)
    target_compile_options(tq_test_headers PRIVATE ${TQ_TEST_CODE_OPTIONS} ${TQ_TEST_PCH_OPTIONS})
    target_link_libraries(tq_test_headers PRIVATE ${TQ_TEST_PCH_LIBS})
    target_precompile_headers(tq_test_headers PRIVATE ${TQ_PCH_STD_HEADERS} ${TQ_PCH_QT_HEADERS}
        <QtCore/QTemporaryDir> <QtTest/QTest> <gmock/gmock.h> <gtest/gtest.h>)
endfunction()

function(tq_use_library_headers name)
    if(TQ_PCH)
        tq_make_library_headers()
        target_precompile_headers(${name} REUSE_FROM tq_library_headers)
    endif()
endfunction()

function(tq_use_test_headers name)
    if(TQ_PCH)
        tq_make_test_headers()
        target_link_libraries(${name} PRIVATE ${TQ_TEST_PCH_LIBS})
        target_compile_options(${name} PRIVATE ${TQ_TEST_PCH_OPTIONS})
        target_precompile_headers(${name} REUSE_FROM tq_test_headers)
    endif()
endfunction()

# tq_library(NAME SOURCES file... [DEPS target...])
# A folder's library. Includes are written from the repository root ("platform/clock.h").
function(tq_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tq_use_library_headers(${name})
endfunction()

# Programs, test executables and fuzz targets keep their Qt classes in the libraries they link:
# without a class of their own to run moc on, their moc step and its empty compile (as long as
# any other file's) are left out. A program that declares a Qt class names MOC.
function(tq_no_moc_unless name wanted)
    if(wanted)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    else()
        set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    endif()
endfunction()

# tq_executable(NAME SOURCES file... [DEPS target...] [MOC])
function(tq_executable name)
    cmake_parse_arguments(ARG "MOC" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tq_no_moc_unless(${name} "${ARG_MOC}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# A test executable of several files that names UNITY is compiled as one translation unit: each
# file's own part (its tests and helpers) takes a fraction of the time that loading the headers
# and making the same GoogleTest and Qt templates again in every file takes. Its files keep their
# helpers apart in a namespace of their folder's fixture and share the common ones through the
# fixture header; files written each for itself (the same helper name in several of them) stay
# separate units.
function(tq_unity_test_sources name sources)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER 1)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# The test executables whose threads matter run again in the ThreadSanitizer build: THREADS
# ones as they are, THREADS_QT ones (threaded widget tests) with the suppressions of
# tests/tsan-qt.supp, which cover only what the sanitizer cannot see inside Qt's libraries.
# The target threaded_tests builds them all; tq_write_threaded_test_lists writes their names
# into the build folder for scripts/test.
add_custom_target(threaded_tests)
function(tq_write_threaded_test_lists)
    foreach(kind THREADS THREADS_QT)
        get_property(names GLOBAL PROPERTY TQ_${kind}_TESTS)
        string(TOLOWER ${kind} file)
        string(REPLACE "_" "-" file ${file})
        string(REPLACE ";" "\n" lines "${names}")
        file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/${file}-tests.txt CONTENT "${lines}\n")
    endforeach()
endfunction()

# tq_test(NAME SOURCES file... [DEPS target...] [GUI] [MOC] [UNITY] [THREADS | THREADS_QT]
#         [TIMEOUT seconds])
# One GoogleTest executable. GUI tests get a main that creates a QApplication on the offscreen
# platform; the others get a QCoreApplication-free main from GoogleTest. A test that declares a
# Qt class of its own names MOC (see tq_no_moc_unless).
function(tq_test name)
    cmake_parse_arguments(ARG "GUI;MOC;UNITY;THREADS;THREADS_QT" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    foreach(kind THREADS THREADS_QT)
        if(ARG_${kind})
            set_property(GLOBAL APPEND PROPERTY TQ_${kind}_TESTS ${name})
            add_dependencies(threaded_tests ${name})
        endif()
    endforeach()
    add_executable(${name} ${ARG_SOURCES})
    tq_no_moc_unless(${name} "${ARG_MOC}")
    if(ARG_UNITY)
        tq_unity_test_sources(${name} "${ARG_SOURCES}")
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TQ_TEST_CODE_OPTIONS})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE test_gui_main)
    else()
        target_link_libraries(${name} PRIVATE test_main)
    endif()
    target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
    tq_use_test_headers(${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Each test carries its executable's name as label, so that a run can pick executables
    # (ctest -L); scripts/test runs the ThreadSanitizer build that way. Every test runs under
    # the same UTF-8 locale whatever the machine's is (the terminal's text encoding starts from
    # it); a test about another locale sets its own.
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                   LABELS ${name}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
endfunction()

include(GNUInstallDirs)

# Files the build makes for the installed kit (compressed manual pages, icons, metainfo) go
# under one folder of the build tree, laid out as they are installed.
set(TQ_DATA_DIR ${PROJECT_BINARY_DIR}/share)
# The one release date that the metainfo and the package's change log name.
set(TQ_RELEASE_DATE 2026-12-30)

# tq_icon_renderer(NAME SOURCES file... DEPS target...)
# A build step's program that draws a program's icon (see tq_install_program); with Qt's SVG
# module it also draws the scalable icon.
function(tq_icon_renderer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    tq_executable(${name} SOURCES ${ARG_SOURCES} DEPS icon_render ${ARG_DEPS})
endfunction()

# tq_install_program(TARGET [MAN page.N ...] [DESKTOP_ID id ICON_RENDERER target])
# Installs a program into bin/ and its manual pages, compressed as Debian ships them, into
# man/manN/. A window program also names its desktop id: resources/TARGET/<id>.desktop and
# resources/TARGET/<id>.metainfo.xml.in are installed as its desktop entry and AppStream
# metainfo, and ICON_RENDERER (made with tq_icon_renderer) draws its icon into the hicolor theme
# at 48, 128 and 256 pixels, and as SVG when Qt's SVG module is there.
function(tq_install_program target)
    cmake_parse_arguments(ARG "" "DESKTOP_ID;ICON_RENDERER" "MAN" ${ARGN})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(outputs)
    foreach(page ${ARG_MAN})
        get_filename_component(name ${page} NAME)
        string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
        set(gz ${TQ_DATA_DIR}/man/man${section}/${name}.gz)
        add_custom_command(OUTPUT ${gz}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${TQ_DATA_DIR}/man/man${section}
            COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${page} ${gz}
            DEPENDS ${page} VERBATIM)
        list(APPEND outputs ${gz})
        install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    endforeach()
    if(ARG_DESKTOP_ID)
        set(id ${ARG_DESKTOP_ID})
        set(res ${PROJECT_SOURCE_DIR}/resources/${target})
        set(desktop ${TQ_DATA_DIR}/applications/${id}.desktop)
        set(metainfo ${TQ_DATA_DIR}/metainfo/${id}.metainfo.xml)
        configure_file(${res}/${id}.desktop ${desktop} COPYONLY)
        configure_file(${res}/${id}.metainfo.xml.in ${metainfo} @ONLY)
        install(FILES ${desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
        set(icons ${TQ_DATA_DIR}/icons/${target})
        set(icon_files)
        set(kinds 48 128 256)
        foreach(size ${kinds})
            list(APPEND icon_files ${icons}/${size}x${size}/apps/${id}.png)
        endforeach()
        if(TARGET Qt6::Svg)
            list(APPEND kinds svg)
            list(APPEND icon_files ${icons}/scalable/apps/${id}.svg)
        endif()
        # The renderer paints with Qt's offscreen platform; fonts and graphics libraries of the
        # system leak a little at exit, which is not the build's concern.
        add_custom_command(OUTPUT ${icon_files}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                    $<TARGET_FILE:${ARG_ICON_RENDERER}> ${icons} ${id} ${kinds}
            DEPENDS ${ARG_ICON_RENDERER}
            COMMENT "Drawing the icons of ${target}" VERBATIM)
        list(APPEND outputs ${icon_files})
        install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    endif()
    if(outputs)
        add_custom_target(${target}_install_data ALL DEPENDS ${outputs})
    endif()
endfunction()
