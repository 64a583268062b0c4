include(GoogleTest)
find_package(GTest REQUIRED)

# The Windows tests are cross-built and run under Wine (the toolchain's emulator): their lists of
# cases are read when ctest runs, not at build time on a machine that cannot run them, and
# Wine shows the build machine's root as drive Z:.
if(WIN32)
    set(MIYOUTONG_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST)
else()
    set(MIYOUTONG_TEST_DISCOVERY "")
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(MIYOUTONG_TEST_ROOT "Z:")
else()
    set(MIYOUTONG_TEST_ROOT "")
endif()

# miyoutong_test_paths(target NAME path ...): defines NAME="path" for a file or folder of the
# build machine, as the test program sees it (a generator expression is fine).
function(miyoutong_test_paths target)
    set(definitions "")
    while(ARGN)
        list(POP_FRONT ARGN name path)
        list(APPEND definitions "${name}=\"${MIYOUTONG_TEST_ROOT}${path}\"")
    endwhile()
    target_compile_definitions(${target} PRIVATE ${definitions})
endfunction()

# Builds every test executable and what the tests run, and nothing else (no benchmarks, no tools
# the tests do not start): what the sanitizer builds need.
add_custom_target(miyoutong_tests)

# miyoutong_add_test(NAME name SOURCES ... [POSIX_SOURCES ...] LIBS ... [TIMEOUT seconds]
#                    [LABELS label])
# One GoogleTest executable; every test runs with the offscreen Qt platform and a deadline (Wine
# passes no QT_ variable on: support/qt_application.h picks offscreen there itself).
# POSIX_SOURCES hold the cases of what Windows lacks (FIFOs, signals, file modes, ...), left out
# of the Windows build.
# LABELS gives its tests a ctest label (one: gtest_discover_tests cannot pass a list through)
# and adds the executable to the target miyoutong_<label>_tests, which builds only those.
# The label threads marks tests that start threads; they also run under ThreadSanitizer.
function(miyoutong_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;POSIX_SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT WIN32)
        list(APPEND T_SOURCES ${T_POSIX_SOURCES})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    list(LENGTH T_LABELS label_count)
    if(label_count GREATER 1)
        message(FATAL_ERROR "miyoutong_add_test(${T_NAME}): one label at most")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                          miyoutong::launcher miyoutong::test_system miyoutong::warnings)
    miyoutong_test_paths(${T_NAME} MIYOUTONG_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/tests/fixtures)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(WIN32)
        # windows.h (through cpp-httplib) would otherwise rename FindText, min and max.
        target_compile_definitions(${T_NAME} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
    endif()
    add_dependencies(miyoutong_tests ${T_NAME})
    set(label_property "")
    if(T_LABELS)
        set(label_property LABELS ${T_LABELS})
        if(NOT TARGET miyoutong_${T_LABELS}_tests)
            add_custom_target(miyoutong_${T_LABELS}_tests)
        endif()
        add_dependencies(miyoutong_${T_LABELS}_tests ${T_NAME})
    endif()
    gtest_discover_tests(${T_NAME} ${MIYOUTONG_TEST_DISCOVERY}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT} ${label_property})
endfunction()
