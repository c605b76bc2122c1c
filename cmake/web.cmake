# The browser build (emscripten): every fix this toolchain needs, each in one place with its
# reason. Included by the top CMakeLists.txt when the toolchain is emscripten.

# SDL2, SDL2_image and SDL2_mixer for the browser, built once from Debian's source packages
# (tools/web-deps prints the cached prefix).
set(DOLLROOM_WEB_DEPS "" CACHE PATH "Prefix of SDL built for the browser (empty: tools/web-deps)")
if(NOT DOLLROOM_WEB_DEPS)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/web-deps
    OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/web-deps could not build SDL for the browser (see above)")
  endif()
  set(DOLLROOM_WEB_DEPS "${deps}" CACHE PATH "Prefix of SDL built for the browser" FORCE)
endif()
# Only the prefix's pkg-config files and packages: the host's would point at native libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${DOLLROOM_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${DOLLROOM_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${DOLLROOM_WEB_DEPS}")

# This libc++ has <coroutine> only as <experimental/coroutine>: web/compat holds a <coroutine>
# that brings it into std, and the experimental header's deprecation warning is expected.
target_include_directories(dollroom_warnings INTERFACE ${PROJECT_SOURCE_DIR}/web/compat)
target_compile_options(dollroom_warnings INTERFACE -Wno-deprecated-experimental-coroutine)
# emcc ignores exceptions unless asked; the engine throws and catches (data errors, faults).
target_compile_options(dollroom_warnings INTERFACE -fexceptions)
target_link_options(dollroom_warnings INTERFACE -fexceptions)

# The browser program: dollroom.js, dollroom.wasm and dollroom.data (the packed assets), then the
# site folder (DOLLROOM_WEB_SITE, build/web/) with the page, the manifest, the icons and the service worker.
function(dollroom_web_program target)
  set(site ${DOLLROOM_WEB_SITE})
  target_link_options(${target} PRIVATE
    # The heap reaches about 19 MB, above the 16 MB default.
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's audio calls these runtime functions; a list file, because Ninja's shell eats '$'.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.json"
    "-sEXPORTED_FUNCTIONS=_main,_free"
    "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
    # The assets as one package, found at /assets; the sound scripts stay behind.
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
    "--exclude-file=${PROJECT_SOURCE_DIR}/assets/tools")
  # The optimizer runs on Node and needs Debian's acorn.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/library-functions.json)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${asset_files})
  file(GLOB page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page/*)
  # Node (which emscripten runs on) writes the .gz and .br copies.
  find_program(NODE node REQUIRED)
  # Assembled again only when the program or a page or host file changes (precompression takes
  # seconds), or when the command changes with a setting.
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DOUT=${site} -DPROGRAM=$<TARGET_FILE_DIR:${target}>/${target}
            -DPAGE=${PROJECT_SOURCE_DIR}/web/page -DHOST=${PROJECT_SOURCE_DIR}/web/host
            -DCONTACT=${DOLLROOM_PRIVACY_CONTACT} -DNODE=${NODE} -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
    DEPENDS ${target} ${page_files} ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake ${PROJECT_SOURCE_DIR}/web/precompress.js
            ${PROJECT_SOURCE_DIR}/web/host/_headers ${PROJECT_SOURCE_DIR}/web/host/.htaccess
    COMMENT "Assembling the site in ${site}")
  add_custom_target(web_site ALL DEPENDS ${site}/sw.js)
endfunction()
