# Installing the desktop game, the way a Debian game is laid out under the prefix: the program in
# games/, its assets in share/games/dollroom/ (where the program looks for them, from its own
# folder: app/program.cpp), a menu entry, icons, AppStream metadata and a manual page; and a
# Debian package of the same by CPack (cmake --build --preset release --target package).
set(DOLLROOM_SCREENSHOTS_URL "https://dollroom.example.com/screenshots/" CACHE STRING
  "Web address (ending in /) where packaging/screenshots/ is published, for the AppStream metadata")
if(NOT DOLLROOM_SCREENSHOTS_URL MATCHES "^https?://[^ \"<>&]+/$")
  message(FATAL_ERROR "DOLLROOM_SCREENSHOTS_URL must be an http(s):// address ending in /, got "
    "\"${DOLLROOM_SCREENSHOTS_URL}\"")
endif()
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the menu icons: install Debian's librsvg2-bin "
    "(tools/install-deps does)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DOLLROOM_APP_ID ${DOLLROOM_PACKAGE_ID}) # the store's identifier names the menu entry too
string(REPLACE "+" " " DOLLROOM_DEVELOPER "${DOLLROOM_DEVELOPER_ID}")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(made ${PROJECT_BINARY_DIR}/packaging)

# The icon in the hicolor theme's sizes, drawn from the browser build's icon.
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icons)
foreach(size ${icon_sizes})
  set(png ${made}/icons/${size}x${size}/${DOLLROOM_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${made}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/web/icons/icon.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/web/icons/icon.svg VERBATIM)
  list(APPEND icons ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/web/icons/icon.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME ${DOLLROOM_APP_ID}.svg)

# The manual page, from the program's --help.
set(manpage ${made}/dollroom.6.gz)
add_custom_command(OUTPUT ${manpage}
  COMMAND Python3::Interpreter ${packaging}/make_manpage.py
          $<TARGET_FILE:dollroom> ${PROJECT_VERSION} ${manpage}
  DEPENDS dollroom ${packaging}/make_manpage.py VERBATIM)
add_custom_target(dollroom_desktop_files ALL DEPENDS ${icons} ${manpage})

configure_file(${packaging}/dollroom.metainfo.xml.in ${made}/${DOLLROOM_APP_ID}.metainfo.xml @ONLY)

install(TARGETS dollroom RUNTIME DESTINATION games)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/games/dollroom
  PATTERN tools EXCLUDE)
install(FILES ${manpage} DESTINATION share/man/man6)
install(FILES ${made}/${DOLLROOM_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The menu entry runs the program by its full installed path, which only the install step knows
# (cmake --install --prefix, taken from the working folder when relative), so it is written then.
install(CODE "
  get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  set(DOLLROOM_EXEC \"\${prefix}/games/dollroom\")
  set(DOLLROOM_APP_ID \"${DOLLROOM_APP_ID}\")
  configure_file(\"${packaging}/dollroom.desktop.in\" \"${made}/${DOLLROOM_APP_ID}.desktop\" @ONLY)")
install(FILES ${made}/${DOLLROOM_APP_ID}.desktop DESTINATION share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dollroom)
set(CPACK_PACKAGE_VENDOR "${DOLLROOM_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${DOLLROOM_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pick a doll and decorate her room (game for young children)")
set(CPACK_PACKAGE_DESCRIPTION "A decorating game for young children: pick one of five dolls, then
place and drag furniture, toys, wallpapers and floors in her room, by touch
or with the mouse. No advertising, nothing to buy, no network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # dollroom_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies come from the libraries the program links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
