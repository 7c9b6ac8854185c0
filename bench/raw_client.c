/* The floor of one request: a process that connects to the stand-in daemon,
 * sends the request the program would send (the same head and body), reads
 * the reply to the end into one small buffer and exits. Nothing is parsed,
 * kept or printed.
 *
 *   raw_client PORT [METHOD [COUNT]]
 *
 * Run once (the default), it is what a measurement compares a whole run of
 * the program with. With COUNT it makes that many exchanges in turn and
 * prints the median time of one and the bytes received: the stand-in's own
 * cost per exchange, the wire included. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_common.h"

static size_t exchange(const struct sockaddr_in* to, const char* request, size_t length) {
    static char buf[1 << 16];
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) die("socket");
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, (const struct sockaddr*)to, sizeof *to) != 0) die("connect");
    for (size_t at = 0; at < length;) {
        ssize_t w = send(fd, request + at, length - at, MSG_NOSIGNAL);
        if (w <= 0) die("send");
        at += (size_t)w;
    }
    size_t total = 0;
    for (;;) {
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r < 0) die("recv");
        if (r == 0) break;
        total += (size_t)r;
    }
    close(fd);
    return total;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PORT [METHOD [COUNT]]\n", argv[0]);
        return 2;
    }
    const int port = atoi(argv[1]);
    const char* method = argc > 2 ? argv[2] : "state_audio";
    const int count = argc > 3 ? atoi(argv[3]) : 1;

    char body[256], request[1024];
    int body_length = snprintf(body, sizeof body, "{\"jsonrpc\":\"2.0\",\"method\":\"%s\",\"id\":\"tovarine-cli\"}", method);
    int length = snprintf(request, sizeof request,
                          "POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUser-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\n"
                          "Content-Type: application/json\r\naccept-encoding: gzip\r\nContent-Length: %d\r\n\r\n%s",
                          port, body_length, body);
    struct sockaddr_in to = {.sin_family = AF_INET, .sin_port = htons((unsigned short)port),
                             .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};

    if (count <= 1) {
        exchange(&to, request, (size_t)length);
        return 0;
    }
    double* micros = malloc(sizeof(double) * (size_t)count);
    if (!micros) die("malloc");
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const double start = now();
        bytes = exchange(&to, request, (size_t)length);
        micros[i] = (now() - start) * 1e6;
    }
    printf("%d exchanges of %zu bytes: median %.1f us\n", count, bytes, median(micros, count));
    free(micros);
    return 0;
}
