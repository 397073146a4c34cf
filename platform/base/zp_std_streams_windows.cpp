// The standard streams on Windows: the C runtime's, switched out of text mode, which would
// turn a 0x0A byte of a record into 0x0D 0x0A and stop reading at a 0x1A byte.
#include "zp_std_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace zp {

void Use_Binary_Std_Streams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool Read_Std_In(void *data, size_t n) { return std::fread(data, 1, n, stdin) == n; }

bool Write_Std_Out(const void *data, size_t n)
{
    return std::fwrite(data, 1, n, stdout) == n && std::fflush(stdout) == 0;
}

} // namespace zp
