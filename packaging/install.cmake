# Install layout of a desktop build and its Debian package (scripts/package):
#   bin/wyr, bin/wyr-stats, share/wyr/{art,audio,data}, share/applications, share/icons/hicolor,
#   share/metainfo. The game finds share/wyr from its own location (platform/engine/assets.cpp).
include(GNUInstallDirs)
set(WYR_APP_ID org.wyr.Wyr)

install(TARGETS wyr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET wyr-stats)
  install(TARGETS wyr-stats RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wyr)
install(FILES packaging/${WYR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${WYR_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${WYR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${WYR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/art/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${WYR_APP_ID}.svg)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${WYR_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wyr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "wyr developers <dev@wyr.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Would You Rather? - a casual game of would-you-rather questions")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The linked libraries come from the binaries themselves (dpkg-shlibdeps). SDL2_mixer and
# SDL2_image are loaded at run time (platform/audio/mixer_library.h, platform/sdl/image_library.h),
# so dpkg-shlibdeps does not see them; the fonts are opened by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, libsdl2-mixer-2.0-0 (>= 2.0.0), libsdl2-image-2.0-0 (>= 2.6.0)")
include(CPack)
