# Assembles the static site: cmake -DOUT=dir -DPROGRAM=path/without/suffix -DPAGE=web/page
#   -DHOST=web/host -DCONTACT=address -DNODE=node -P this
# OUT gets only what a static host serves: the page and its script, the program (.js, .wasm,
# .data), the manifest, the icons, the privacy policy, and the service worker with every file's
# SHA-256 and a version that changes with any of them (so a new build replaces the cached one);
# beside them the hosts' settings (_headers, .htaccess) and a .gz and .br copy of each file.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(suffix .js .wasm .data)
  file(COPY ${PROGRAM}${suffix} DESTINATION ${OUT})
endforeach()
file(GLOB page RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM page sw.js)
foreach(f ${page})
  file(COPY ${PAGE}/${f} DESTINATION ${OUT})
endforeach()

# The privacy policy names whom to ask; the page checks each download against these sizes.
file(READ ${OUT}/privacy-policy.html policy)
string(REPLACE "@PRIVACY_CONTACT@" "${CONTACT}" policy "${policy}")
file(WRITE ${OUT}/privacy-policy.html "${policy}")
set(sizes "")
foreach(f dollroom.data dollroom.wasm)
  file(SIZE ${OUT}/${f} size)
  string(APPEND sizes "\"${f}\": ${size}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
file(READ ${OUT}/page.js script)
string(REPLACE "{\"@SIZES@\": 0}" "{${sizes}}" script "${script}")
file(WRITE ${OUT}/page.js "${script}")

file(GLOB_RECURSE files RELATIVE ${OUT} ${OUT}/*)
list(SORT files)
set(listing "")
set(hashes "")
foreach(f ${files})
  file(SHA256 ${OUT}/${f} h)
  string(APPEND hashes "${f} ${h}\n")
  string(APPEND listing "  \"./${f}\": \"${h}\",\n")
  if(f STREQUAL "index.html")
    string(PREPEND listing "  \"./\": \"${h}\",\n")
  endif()
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${PAGE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "  \"@FILES@\": \"\",\n" "${listing}" worker "${worker}")
file(WRITE ${OUT}/sw.js "${worker}")

file(COPY ${HOST}/_headers ${HOST}/.htaccess DESTINATION ${OUT})
execute_process(COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/../web/precompress.js ${OUT} COMMAND_ERROR_IS_FATAL ANY)
