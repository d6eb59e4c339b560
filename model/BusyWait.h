#pragma once

#include <chrono>
#include <functional>

// Waiting, as a blocking call would, for what another program holds, without the risk of
// blocking for ever: the call is made non-blocking and tried again.

// Makes attempt (a call that returns -1 with errno on failure) until it succeeds, fails
// other than with EWOULDBLOCK, or longest has passed, pausing briefly between tries.
int WhileBusy(std::chrono::milliseconds longest, const std::function<int()> &attempt);

// openat with O_NONBLOCK added, so that a FIFO cannot hang the editor. A file server's
// lease on the file (Samba and others hold them) turns that into EWOULDBLOCK while the
// kernel asks the holder to let go; a plain open would wait for that, at most the
// system's lease break time, and so does this.
int OpenBreakingLease(int folder, const char *name, int flags);
