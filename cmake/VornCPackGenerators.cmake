# Read by cpack before each generator runs: the Debian package installs the
# "deb" component under /usr, the tarball the "tarball" component in its top
# folder.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VORN_BINARY_DIR};Vorn;deb;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VORN_BINARY_DIR};Vorn;tarball;/")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_VORN_TARBALL_NAME}")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
