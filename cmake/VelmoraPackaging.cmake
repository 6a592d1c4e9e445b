# The Debian package: the man page (scdoc), the icon at the hicolor sizes (python3-pil), the
# user documentation and examples, and CPack's DEB generator behind the `package` target.
# Included from the top level once the program's own install rules exist.
if(NOT VELMORA_BUILD_GUI)
  return()
endif()
if(WIN32)
  include(VelmoraWindowsZip)
  return()
endif()

include(GNUInstallDirs)

set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(_pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(_pkg_out ${PROJECT_BINARY_DIR}/packaging)

find_program(VELMORA_SCDOC scdoc)
find_program(VELMORA_GZIP gzip)
# Debian's interpreter first: python3-pil is installed for it, not for one earlier on PATH.
find_program(VELMORA_PYTHON3 NAMES python3 HINTS /usr/bin)
set(_pkg_pil_found FALSE)
if(VELMORA_PYTHON3)
  execute_process(COMMAND ${VELMORA_PYTHON3} -c "import PIL" RESULT_VARIABLE _pkg_pil_status
                  OUTPUT_QUIET ERROR_QUIET)
  if(_pkg_pil_status EQUAL 0)
    set(_pkg_pil_found TRUE)
  endif()
endif()
if(NOT VELMORA_SCDOC OR NOT VELMORA_GZIP OR NOT _pkg_pil_found)
  message(STATUS "Velmora: no man page, icons or package target: they need the Debian "
                 "packages scdoc, gzip and python3-pil (scripts/package.sh installs them)")
  return()
endif()

# The man page and the changelog carry the date of the newest changelog entry, so that the
# same sources give the same package.
find_program(VELMORA_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(_pkg_date_env)
if(VELMORA_DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${VELMORA_DPKG_PARSECHANGELOG} -l ${_pkg_src}/changelog -S Timestamp
                  OUTPUT_VARIABLE _pkg_timestamp OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _pkg_timestamp_status ERROR_QUIET)
  if(_pkg_timestamp_status EQUAL 0 AND _pkg_timestamp MATCHES "^[0-9]+$")
    set(_pkg_date_env SOURCE_DATE_EPOCH=${_pkg_timestamp})
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pkg_src}/changelog)

# The AppStream metainfo: its release is the project's version on the newest changelog entry's
# date (string(TIMESTAMP) reads SOURCE_DATE_EPOCH).
set(VELMORA_APPSTREAM_ID io.github.velmora.velmora)
set(_pkg_caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(_pkg_date_env)
  set(ENV{SOURCE_DATE_EPOCH} ${_pkg_timestamp})
endif()
string(TIMESTAMP VELMORA_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_pkg_caller_epoch}")
configure_file(${_pkg_src}/${VELMORA_APPSTREAM_ID}.metainfo.xml.in
               ${_pkg_out}/${VELMORA_APPSTREAM_ID}.metainfo.xml @ONLY)

# The page's footer names the version; the paragraph breaks that scdoc writes where no
# paragraph begins are dropped, so that mandoc -Tlint finds nothing to say.
configure_file(${PROJECT_SOURCE_DIR}/docs/velmora.1.scd ${_pkg_out}/velmora.1.scd @ONLY)
add_custom_command(
  OUTPUT ${_pkg_out}/velmora.1 ${_pkg_out}/velmora.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}
  COMMAND ${CMAKE_COMMAND} -E env ${_pkg_date_env} sh -c
          "\"$1\" < \"$2\" > \"$3.raw\" && \"$5\" \"$6\" < \"$3.raw\" > \"$3\" && \"$4\" -9nc \"$3\" > \"$3.gz\""
          velmora-man ${VELMORA_SCDOC} ${_pkg_out}/velmora.1.scd ${_pkg_out}/velmora.1
          ${VELMORA_GZIP} ${VELMORA_PYTHON3} ${_pkg_src}/tidy_man_page.py
  DEPENDS ${_pkg_out}/velmora.1.scd ${_pkg_src}/tidy_man_page.py
  COMMENT "Writing the man page velmora(1)"
  VERBATIM)

