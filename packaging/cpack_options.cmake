# Read by cpack as it starts (CPACK_PROJECT_CONFIG_FILE, cmake/install.cmake).
# Two builds of one commit make the same package: every time in it is SOURCE_DATE_EPOCH, taken
# from the last commit when it is not set (outside a git checkout: CHANGELOG.md's time).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_DOLLROOM_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CPACK_DOLLROOM_SOURCE_DIR}/CHANGELOG.md" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# The source archive holds what git knows of the tree: what git does not track is left out by
# name (build folders, node_modules/, anything not added), besides the fixed patterns.
if(CPACK_INSTALLED_DIRECTORIES AND CPACK_GENERATOR STREQUAL "TXZ")
  execute_process(COMMAND git -C "${CPACK_DOLLROOM_SOURCE_DIR}" -c core.quotepath=off
      ls-files --others --directory
    OUTPUT_VARIABLE untracked OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(path ${untracked})
      string(REGEX REPLACE "/$" "" path "${CPACK_DOLLROOM_SOURCE_DIR}/${path}")
      string(REGEX REPLACE "([][.*+?^$()|])" "\\\\\\1" path "${path}")
      list(APPEND CPACK_IGNORE_FILES "^${path}(/|$)")
    endforeach()
  endif()
endif()
