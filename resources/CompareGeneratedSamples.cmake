# Runs the sample generator again into SCRATCH and checks that every file equals the one the
# build made in REFERENCE, byte for byte.
#   cmake -DGENERATOR=... -DREFERENCE=... -DSCRATCH=... -P CompareGeneratedSamples.cmake

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" --out "${SCRATCH}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The generator failed: ${result}")
endif()

file(GLOB reference_files RELATIVE "${REFERENCE}" "${REFERENCE}/*.ogg")
file(GLOB scratch_files RELATIVE "${SCRATCH}" "${SCRATCH}/*.ogg")
list(LENGTH reference_files count)
if(NOT reference_files STREQUAL scratch_files OR count EQUAL 0)
    message(FATAL_ERROR "The second run made other files (${count} in the build)")
endif()

foreach(name IN LISTS reference_files)
    file(SHA256 "${REFERENCE}/${name}" first)
    file(SHA256 "${SCRATCH}/${name}" second)
    if(NOT first STREQUAL second)
        message(FATAL_ERROR "${name} differs between two runs")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "${count} files identical")
