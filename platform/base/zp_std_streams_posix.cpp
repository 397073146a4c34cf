// The standard streams on Linux: the descriptors themselves, unbuffered, so that an answer
// leaves whole when written and a request is never read past its end.
#include "zp_std_streams.h"

#include <unistd.h>

#include <cerrno>

namespace zp {

void Use_Binary_Std_Streams() {}

bool Read_Std_In(void *data, size_t n)
{
    auto *p = static_cast<char *>(data);
    while (n > 0) {
        const ssize_t got = ::read(STDIN_FILENO, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool Write_Std_Out(const void *data, size_t n)
{
    const auto *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

} // namespace zp
