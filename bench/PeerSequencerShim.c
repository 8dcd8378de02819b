// Loaded into the peer looper (LD_PRELOAD) where there is no ALSA sequencer, as on a machine
// without sound devices: the peer carries on when it cannot open one and then calls the sequencer
// with no handle, which fails an assertion. With no handle these calls report no descriptors and
// no event; with one they are the library's own.

#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

int snd_seq_poll_descriptors_count (snd_seq_t* seq, short events)
{
    static int (*real) (snd_seq_t*, short);

    if (seq == NULL)
        return 0;

    if (real == NULL)
        real = (int (*) (snd_seq_t*, short)) dlsym (RTLD_NEXT, "snd_seq_poll_descriptors_count");

    return real (seq, events);
}

int snd_seq_poll_descriptors (snd_seq_t* seq, struct pollfd* fds, unsigned int space, short events)
{
    static int (*real) (snd_seq_t*, struct pollfd*, unsigned int, short);

    if (seq == NULL)
        return 0;

    if (real == NULL)
        real = (int (*) (snd_seq_t*, struct pollfd*, unsigned int, short)) dlsym (RTLD_NEXT, "snd_seq_poll_descriptors");

    return real (seq, fds, space, events);
}

int snd_seq_event_input (snd_seq_t* seq, snd_seq_event_t** event)
{
    static int (*real) (snd_seq_t*, snd_seq_event_t**);

    if (seq == NULL)
    {
        // Its reading thread calls again at once: no busy loop.
        usleep (100000);
        return -EAGAIN;
    }

    if (real == NULL)
        real = (int (*) (snd_seq_t*, snd_seq_event_t**)) dlsym (RTLD_NEXT, "snd_seq_event_input");

    return real (seq, event);
}
