# The three outside addresses opened from the main menu are build settings, compiled in.
set(DOLLROOM_PACKAGE_ID "com.dollroom.decorate" CACHE STRING "The game's package identifier in the app store")
set(DOLLROOM_DEVELOPER_ID "Doll+Room+Studio" CACHE STRING "The developer's store name")
set(DOLLROOM_RATE_US_URL "https://play.google.com/store/apps/details?id=${DOLLROOM_PACKAGE_ID}"
  CACHE STRING "Store page of this game, where players rate it")
set(DOLLROOM_MORE_GAME_URL "https://play.google.com/store/apps/developer?id=${DOLLROOM_DEVELOPER_ID}"
  CACHE STRING "Store page listing the developer's games")
# The privacy policy is a page of the browser build (web/page/privacy-policy.html): the browser
# build opens its own copy, which works offline too; other builds open it where the browser build
# is deployed.
set(DOLLROOM_SITE_URL "https://dollroom.example.com/"
  CACHE STRING "Where the browser build is deployed (ends with /); other builds open its privacy policy there")
set(DOLLROOM_PRIVACY_POLICY_URL ""
  CACHE STRING "The game's privacy policy (empty: the browser build's own page)")
set(DOLLROOM_PRIVACY_CONTACT "privacy@dollroom.example.com"
  CACHE STRING "The e-mail address the privacy policy gives for questions")
if(NOT DOLLROOM_SITE_URL MATCHES "^https://[^ \"\\\\]+/$")
  message(FATAL_ERROR "DOLLROOM_SITE_URL must be an https:// address ending with /; got \"${DOLLROOM_SITE_URL}\"")
endif()
if(NOT DOLLROOM_PRIVACY_CONTACT MATCHES "^[^ \"'<>&@]+@[^ \"'<>&@]+$")
  message(FATAL_ERROR "DOLLROOM_PRIVACY_CONTACT must be an e-mail address; got \"${DOLLROOM_PRIVACY_CONTACT}\"")
endif()
if(NOT DOLLROOM_PRIVACY_POLICY_URL STREQUAL "")
  set(privacy_policy_url "${DOLLROOM_PRIVACY_POLICY_URL}")
elseif(EMSCRIPTEN)
  set(privacy_policy_url "privacy-policy.html")
else()
  set(privacy_policy_url "${DOLLROOM_SITE_URL}privacy-policy.html")
endif()
set(checked DOLLROOM_RATE_US_URL DOLLROOM_MORE_GAME_URL)
if(NOT DOLLROOM_PRIVACY_POLICY_URL STREQUAL "")
  list(APPEND checked DOLLROOM_PRIVACY_POLICY_URL)
endif()
foreach(setting ${checked})
  if(NOT "${${setting}}" MATCHES "^https://[^ \"\\\\]+$")
    message(FATAL_ERROR "${setting} must be an https:// address without spaces, quotes or backslashes; "
      "got \"${${setting}}\". Set it with -D${setting}=https://...")
  endif()
endforeach()
# Who answers for the desktop packages, and the game's home page: the Debian package's Maintainer
# and Homepage, the AppStream metadata's home page.
set(DOLLROOM_MAINTAINER "Doll Room Studio <games@dollroom.example.com>"
  CACHE STRING "The packages' maintainer, as Name <address>")
set(DOLLROOM_HOMEPAGE_URL "${DOLLROOM_SITE_URL}" CACHE STRING "The game's home page")
if(NOT DOLLROOM_MAINTAINER MATCHES "^[^<>@\"]+ <[^ \"'<>&@]+@[^ \"'<>&@]+>$")
  message(FATAL_ERROR "DOLLROOM_MAINTAINER must be a name and an e-mail address, as "
    "\"Name <name@example.com>\"; got \"${DOLLROOM_MAINTAINER}\"")
endif()
if(NOT DOLLROOM_HOMEPAGE_URL MATCHES "^https://[^ \"<>&\\\\]+$")
  message(FATAL_ERROR "DOLLROOM_HOMEPAGE_URL must be an https:// address; got \"${DOLLROOM_HOMEPAGE_URL}\"")
endif()
