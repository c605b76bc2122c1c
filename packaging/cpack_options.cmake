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
# name (build folders, node_modules/, anything not added). Outside a git checkout, what
# .gitignore names is left out.
if(CPACK_INSTALLED_DIRECTORIES AND CPACK_GENERATOR STREQUAL "TXZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "") # the package's /usr is not the archive's
  # dollroom_ignore(PATH): leaves out PATH (relative to the tree) and everything below it.
  function(dollroom_ignore path)
    string(REGEX REPLACE "/$" "" path "${CPACK_DOLLROOM_SOURCE_DIR}/${path}")
    string(REGEX REPLACE "([][.*+?^$()|])" "\\\\\\1" path "${path}")
    set(CPACK_IGNORE_FILES ${CPACK_IGNORE_FILES} "^${path}(/|$)" PARENT_SCOPE)
  endfunction()
  execute_process(COMMAND git -C "${CPACK_DOLLROOM_SOURCE_DIR}" -c core.quotepath=off
      ls-files --others --directory
    OUTPUT_VARIABLE untracked OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(path ${untracked})
      dollroom_ignore("${path}")
    endforeach()
  else()
    dollroom_ignore(build)
    dollroom_ignore(tmp)
    list(APPEND CPACK_IGNORE_FILES "/node_modules/" "\\.swp$")
  endif()
endif()
