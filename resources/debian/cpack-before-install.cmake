# Run by cpack before its staging install, which writes an install manifest
# into the build folder: one that is there already (from a cmake --install)
# is kept aside meanwhile. cpack-after-install.cmake puts it back.
set(manifest "${CPACK_TARNLOK_BUILD_DIR}/install_manifest.txt")
set(kept "${CPACK_TARNLOK_BUILD_DIR}/_CPack_Packages/install_manifest.txt")
file(REMOVE "${kept}")
if(EXISTS "${manifest}")
  file(MAKE_DIRECTORY "${CPACK_TARNLOK_BUILD_DIR}/_CPack_Packages")
  file(RENAME "${manifest}" "${kept}")
endif()
