# Every target of ours links dollroom_warnings; the sanitizers ride on the same interface target.
add_library(dollroom_warnings INTERFACE)
target_compile_options(dollroom_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
if(DOLLROOM_WERROR)
  target_compile_options(dollroom_warnings INTERFACE -Werror)
endif()
if(DOLLROOM_SANITIZE)
  target_compile_options(dollroom_warnings INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(dollroom_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(DOLLROOM_TSAN)
  if(DOLLROOM_SANITIZE)
    message(FATAL_ERROR "DOLLROOM_TSAN and DOLLROOM_SANITIZE exclude each other: use the tsan preset")
  endif()
  target_compile_options(dollroom_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(dollroom_warnings INTERFACE -fsanitize=thread)
endif()
if(DOLLROOM_FUZZ)
  # libFuzzer's coverage in every target of ours; the fuzz targets link the fuzzer itself. Clang 14
  # cannot emit the function-type check in a coroutine built with coverage, so that one is off.
  target_compile_options(dollroom_warnings INTERFACE -fsanitize=fuzzer-no-link -fno-sanitize=function)
  # The checks of float-to-int conversions and float division by zero, which the GCC sanitizer
  # build leaves out: a huge, infinite or zero number in scene data reaches both.
  target_compile_options(dollroom_warnings INTERFACE -fsanitize=float-cast-overflow,float-divide-by-zero
    -fno-sanitize-recover=float-cast-overflow,float-divide-by-zero)
  target_link_options(dollroom_warnings INTERFACE -fsanitize=float-cast-overflow,float-divide-by-zero)
  target_link_options(dollroom_warnings INTERFACE -fsanitize=fuzzer-no-link)
endif()
