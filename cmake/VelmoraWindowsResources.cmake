# The Windows executable's resources beside its version (velmora_add_version_note), and the
# check that an executable stands alone.

find_program(VELMORA_ICOTOOL icotool)
set(VELMORA_APP_RESOURCE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/velmora_app.rc.in)
set(VELMORA_MANIFEST_TEMPLATE ${PROJECT_SOURCE_DIR}/packaging/velmora.manifest.in)
set(VELMORA_ICON_SOURCE ${PROJECT_SOURCE_DIR}/packaging/velmora.png)

# velmora_add_app_resources(target): the application manifest (common controls 6, asInvoker,
# the supported systems, DPI aware, not long-path aware) and the group icon MAINICON, made at
# build time from packaging/velmora.png.
function(velmora_add_app_resources target)
  if(NOT VELMORA_ICOTOOL)
    message(FATAL_ERROR "icotool not found; install Debian's icoutils (see scripts/lib.sh)")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(VELMORA_RC_ICON ${dir}/velmora.ico)
  set(VELMORA_RC_MANIFEST ${dir}/velmora.manifest)
  configure_file(${VELMORA_MANIFEST_TEMPLATE} ${VELMORA_RC_MANIFEST} @ONLY)
  add_custom_command(
    OUTPUT ${VELMORA_RC_ICON}
    COMMAND ${VELMORA_ICOTOOL} --create --output=${VELMORA_RC_ICON} ${VELMORA_ICON_SOURCE}
    DEPENDS ${VELMORA_ICON_SOURCE}
    COMMENT "Making the icon of ${target}")
  set(source ${dir}/app.rc)
  configure_file(${VELMORA_APP_RESOURCE_TEMPLATE} ${source} @ONLY)
  set_source_files_properties(${source} PROPERTIES
    OBJECT_DEPENDS "${VELMORA_RC_ICON};${VELMORA_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${source} ${VELMORA_RC_ICON})
  # The installer shows the same icon in "Programs and Features".
  set_target_properties(${target} PROPERTIES VELMORA_ICON_FILE ${VELMORA_RC_ICON})
endfunction()

# Windows' own DLLs: everything else (the compiler's run-time DLLs above all) would have to be
# shipped beside the executable.
set(VELMORA_SYSTEM_DLLS
  kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll bcrypt.dll shell32.dll ole32.dll
  oleaut32.dll oleacc.dll comctl32.dll comdlg32.dll version.dll ntdll.dll)

# velmora_add_import_check(target): a test that the target's executable imports system DLLs only,
# and none of those it loads at their first call (VelmoraDelayLoad.cmake) at its start.
function(velmora_add_import_check target)
  list(TRANSFORM VELMORA_DELAYED_DLLS APPEND .dll OUTPUT_VARIABLE delayed)
  add_test(NAME ${target}.imports_system_dlls_only
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
                   "-DALLOWED=${VELMORA_SYSTEM_DLLS}" "-DDELAYED=${delayed}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/VelmoraCheckImports.cmake)
endfunction()
