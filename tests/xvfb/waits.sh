# Deadlines for the window tests' waits, sourced by every script here. Each wait polls its
# condition; its deadline is given in seconds for an idle machine and stretched by
# BRAMBLE_TEST_TIME_SCALE (a number from 1, default 1), the same factor the C++ tests use.

time_scale="${BRAMBLE_TEST_TIME_SCALE:-1}"
if ! [[ "$time_scale" =~ ^[0-9]+([.][0-9]+)?$ ]] || awk -v s="$time_scale" 'BEGIN { exit !(s < 1) }'; then
    echo "BRAMBLE_TEST_TIME_SCALE '$time_scale' is not a number from 1: taken as 1" >&2
    time_scale=1
fi

# scaled SECONDS: the deadline for SECONDS on an idle machine, in seconds.
scaled() {
    awk -v s="$time_scale" -v t="$1" 'BEGIN { printf "%.1f", s * t }'
}

# wait_until SECONDS COMMAND [ARGUMENTS...]: runs COMMAND every 0.1 s until it succeeds (0) or
# the scaled deadline has passed (1, after one last try).
wait_until() {
    local end
    end=$(( ${EPOCHREALTIME/./} + $(awk -v s="$time_scale" -v t="$1" 'BEGIN { printf "%d", s * t * 1000000 }') ))
    shift
    until "$@"; do
        if [ "${EPOCHREALTIME/./}" -ge "$end" ]; then
            "$@"
            return
        fi
        sleep 0.1
    done
}
