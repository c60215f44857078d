# Compile settings shared by every target of the project: link against
# quarnel_common_options instead of repeating flags per folder.
add_library(quarnel_common_options INTERFACE)
target_compile_features(quarnel_common_options INTERFACE cxx_std_20)
target_include_directories(quarnel_common_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(quarnel_common_options INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
        -Wnon-virtual-dtor -Woverloaded-virtual)
    if(QUARNEL_WERROR)
        target_compile_options(quarnel_common_options INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(quarnel_common_options INTERFACE /W4 /utf-8)
    if(QUARNEL_WERROR)
        target_compile_options(quarnel_common_options INTERFACE /WX)
    endif()
endif()

# Sanitizer build: AddressSanitizer + UndefinedBehaviorSanitizer on everything.
if(QUARNEL_SANITIZE)
    target_compile_options(quarnel_common_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(quarnel_common_options INTERFACE -fsanitize=address,undefined)
endif()

# Registers a GoogleTest executable with CTest. Usage:
#   quarnel_add_gtest(NAME test_x SOURCES a.cpp b.cpp LIBS quarnel_protocol [LABELS core])
function(quarnel_add_gtest)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE quarnel_common_options GTest::gtest GTest::gtest_main ${ARG_LIBS})
    # NO_PRETTY_VALUES: parameter values can print as raw bytes (pointers included), which
    # would make test names long and different on every run.
    if(CMAKE_CROSSCOMPILING)
        # One CTest entry per program: each start under the emulator (wine) costs seconds, and
        # the build must not need the emulator at all.
        add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
        return()
    endif()
    gtest_discover_tests(${ARG_NAME}
        NO_PRETTY_VALUES
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES LABELS "${ARG_LABELS}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# Registers a QtTest executable that runs on the offscreen platform (no display, no socket), with
# the label ui. Usage:
#   quarnel_add_offscreen_test(NAME test_x SOURCES a.cpp LIBS quarnel_shell)
# The platform as a program argument too: the Windows build's tests run under wine, whose programs
# were not given the platform by CTest's environment (they came up on the windows platform).
set(QUARNEL_OFFSCREEN_ARGS -platform offscreen)
function(quarnel_add_offscreen_test)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PRIVATE quarnel_common_options ${ARG_LIBS} Qt6::Test)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} ${QUARNEL_OFFSCREEN_ARGS})
    set_tests_properties(${ARG_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME="
        LABELS "ui"
        TIMEOUT 120)
endfunction()

# Fuzz build: instrument every library for coverage; the fuzz targets add the libFuzzer main.
if(QUARNEL_BUILD_FUZZ)
    target_compile_options(quarnel_common_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(quarnel_common_options INTERFACE -fsanitize=address,undefined)
endif()
