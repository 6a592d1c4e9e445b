# Dependencies of the Windows cross-build. Debian ships no mingw builds of them, so the
# header-only libraries come from the host's headers and GoogleTest from its sources.
#
# Only the folders of the libraries themselves are put on the include path, never the host's
# whole /usr/include, whose C library headers would shadow mingw's: each is linked into a
# folder of the build tree that holds nothing else.
set(VELMORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)

# velmora_host_header_folder(name probe): links /usr/include/<name> into VELMORA_HOST_HEADERS;
# `probe` is a header inside it that must exist.
function(velmora_host_header_folder name probe)
  find_path(VELMORA_HOST_${name}_ROOT ${name}/${probe}
            PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VELMORA_HOST_${name}_ROOT)
    message(FATAL_ERROR "${name}/${probe} not found under /usr/include; install the Debian "
                        "package that ships it (see scripts/lib.sh)")
  endif()
  file(MAKE_DIRECTORY ${VELMORA_HOST_HEADERS})
  file(CREATE_LINK ${VELMORA_HOST_${name}_ROOT}/${name} ${VELMORA_HOST_HEADERS}/${name} SYMBOLIC)
endfunction()

velmora_host_header_folder(rapidjson document.h)
velmora_host_header_folder(spdlog spdlog.h)
velmora_host_header_folder(fmt format.h)

# What find_package(RapidJSON) gives on Linux.
set(RAPIDJSON_INCLUDE_DIRS ${VELMORA_HOST_HEADERS})

# spdlog and fmt header-only: Debian's spdlog is configured for an external fmt, which is
# compiled into each user here instead of linked.
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${VELMORA_HOST_HEADERS})
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)

if(VELMORA_BUILD_TESTS)
  set(VELMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS ${VELMORA_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${VELMORA_GOOGLETEST_SOURCE}; install "
                        "Debian's googletest package")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Its targets (GTest::gtest, GTest::gtest_main, GTest::gmock) are the ones find_package gives.
  add_subdirectory(${VELMORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
