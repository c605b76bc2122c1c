# The three outside addresses opened from the main menu are build settings, compiled in.
set(DOLLROOM_PACKAGE_ID "com.dollroom.decorate" CACHE STRING "The game's package identifier in the app store")
set(DOLLROOM_DEVELOPER_ID "Doll+Room+Studio" CACHE STRING "The developer's store name")
set(DOLLROOM_RATE_US_URL "https://play.google.com/store/apps/details?id=${DOLLROOM_PACKAGE_ID}"
  CACHE STRING "Store page of this game, where players rate it")
set(DOLLROOM_MORE_GAME_URL "https://play.google.com/store/apps/developer?id=${DOLLROOM_DEVELOPER_ID}"
  CACHE STRING "Store page listing the developer's games")
set(DOLLROOM_PRIVACY_POLICY_URL "https://dollroom.example.com/privacy-policy.html"
  CACHE STRING "The game's privacy policy")
foreach(setting DOLLROOM_RATE_US_URL DOLLROOM_MORE_GAME_URL DOLLROOM_PRIVACY_POLICY_URL)
  if(NOT "${${setting}}" MATCHES "^https://[^ \"\\\\]+$")
    message(FATAL_ERROR "${setting} must be an https:// address without spaces, quotes or backslashes; "
      "got \"${${setting}}\". Set it with -D${setting}=https://...")
  endif()
endforeach()
