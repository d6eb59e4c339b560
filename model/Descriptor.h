#pragma once

// A file descriptor that closes itself.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd(fd)
    { }
    Descriptor(Descriptor &&other) noexcept
        : fd(other.release())
    { }
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release();
    // Closes now and says whether the close went well.
    bool close();

private:
    int fd;
};
