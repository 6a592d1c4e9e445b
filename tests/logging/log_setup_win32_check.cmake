# The log set-up of the Windows build end to end, under Wine: the program under test is copied
# into a scratch folder and started with logging on, a base directory beside it, and
#   1. the base directory's log folder there: the log goes into it;
#   2. no such folder: the log goes to "log" beside the program, made there;
#   3. a log folder that everybody may write (mode 0777, which Wine gives everybody write access
#      for): it is refused with one line on standard error and the log goes beside the program.
# cmake -DEMULATOR=wine -DPROGRAM=log_driver.exe -DSCRATCH=dir -P log_setup_win32_check.cmake
cmake_minimum_required(VERSION 3.25)

# Wine's name of a path of this machine.
function(windows_path path out)
  string(REPLACE "/" "\\" windows "Z:${path}")
  set(${out} "${windows}" PARENT_SCOPE)
endfunction()

# Runs the copied program; sets out, err and log (the text of every file in `folder`).
function(run_program folder)
  windows_path("${SCRATCH}/base" base)
  execute_process(COMMAND ${EMULATOR} "${SCRATCH}/bin/${name}" --loglevel=debug
                          "--kespbasedir=${base}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status
                  TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program ended with ${status}: ${error}")
  endif()
  file(GLOB files "${folder}/*")
  set(text "")
  foreach(file IN LISTS files)
    file(READ "${file}" content)
    string(APPEND text "${content}")
  endforeach()
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
  set(log "${text}" PARENT_SCOPE)
  set(entries "${files}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  got      [${actual}]\n  expected [${expected}]")
  endif()
endfunction()

function(expect_logged_to folder)
  windows_path("${folder}/" shown)
  string(REGEX MATCH "^[^\n]*" first "${out}")
  expect("first line" "${first}" "Logging to ${shown}")
  string(FIND "${log}" "raised Exception #1: driver failure" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no raised line in the log of ${folder}: [${log}]")
  endif()
  get_filename_component(stem "${name}" NAME_WE)
  expect("what the log folder holds" "${entries}" "${folder}/${stem}.log")
endfunction()

get_filename_component(name "${PROGRAM}" NAME)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/bin" "${SCRATCH}/base/log")
file(COPY "${PROGRAM}" DESTINATION "${SCRATCH}/bin")

run_program("${SCRATCH}/base/log")
expect("standard error" "${err}" "")
expect_logged_to("${SCRATCH}/base/log")

file(REMOVE_RECURSE "${SCRATCH}/base/log")
run_program("${SCRATCH}/bin/log")
expect("standard error" "${err}" "")
expect_logged_to("${SCRATCH}/bin/log")

file(REMOVE_RECURSE "${SCRATCH}/bin/log")
file(MAKE_DIRECTORY "${SCRATCH}/base/log")
file(CHMOD "${SCRATCH}/base/log" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
run_program("${SCRATCH}/bin/log")
windows_path("${SCRATCH}/base/log/" refused)
expect("standard error" "${err}"
       "velmora: refusing the log folder ${refused}: other users can write to it (S-1-1-0)\n")
expect_logged_to("${SCRATCH}/bin/log")
file(GLOB left "${SCRATCH}/base/log/*")
expect("what the refused folder holds" "${left}" "")

file(REMOVE_RECURSE "${SCRATCH}")
