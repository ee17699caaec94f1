// Holds a serial port as a terminal program would: opens it, takes it exclusively, says "held"
// on standard output and keeps it until killed. Retries the open while it fails with EBUSY (the
// port taken by someone else at that moment). Usage: hold_port <device>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <device>\n", argv[0]);
        return 2;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 500; ++attempt) {
        fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 || errno != EBUSY) {
            break;
        }
        usleep(10000);
    }
    if (fd < 0 || ioctl(fd, TIOCEXCL) != 0) {
        std::fprintf(stderr, "hold_port: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
