// Another program that changes one byte of a file, as a user's editor or a
// stray script would: by a write, through a shared mapping, or through a
// descriptor it opened earlier and holds.
//   vyn-filepoke [--nonblock] write|map <path> <offset>
//   vyn-filepoke hold <path>   then "flip <offset>" lines on stdin
// Exit code 3: the open was refused at once (--nonblock and a lease on the file).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool FlipByWrite(int fd, off_t offset)
{
    unsigned char byte = 0;
    if (::pread(fd, &byte, 1, offset) != 1)
        return false;
    byte ^= 0xff;
    return ::pwrite(fd, &byte, 1, offset) == 1;
}

bool FlipByMapping(int fd, off_t offset)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const off_t start = offset - offset % page;
    void *map = ::mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, start);
    if (map == MAP_FAILED)
        return false;
    static_cast<unsigned char *>(map)[offset - start] ^= 0xff;
    const bool synced = ::msync(map, size_t(page), MS_SYNC) == 0;
    return ::munmap(map, size_t(page)) == 0 && synced;
}

int Hold(int fd)
{
    std::printf("held\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "flip ", 5) != 0)
            break;
        if (!FlipByWrite(fd, std::strtoll(line + 5, nullptr, 10)))
            return 1;
        std::printf("flipped\n");
        std::fflush(stdout);
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    int arg = 1;
    const bool nonblock = argc > arg && std::strcmp(argv[arg], "--nonblock") == 0;
    arg += nonblock ? 1 : 0;
    if (argc - arg < 2)
        return 2;
    const std::string mode = argv[arg];
    const int fd = ::open(argv[arg + 1], O_RDWR | (nonblock ? O_NONBLOCK : 0));
    if (fd < 0) {
        std::fprintf(stderr, "open: %s\n", std::strerror(errno));
        return errno == EWOULDBLOCK ? 3 : 1;
    }
    if (mode == "hold")
        return Hold(fd);
    if (argc - arg < 3)
        return 2;
    const off_t offset = std::strtoll(argv[arg + 2], nullptr, 10);
    const bool flipped = mode == "map" ? FlipByMapping(fd, offset) : FlipByWrite(fd, offset);
    return flipped && ::close(fd) == 0 ? 0 : 1;
}
