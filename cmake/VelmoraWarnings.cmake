# Interface target carrying the project's warning flags; every own target links it.
add_library(velmora_warnings INTERFACE)
# C and C++ only: the Windows resource compiler takes none of them.
set(warnings
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Wimplicit-fallthrough -Wformat=2)
if(VELMORA_WARNINGS_AS_ERRORS)
  list(APPEND warnings -Werror)
endif()
target_compile_options(velmora_warnings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:${warnings}>")
# mingw-w64's GCC 12 at -O3 reports -Wrestrict in libstdc++'s own string concatenation
# (GCC bug 105329, fixed in GCC 13): no fault of ours, and it would stop the build.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmora_warnings INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>")
endif()
