#include "Descriptor.h"

#include <cerrno>
#include <unistd.h>

TDescriptor &TDescriptor::operator=(TDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

TDescriptor::~TDescriptor()
{
    close();
}

int TDescriptor::release()
{
    const int released = fd;
    fd = -1;
    return released;
}

bool TDescriptor::close()
{
    // errno is kept, so that a failure reported before the close still explains itself.
    const int saved = errno;
    const bool closed = !valid() || ::close(release()) == 0;
    if (closed)
        errno = saved;
    return closed;
}
