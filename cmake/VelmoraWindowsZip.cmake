# The Windows zip: velmora-<version>-win64.zip holds one folder of that name with velmora.exe,
# the README and the copyright, made by CPack's ZIP generator behind the `package` target.
# Included from cmake/VelmoraPackaging.cmake in the Windows build.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# Windows opens a file by its extension.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
