# Platform split: a portable file foo.cpp may have foo_posix.cpp / foo_win32.cpp beside it.
if(WIN32)
  set(VELMORA_PLATFORM_SUFFIX win32)
else()
  set(VELMORA_PLATFORM_SUFFIX posix)
endif()
