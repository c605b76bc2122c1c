# The hardening a distribution's build gives a program, in the optimised builds (the release
# preset, and so the package): the flags dpkg-buildflags adds with hardening=+all (fortified
# functions, the stack protector, format checks, full RELRO; a position-independent program,
# which Debian's compilers make by default). They go before the flags given to the build (CXXFLAGS
# and LDFLAGS in the environment, where Debian's debhelper folds CPPFLAGS in, or
# -DCMAKE_CXX_FLAGS=... and -DCMAKE_EXE_LINKER_FLAGS=...), so a distribution's own choices, later
# on the line, win (tests/install/hardening_test.sh). _FORTIFY_SOURCE needs optimisation, so the
# debug and sanitizer builds go without.
set(hardened_types Release RelWithDebInfo MinSizeRel)
if(CMAKE_BUILD_TYPE IN_LIST hardened_types AND NOT EMSCRIPTEN AND NOT DOLLROOM_SANITIZE
   AND NOT DOLLROOM_TSAN AND NOT DOLLROOM_FUZZ)
  set(hardening_default ON)
else()
  set(hardening_default OFF)
endif()
option(DOLLROOM_HARDENING "Build with the hardening flags of a distribution's build (optimised builds)"
  ${hardening_default})

# dollroom_buildflags(OUT VARIABLE hardening=...): what dpkg-buildflags gives for VARIABLE.
function(dollroom_buildflags out variable options)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_BUILD_OPTIONS
      --unset=DEB_CPPFLAGS_APPEND --unset=DEB_CXXFLAGS_APPEND --unset=DEB_LDFLAGS_APPEND
      --unset=DEB_CPPFLAGS_SET --unset=DEB_CXXFLAGS_SET --unset=DEB_LDFLAGS_SET
      DEB_BUILD_MAINT_OPTIONS=${options} ${DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(DOLLROOM_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    # The hardening flags are what hardening=+all gives beyond hardening=-all.
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
      dollroom_buildflags(with ${variable} hardening=+all)
      dollroom_buildflags(without ${variable} hardening=-all)
      list(REMOVE_ITEM with ${without})
      set(hardening_${variable} ${with})
    endforeach()
  else()
    # Elsewhere, the flags Debian 12's dpkg-buildflags gives.
    set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
    set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
    set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
  endif()
  # A position-independent program also where the compiler does not make one by default (every
  # library of ours is static, linked into the program).
  list(APPEND hardening_CXXFLAGS -fPIE)
  list(APPEND hardening_LDFLAGS -pie)
  list(JOIN hardening_CPPFLAGS " " cppflags)
  list(JOIN hardening_CXXFLAGS " " cxxflags)
  list(JOIN hardening_LDFLAGS " " ldflags)
  string(STRIP "${cppflags} ${cxxflags} ${CMAKE_CXX_FLAGS}" CMAKE_CXX_FLAGS)
  string(STRIP "${ldflags} ${CMAKE_EXE_LINKER_FLAGS}" CMAKE_EXE_LINKER_FLAGS)
  message(STATUS "Hardening: ${cppflags} ${cxxflags} | ${ldflags}")
endif()
