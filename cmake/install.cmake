# Installing the desktop game, the way a Debian game is laid out under the prefix: the program in
# games/, its assets in share/games/dollroom/ (where the program looks for them, from its own
# folder: app/program.cpp), a menu entry, icons, AppStream metadata, a manual page and
# share/doc/dollroom/ (copyright, changelog, the documents the page names); a Debian package of
# the same by CPack (cmake --build --preset release --target package); the uninstall target,
# which removes what the last cmake --install put in its prefix; and a source archive
# (--target package_source).
#
# Every rule is in the component "dollroom": cmake --install (all components) writes
# install_manifest.txt, which the uninstall reads, and CPack installs that one component, so its
# staging install writes install_manifest_dollroom.txt and leaves the other alone.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME dollroom)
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

# The release: CHANGELOG.md's top heading, "## VERSION (YYYY-MM-DD)", gives the date of the manual
# page and of the AppStream release; its version must be this one.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release REGEX "^## " LIMIT_COUNT 1)
if(NOT release MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$"
   OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the top heading must be \"## ${PROJECT_VERSION} (YYYY-MM-DD)\", "
    "the release this build makes; got \"${release}\"")
endif()
set(DOLLROOM_RELEASE_DATE ${CMAKE_MATCH_2})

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
endforeach()

# The manual page, from the program's --help.
set(manpage ${made}/dollroom.6.gz)
add_custom_command(OUTPUT ${manpage}
  COMMAND Python3::Interpreter ${packaging}/make_manpage.py
          $<TARGET_FILE:dollroom> ${PROJECT_VERSION} ${DOLLROOM_RELEASE_DATE} ${manpage}
  DEPENDS dollroom ${packaging}/make_manpage.py ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
# share/doc/dollroom/: the copyright file from the tree's licensing (.reuse/dep5, LICENSES/), the
# changelog (CHANGELOG.md, as a Debian changelog), and the documents the manual page names.
file(GLOB licences CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSES/*)
set(docs ${made}/doc/copyright ${made}/doc/changelog.gz)
add_custom_command(OUTPUT ${docs}
  COMMAND Python3::Interpreter ${packaging}/make_docs.py ${PROJECT_SOURCE_DIR} ${made}/doc
          ${DOLLROOM_MAINTAINER}
  DEPENDS ${packaging}/make_docs.py ${PROJECT_SOURCE_DIR}/.reuse/dep5 ${licences}
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
add_custom_target(dollroom_desktop_files ALL DEPENDS ${icons} ${manpage} ${docs})

configure_file(${packaging}/dollroom.metainfo.xml.in ${made}/${DOLLROOM_APP_ID}.metainfo.xml @ONLY)

# What the uninstall may take away besides the files: the folders this install makes, each the
# first one missing on the way from the prefix to a folder below that the install fills
# (packaging/uninstall.cmake).
set(install_dirs games share/games/dollroom share/man/man6 share/metainfo share/applications
  share/doc/dollroom share/icons/hicolor/scalable/apps)
foreach(size ${icon_sizes})
  list(APPEND install_dirs share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  set(DOLLROOM_INSTALL_DIRS \"${install_dirs}\")
  set(DOLLROOM_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
  include(\"${packaging}/install_dirs.cmake\")")

install(TARGETS dollroom RUNTIME DESTINATION games)
# The strip of a package build leaves the compiler's notes in; Debian's own strip takes them out.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/dollroom\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/games/dollroom
  PATTERN tools EXCLUDE)
foreach(size ${icon_sizes})
  install(FILES ${made}/icons/${size}x${size}/${DOLLROOM_APP_ID}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/web/icons/icon.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME ${DOLLROOM_APP_ID}.svg)
install(FILES ${manpage} DESTINATION share/man/man6)
install(FILES ${docs} ${PROJECT_SOURCE_DIR}/docs/script-format.md
  ${PROJECT_SOURCE_DIR}/docs/trace-format.md DESTINATION share/doc/dollroom)
install(FILES ${made}/${DOLLROOM_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The menu entry runs the program by its full installed path, which only the install step knows
# (cmake --install --prefix, taken from the working folder when relative), so it is written then,
# quoted for a launcher.
install(CODE "
  get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  execute_process(COMMAND \"${Python3_EXECUTABLE}\" \"${packaging}/make_desktop_entry.py\"
    \"${packaging}/dollroom.desktop.in\" \"${made}/${DOLLROOM_APP_ID}.desktop\"
    \"${DOLLROOM_APP_ID}\" \"\${prefix}/games/dollroom\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${made}/${DOLLROOM_APP_ID}.desktop DESTINATION share/applications)

# cmake --build BUILD_DIR --target uninstall: takes away what the last cmake --install of this
# build put in its prefix (install_manifest.txt), and the folders it made that are empty then.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DDOLLROOM_BUILD_DIR=${PROJECT_BINARY_DIR} -P ${packaging}/uninstall.cmake
  VERBATIM)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dollroom)
set(CPACK_PACKAGE_VENDOR "${DOLLROOM_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${DOLLROOM_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DOLLROOM_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pick a doll and decorate her room (game for young children)")
set(CPACK_PACKAGE_DESCRIPTION "A decorating game for young children: pick one of five dolls, then
place and drag furniture, toys, wallpapers and floors in her room, by touch
or with the mouse. No advertising, nothing to buy, no network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};dollroom;dollroom;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # dollroom_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies come from the libraries the program links (dpkg-shlibdeps, from dpkg-dev), and
# SDL_mixer, which the program opens when it first tries the sound device (engine/sdl/mixer.h).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6.0)")
# The source archive: the files git knows, or, outside a git checkout, all but what .gitignore
# names (packaging/cpack_options.cmake works that out when the archive is made).
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME dollroom-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git(/|$)") # a folder, or a worktree's file
# Read by cpack when it runs: SOURCE_DATE_EPOCH from the last commit when it is not set, and the
# source archive's file list.
set(CPACK_PROJECT_CONFIG_FILE ${packaging}/cpack_options.cmake)
set(CPACK_DOLLROOM_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
