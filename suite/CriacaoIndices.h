// The sign by which a process that gives a company's database its indexes (a report server
// that opened a company made before them) tells the others that open the file meanwhile: they
// wait for the indexes, a bounded time, instead of reading the company without them.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

namespace qk::suite {

// The byte of the database file whose lock is the sign: a read lock of an open file
// description (released with that description, and never by the close of another descriptor
// of the file, as the process's own locks are), well past the bytes SQLite locks (512 from
// 0x40000000 on). Several processes may hold it at once.
inline constexpr off_t kByteCriandoIndices = 0x40000000 + 0x10000;

// Takes (F_RDLCK) or lets go of (F_UNLCK) the sign on `descritor`, a descriptor of the file;
// false when it could not be had.
inline bool TravaCriandoIndices(int descritor, short tipo)
{
    struct flock trava {};
    trava.l_type = tipo;
    trava.l_whence = SEEK_SET;
    trava.l_start = kByteCriandoIndices;
    trava.l_len = 1;
    return ::fcntl(descritor, F_OFD_SETLK, &trava) == 0;
}

// Whether another open description of the file (another process) holds the sign now.
inline bool OutroCriaIndices(int descritor)
{
    struct flock trava {};
    trava.l_type = F_WRLCK;
    trava.l_whence = SEEK_SET;
    trava.l_start = kByteCriandoIndices;
    trava.l_len = 1;
    return ::fcntl(descritor, F_OFD_GETLK, &trava) == 0 && trava.l_type != F_UNLCK;
}

}   // namespace qk::suite
