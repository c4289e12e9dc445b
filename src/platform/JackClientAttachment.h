#pragma once

typedef struct _jack_client jack_client_t;

namespace vux
{

/** Ports of the program's own that live on the audio device's JACK client, beside its audio
    ports (the program's own MIDI input and output).

    One client for the whole program: a JACK2 server that loses a process with two clients
    at once (a crash, a kill) holds its whole graph for its client time-out while it takes
    them away, so every other program on the server would stop for that long.
*/
class JackClientAttachment
{
public:
    virtual ~JackClientAttachment() = default;

    /** The device's client was made and is not active yet: the ports go on it. */
    virtual void clientOpened (jack_client_t* client) = 0;

    /** At the start of each of the client's cycles, on the server's thread, before the audio
        callback. Must neither allocate nor wait. */
    virtual void processCycle (jack_client_t* client, unsigned int frames) noexcept = 0;

    /** The server went away, on a thread of the client library: no more calls into the
        library for this client. */
    virtual void serverWentAway (jack_client_t* client) noexcept = 0;

    /** The client is inactive and about to close, and its ports with it. */
    virtual void clientClosing (jack_client_t* client) = 0;
};

} // namespace vux
