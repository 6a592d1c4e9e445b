# Windows DLLs that only a window or the log set-up needs, loaded at their first call instead of
# at the program's start. A console run, --help and --version then load none of them: under
# Wine, comctl32's start alone loads the display driver and opens the X connection, and the
# others bring a dozen more DLLs with them.
#
# Each has a delay-import library made by dlltool from cmake/delayload/<dll>.def, which lists
# the functions the program and its tests call; a function missing there fails the link rather
# than bringing the DLL back among the start's imports. The helper that loads them on the first
# call is mingw-w64's own (__delayLoadHelper2, in libmingwex).
set(VELMORA_DELAYED_DLLS comctl32 comdlg32 oleacc ole32 oleaut32 shell32)

foreach(dll IN LISTS VELMORA_DELAYED_DLLS)
  set(definition ${PROJECT_SOURCE_DIR}/cmake/delayload/${dll}.def)
  set(library ${PROJECT_BINARY_DIR}/delayload/lib${dll}_delayed.a)
  add_custom_command(
    OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/delayload
    COMMAND ${CMAKE_DLLTOOL} --input-def ${definition} --output-delaylib ${library}
    DEPENDS ${definition}
    COMMENT "Making the delay-import library of ${dll}.dll")
  add_custom_target(velmora_delayed_${dll}_library DEPENDS ${library})
  # Linked by that name in place of the DLL's own import library.
  add_library(velmora_delayed_${dll} INTERFACE)
  target_link_libraries(velmora_delayed_${dll} INTERFACE ${library})
  add_dependencies(velmora_delayed_${dll} velmora_delayed_${dll}_library)
endforeach()
