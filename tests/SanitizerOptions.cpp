// Default options of the sanitizer runtimes, read before main: they hold however the test
// binary is started (by CTest, by hand or under a debugger). The environment can still add to
// them.

#ifndef BRAMBLE_SANITIZER_DIR
#define BRAMBLE_SANITIZER_DIR "."
#endif

extern "C"
{
    __attribute__ ((visibility ("default"), used)) const char* __asan_default_options()
    {
        return "detect_stack_use_after_return=1";
    }

    __attribute__ ((visibility ("default"), used)) const char* __lsan_default_options()
    {
        return "suppressions=" BRAMBLE_SANITIZER_DIR "/lsan.supp";
    }

    __attribute__ ((visibility ("default"), used)) const char* __ubsan_default_options()
    {
        return "print_stacktrace=1:halt_on_error=1:suppressions=" BRAMBLE_SANITIZER_DIR "/ubsan.supp";
    }

    __attribute__ ((visibility ("default"), used)) const char* __tsan_default_options()
    {
        // The longest history, so that a racing write's stack (the framework's channel sets
        // rewritten on the message thread) is restored and its suppression can match.
        return "halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=" BRAMBLE_SANITIZER_DIR "/tsan.supp";
    }
}
