/* The least a receiver can do, as the baseline of the burst benchmark (run-burst.sh): count the
 * datagrams reaching UDP port 7273, with a receive buffer of the size given (forced where the
 * process may, as quarnel does), until none came for 1.5 s; print the count and the CPU time. */
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>

static double cpu_ms(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int main(int argc, char** argv)
{
    int buffer = argc > 1 ? atoi(argv[1]) : 0;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons(7273)};
    if (s < 0 || bind(s, (struct sockaddr*)&address, sizeof address) != 0) {
        perror("naive-receiver");
        return 2;
    }
    if (buffer > 0 && setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    socklen_t length = sizeof buffer;
    getsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, &length);
    struct timeval wait = {10, 0}, idle = {1, 500000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char datagram[1500];
    long count = 0;
    double start = cpu_ms(); /* the process's start-up is not the receiver's cost */
    while (recv(s, datagram, sizeof datagram, 0) >= 0)
        if (count++ == 0)
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    double ms = cpu_ms() - start;
    printf("naive receiver (%6d KiB granted): %ld datagrams, CPU %.1f ms = %.2f us per datagram\n",
           buffer / 1024, count, ms, count > 0 ? ms * 1e3 / count : 0.0);
    return 0;
}
