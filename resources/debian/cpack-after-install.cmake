# Run by cpack after its staging install: the build folder gets back the
# install manifest it had before (or none).
set(manifest "${CPACK_TARNLOK_BUILD_DIR}/install_manifest.txt")
set(kept "${CPACK_TARNLOK_BUILD_DIR}/_CPack_Packages/install_manifest.txt")
file(REMOVE "${manifest}")
if(EXISTS "${kept}")
  file(RENAME "${kept}" "${manifest}")
endif()
