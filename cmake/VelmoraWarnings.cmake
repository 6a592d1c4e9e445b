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
