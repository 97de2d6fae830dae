# Build-wide settings for the three configurations: the two mingw-w64 cross
# builds (the product) and the native Linux build of the platform-free cores
# (sanitizer tests and fuzzing).
option(ORV_BUILD_TESTS "Build the test programs" ON)

if(WIN32)
  set(ORV_NATIVE OFF)
  enable_language(RC)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # Deliverables import only system DLLs: the C++ runtime, libgcc and
  # winpthread are linked in.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  set(ORV_DEPS_PREFIX "" CACHE PATH "Prefix of the cross-built zlib, libpng, libjpeg and libtiff")
else()
  set(ORV_NATIVE ON)
  option(ORV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
  if(ORV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Coverage counters in every library, so the fuzz targets see the
    # branches of the parsers they drive.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

add_compile_options(-Wall -Wextra -Werror)
if(CMAKE_BUILD_TYPE STREQUAL "")
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# GoogleTest from Debian's source package, built with this toolchain.
if(ORV_BUILD_TESTS AND NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# A shared library with exports listed in a .def file (Windows only).
function(orv_add_dll name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Callbacks exported by their plain names (a dialog procedure is
    # stdcall, name@16, on 32-bit) are matched to the .def names silently.
    target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()

# A program that runs on the build machine during the build (settings file,
# pictures, help file, payload). Sets <name>_path to the program. A cross
# build compiles it with the build machine's own compiler; a native build
# makes it an ordinary target. Every host tool sees common/host, the helpers
# they share for writing little-endian files.
if(CMAKE_CROSSCOMPILING)
  find_program(ORV_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
endif()
function(orv_host_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPENDS;INCLUDES;HOST_LIBS;NATIVE_LIBS" ${ARGN})
  set(includes ${PROJECT_SOURCE_DIR}/common/host ${T_INCLUDES})
  if(CMAKE_CROSSCOMPILING)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/host)
    set(path ${dir}/${name})
    list(TRANSFORM includes PREPEND -I OUTPUT_VARIABLE include_flags)
    add_custom_command(OUTPUT ${path}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${ORV_HOST_CXX} -std=c++17 -O1 -Wall -Wextra -Werror ${include_flags}
              ${T_SOURCES} -o ${path} ${T_HOST_LIBS}
      DEPENDS ${T_SOURCES} ${T_DEPENDS} ${PROJECT_SOURCE_DIR}/common/host/host_bytes.h
      COMMENT "Building the host tool ${name}" VERBATIM)
  else()
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${includes})
    target_link_libraries(${name} PRIVATE ${T_NATIVE_LIBS})
    set(path $<TARGET_FILE:${name}>)
  endif()
  set(${name}_path ${path} PARENT_SCOPE)
endfunction()
