/* Counts the JACK server's xruns for a number of seconds and prints the count:
 *   bramble_jack_xruns SECONDS
 * Connects as client "bramble-xrun-counter" to the default server (JACK_DEFAULT_SERVER).
 */
#include <jack/jack.h>

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static atomic_int xruns;

static int onXrun (void* arg)
{
    (void) arg;
    atomic_fetch_add (&xruns, 1);
    return 0;
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? atof (argv[1]) : 0.0;

    if (seconds <= 0.0)
    {
        fprintf (stderr, "usage: bramble_jack_xruns SECONDS\n");
        return 2;
    }

    jack_status_t status;
    jack_client_t* client = jack_client_open ("bramble-xrun-counter", JackNoStartServer, &status);

    if (client == NULL)
    {
        fprintf (stderr, "bramble_jack_xruns: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    jack_set_xrun_callback (client, onXrun, NULL);

    if (jack_activate (client) != 0)
    {
        fprintf (stderr, "bramble_jack_xruns: could not activate\n");
        jack_client_close (client);
        return 1;
    }

    struct timespec pause = { (time_t) seconds, (long) ((seconds - (double) (time_t) seconds) * 1.0e9) };

    while (nanosleep (&pause, &pause) != 0)
        ;

    printf ("%d\n", atomic_load (&xruns));
    jack_client_close (client);
    return 0;
}
