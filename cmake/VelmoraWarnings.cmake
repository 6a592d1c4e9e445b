# Interface target carrying the project's warning flags; every own target links it.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Wimplicit-fallthrough -Wformat=2)
if(VELMORA_WARNINGS_AS_ERRORS)
  target_compile_options(velmora_warnings INTERFACE -Werror)
endif()