add_custom_command(
  OUTPUT ${_pkg_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}
  COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" velmora-changelog ${VELMORA_GZIP}
          ${_pkg_src}/changelog ${_pkg_out}/changelog.gz
  DEPENDS ${_pkg_src}/changelog
  VERBATIM)

set(_pkg_icons)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  list(APPEND _pkg_icons ${_pkg_out}/icons/${size}x${size}/apps/velmora.png)
endforeach()
add_custom_command(
  OUTPUT ${_pkg_icons}
  COMMAND ${VELMORA_PYTHON3} ${_pkg_src}/icon_sizes.py ${_pkg_src}/velmora.png
          ${_pkg_out}/icons ${VELMORA_ICON_SIZES}
  DEPENDS ${_pkg_src}/icon_sizes.py ${_pkg_src}/velmora.png
  COMMENT "Scaling the icon to the hicolor sizes"
  VERBATIM)

add_custom_target(velmora_package_files ALL
  DEPENDS ${_pkg_out}/velmora.1.gz ${_pkg_out}/changelog.gz ${_pkg_icons})

install(FILES ${_pkg_out}/velmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  install(FILES ${_pkg_out}/icons/${size}x${size}/apps/velmora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${_pkg_src}/copyright ${_pkg_out}/changelog.gz ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/task-document.md
              ${PROJECT_SOURCE_DIR}/docs/check-output.md
              ${PROJECT_SOURCE_DIR}/docs/task-document.schema.json
              ${PROJECT_SOURCE_DIR}/docs/run-report.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_pkg_out}/${VELMORA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The shell completions, where each shell looks for a command's: the folder that the shell's
# pkg-config file names, taken relative to that file's prefix, else Debian's.
function(_velmora_completions_dir package fallback out)
  set(${out} ${fallback} PARENT_SCOPE)
  foreach(variable prefix completionsdir)
    execute_process(COMMAND pkg-config --variable=${variable} ${package}
                    OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT ${variable})
      return()
    endif()
  endforeach()
  string(LENGTH "${prefix}/" length)
  string(SUBSTRING "${completionsdir}" 0 ${length} head)
  if(head STREQUAL "${prefix}/")
    string(SUBSTRING "${completionsdir}" ${length} -1 relative)
    set(${out} ${relative} PARENT_SCOPE)
  endif()
endfunction()
_velmora_completions_dir(bash-completion ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
                         _pkg_bash_dir)
_velmora_completions_dir(fish ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d _pkg_fish_dir)
install(FILES ${_pkg_src}/completions/velmora.bash DESTINATION ${_pkg_bash_dir} RENAME velmora)
install(FILES ${_pkg_src}/completions/_velmora
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${_pkg_src}/completions/velmora.fish DESTINATION ${_pkg_fish_dir})
install(FILES ${_pkg_src}/velmora.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME velmora)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.json")

# A stripped install also loses the compilers' .comment sections, as Debian's own strip does:
# every ELF file installed so far (the program and the window module) is passed through objcopy.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(listed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      set(installed \"\$ENV{DESTDIR}\${listed}\")
      file(READ \"\${installed}\" magic LIMIT 4 HEX)
      if(magic STREQUAL \"7f454c46\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora developers")
# No mailbox exists yet: the reserved top-level domain says so (lintian refuses localhost).
set(CPACK_PACKAGE_CONTACT "Velmora developers <developers@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command runner with an always-on-top progress window")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora reads a JSON task document (a window caption, a description and
an ordered list of tasks, each a description and a command line) and runs
the commands one after another as child processes. A small window that
stays on top shows the task now running and a progress bar, and on demand
a log of each command's output. A failed task is logged and the run goes
on; the exit status tells a calling program how the run went.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's plug-in for a Wayland session; without it the window opens only through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
