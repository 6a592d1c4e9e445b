# Interface target carrying the sanitizer flags chosen by VELMORA_SANITIZE.
add_library(velmora_sanitizers INTERFACE)
if(VELMORA_SANITIZE STREQUAL "address")
  target_compile_options(velmora_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmora_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(VELMORA_SANITIZE STREQUAL "thread")
  target_compile_options(velmora_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(velmora_sanitizers INTERFACE -fsanitize=thread)
elseif(VELMORA_SANITIZE STREQUAL "fuzzer")
  # Libraries get coverage instrumentation; the fuzz targets add -fsanitize=fuzzer themselves.
  target_compile_options(velmora_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(velmora_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(NOT VELMORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VELMORA_SANITIZE value '${VELMORA_SANITIZE}'")
endif()

# velmora_add_library(name source...) : a static library with the project's flags, listed in
# the global property VELMORA_LIBRARIES (in the order they are made).
function(velmora_add_library name)
  add_library(${name} STATIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
  target_link_libraries(${name} PUBLIC velmora_sanitizers PRIVATE velmora_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
