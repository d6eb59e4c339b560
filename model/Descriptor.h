#pragma once

// A file descriptor that closes itself.
class TDescriptor
{
public:
    explicit TDescriptor(int fd = -1)
        : fd(fd)
    { }
    TDescriptor(TDescriptor &&other) noexcept
        : fd(other.release())
    { }
    TDescriptor &operator=(TDescriptor &&other) noexcept;
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    ~TDescriptor();

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release();
    // Closes now and says whether the close went well.
    bool close();

private:
    int fd;
};
