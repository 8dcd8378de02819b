# Test deadlines stretch by BRAMBLE_TEST_TIME_SCALE (a number from 1, default 1), read here for
# CTest's time limits (rounded up, BRAMBLE_TIMEOUT_SCALE) and again by the tests for their own waits.
# Included by each folder that registers tests: the variables are the including folder's.

set(BRAMBLE_TEST_TIME_SCALE "$ENV{BRAMBLE_TEST_TIME_SCALE}")
if(BRAMBLE_TEST_TIME_SCALE MATCHES "^([0-9]+)(\\.([0-9]*))?$" AND NOT BRAMBLE_TEST_TIME_SCALE LESS 1)
    set(BRAMBLE_TIMEOUT_SCALE "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_3 MATCHES "[1-9]")
        math(EXPR BRAMBLE_TIMEOUT_SCALE "${BRAMBLE_TIMEOUT_SCALE} + 1")
    endif()
else()
    if(NOT BRAMBLE_TEST_TIME_SCALE STREQUAL "")
        message(STATUS "BRAMBLE_TEST_TIME_SCALE '${BRAMBLE_TEST_TIME_SCALE}' is not a number from 1: taken as 1")
    endif()
    set(BRAMBLE_TIMEOUT_SCALE 1)
endif()
