# The fuzz configuration links libpng built from Debian's source with the same
# instrumentation as our libraries, so coverage counts libpng's parsing too. When it
# cannot be had (no archive, a failed build), the system's libpng is used instead.
string(REPLACE "clang++" "clang" pictavo_fuzz_cc ${CMAKE_CXX_COMPILER})
set(pictavo_fuzz_cflags "-fsanitize=fuzzer-no-link")
if(PICTAVO_SANITIZE)
  string(APPEND pictavo_fuzz_cflags
         " -fsanitize=address,${PICTAVO_UB_CHECKS} -fno-sanitize-recover=all -fno-omit-frame-pointer")
endif()
set(pictavo_png_prefix ${CMAKE_BINARY_DIR}/third_party/libpng)
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/fuzz/instrumented_libpng.sh ${pictavo_png_prefix}
          ${pictavo_fuzz_cc} "${pictavo_fuzz_cflags}"
  RESULT_VARIABLE pictavo_png_status)
if(pictavo_png_status EQUAL 0)
  set(PNG_LIBRARY ${pictavo_png_prefix}/lib/libpng16.a)
  set(PNG_PNG_INCLUDE_DIR ${pictavo_png_prefix}/include)
else()
  message(WARNING "No instrumented libpng: fuzzing links the system's libpng, "
                  "so coverage shows only our side of PNG reading.")
endif()
