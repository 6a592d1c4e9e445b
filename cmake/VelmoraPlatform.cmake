# Platform split: a portable file foo.cpp may have foo_posix.cpp / foo_win32.cpp beside it.
if(WIN32)
  set(VELMORA_PLATFORM_SUFFIX win32)
else()
  set(VELMORA_PLATFORM_SUFFIX posix)
endif()

if(WIN32)
  # Every executable stands alone: libgcc, libstdc++ and winpthread are linked in, so it
  # imports Windows' own DLLs only.
  add_link_options(-static)
  # The wide-character API throughout; texts are UTF-8 inside and UTF-16 only at the calls.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX)
  # Programs whose entry is wmain (the arguments as UTF-16) link this.
  add_library(velmora_unicode_entry INTERFACE)
  target_link_options(velmora_unicode_entry INTERFACE -municode)
endif()
