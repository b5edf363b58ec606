# What `cmake --install` puts under the prefix, and the Debian package made
# from it with `cpack -G DEB`. The installed game finds its data relative to its
# own executable: PREFIX/bin/citydash reads PREFIX/share/citydash/{assets,sounds}
# and loads its front end from PREFIX/lib/citydash (platform/frontend/FrontendLoader.cpp).
include(GNUInstallDirs)

install(TARGETS citydash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT EMSCRIPTEN)
  install(TARGETS citydash_frontend LIBRARY DESTINATION lib/citydash)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citydash/assets)
install(DIRECTORY ${CD_SOUND_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citydash/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/citydash.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/citydash.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME citydash)
set(CPACK_PACKAGE_VENDOR "citydash developers")
set(CPACK_PACKAGE_CONTACT "citydash developers <citydash@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Short-level 3D runner: drag to steer, beat the opponent to the finish")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies come from the binaries themselves (dpkg-shlibdeps): the
# front end's module brings SDL2's. The font and the Mesa drivers are opened at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri, libegl-mesa0")
include(CPack)
