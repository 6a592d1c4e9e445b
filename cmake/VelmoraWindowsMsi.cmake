# The Windows installer: velmora-<version>-x64.msi behind the `msi` target, from
# packaging/windows/velmora.wxs. wixl (Debian's msitools) builds it in a folder of its own that
# holds the stripped velmora.exe, the README, copyright.txt and the icon under the names the
# source uses: wixl finds a file by a name relative to its working folder only. wixl has no
# Environment element, so msibuild (msitools too) then adds that table from
# packaging/windows/environment.idt: the row "=-*PATH" = "[~];[INSTALLDIR]" appends the install
# folder to the system PATH ("*") on install and takes it out again on uninstall ("-").
# wixl also leaves out of the tables what WiX would write, which msibuild's SQL then puts in:
# velmora.exe's version and language (from its version resource: Windows Installer compares
# versioned files by version, and wants no hash of them), the short name of every long file
# name, and the feature's Absent="disallow" (msidbFeatureAttributesUIDisallowAbsent, 16).
# Included from the top level in the Windows build, once the program's target exists.
find_program(VELMORA_WIXL wixl)
find_program(VELMORA_MSIBUILD msibuild)
if(NOT VELMORA_WIXL OR NOT VELMORA_MSIBUILD)
  message(FATAL_ERROR "wixl or msibuild not found; install Debian's wixl and msitools "
                      "(see scripts/lib.sh)")
endif()

set(VELMORA_MSI_SOURCE ${PROJECT_SOURCE_DIR}/packaging/windows/velmora.wxs)
set(VELMORA_MSI_ENVIRONMENT ${PROJECT_SOURCE_DIR}/packaging/windows/environment.idt)
# The UpgradeCode, handed to velmora.wxs: each version's product code is derived from it and the
# version, so a version keeps its code from build to build and the next version gets another.
set(VELMORA_MSI_UPGRADE_CODE 521B0524-1C95-4212-9AC5-5144B8B42EED)

# velmora_add_msi(target VERSION version README file OUTPUT file): the installer of the velmora
# target as that version, with that README. The target's property VELMORA_MSI_FILES_DIR names
# the folder of the files it packs.
function(velmora_add_msi target)
  cmake_parse_arguments(M "" "VERSION;README;OUTPUT" "" ${ARGN})
  string(UUID product_code NAMESPACE ${VELMORA_MSI_UPGRADE_CODE} NAME "velmora ${M_VERSION}"
         TYPE SHA1 UPPER)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_files)
  set(icon $<TARGET_PROPERTY:velmora,VELMORA_ICON_FILE>)
  set(exe_version $<TARGET_PROPERTY:velmora,VELMORA_FILE_VERSION>)
  add_custom_command(
    OUTPUT ${M_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_STRIP} -o ${dir}/velmora.exe $<TARGET_FILE:velmora>
    COMMAND ${CMAKE_COMMAND} -E copy ${M_README} ${dir}/README.md
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/copyright
            ${dir}/copyright.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${dir}/velmora.ico
    COMMAND ${CMAKE_COMMAND} -E chdir ${dir} ${VELMORA_WIXL} -a x64 -D Version=${M_VERSION} -D ProductCode=${product_code}
            -D UpgradeCode=${VELMORA_MSI_UPGRADE_CODE} -o ${dir}/unfinished.msi ${VELMORA_MSI_SOURCE}
    COMMAND ${VELMORA_MSIBUILD} ${dir}/unfinished.msi -i ${VELMORA_MSI_ENVIRONMENT}
            -q "UPDATE `File` SET `Version` = '${exe_version}', `Language` = '1033' WHERE `File` = 'velmora.exe'"
            -q "DELETE FROM `MsiFileHash` WHERE `File_` = 'velmora.exe'"
            -q "UPDATE `File` SET `FileName` = 'COPYRI~1.TXT|copyright.txt' WHERE `File` = 'copyright.txt'"
            -q "UPDATE `Feature` SET `Attributes` = 16 WHERE `Feature` = 'Velmora'"
    # Renamed last: a failed step leaves no package that looks finished.
    COMMAND ${CMAKE_COMMAND} -E rename ${dir}/unfinished.msi ${M_OUTPUT}
    DEPENDS velmora ${VELMORA_MSI_SOURCE} ${VELMORA_MSI_ENVIRONMENT} ${M_README}
            ${PROJECT_SOURCE_DIR}/packaging/copyright
    COMMENT "Making the Windows installer ${M_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${M_OUTPUT})
  set_target_properties(${target} PROPERTIES VELMORA_MSI_FILES_DIR ${dir})
endfunction()

velmora_add_msi(msi VERSION ${PROJECT_VERSION} README ${PROJECT_SOURCE_DIR}/README.md
                OUTPUT ${PROJECT_BINARY_DIR}/velmora-${PROJECT_VERSION}-x64.msi)
