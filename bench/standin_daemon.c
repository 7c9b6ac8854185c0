/* A stand-in daemon for whole-process measurements. It builds its one reply
 * (status line, headers and body) before it listens, and answers every
 * request with those bytes, one connection after the other on one thread:
 * its own cost per exchange is a read of the request and one send of
 * pre-built bytes, so that what a measurement shows is the client's cost.
 *
 *   standin_daemon [--chunked | --until-close] [--tls CERT KEY] [BODY_FILE]
 *
 * Without BODY_FILE the body is a small state_audio reply. The reply carries
 * Content-Length, or with --chunked is sent in chunks of 64 KiB, or with
 * --until-close ends when the connection does. With --tls it speaks TLS with
 * the given certificate chain and key (PEM). Prints its port on standard
 * output, then serves until killed. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_common.h"

static const char kSmallBody[] =
    "{\"jsonrpc\":\"2.0\",\"result\":{\"queue\":[],\"queue_len\":0,\"queue_idx\":null,\"playing\":false,"
    "\"song_key\":null,\"elapsed\":0,\"runtime\":0,\"repeat\":\"off\",\"volume\":50,\"song\":null},"
    "\"id\":\"tovarine-cli\"}";

struct Bytes {
    char* data;
    size_t size, capacity;
};

static void append(struct Bytes* b, const void* data, size_t n) {
    if (b->size + n > b->capacity) {
        b->capacity = (b->size + n) * 2;
        b->data = realloc(b->data, b->capacity);
        if (!b->data) die("realloc");
    }
    memcpy(b->data + b->size, data, n);
    b->size += n;
}

static void append_text(struct Bytes* b, const char* text) { append(b, text, strlen(text)); }

static struct Bytes read_file(const char* path) {
    struct Bytes b = {0};
    FILE* f = fopen(path, "rb");
    if (!f) die(path);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) append(&b, buf, n);
    fclose(f);
    return b;
}

enum Framing { kLength, kChunked, kUntilClose };

static struct Bytes build_reply(struct Bytes body, enum Framing framing) {
    struct Bytes r = {0};
    char line[128];
    append_text(&r, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n");
    if (framing == kLength) {
        snprintf(line, sizeof line, "Content-Length: %zu\r\n\r\n", body.size);
        append_text(&r, line);
        append(&r, body.data, body.size);
    } else if (framing == kChunked) {
        append_text(&r, "Transfer-Encoding: chunked\r\n\r\n");
        for (size_t at = 0; at < body.size; at += 65536) {
            size_t n = body.size - at < 65536 ? body.size - at : 65536;
            snprintf(line, sizeof line, "%zx\r\n", n);
            append_text(&r, line);
            append(&r, body.data + at, n);
            append_text(&r, "\r\n");
        }
        append_text(&r, "0\r\n\r\n");
    } else {
        append_text(&r, "\r\n");
        append(&r, body.data, body.size);
    }
    return r;
}

/* One connection, plain or TLS. */
struct Peer {
    int fd;
    SSL* tls;
};

static ssize_t peer_read(struct Peer* p, char* buf, size_t n) {
    if (!p->tls) return recv(p->fd, buf, n, 0);
    int r = SSL_read(p->tls, buf, n > 1 << 30 ? 1 << 30 : (int)n);
    return r > 0 ? r : (SSL_get_error(p->tls, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
}

static int peer_write_all(struct Peer* p, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w;
        if (p->tls) {
            int r = SSL_write(p->tls, data, n > 1 << 30 ? 1 << 30 : (int)n);
            w = r > 0 ? r : -1;
        } else {
            w = send(p->fd, data, n, MSG_NOSIGNAL);
        }
        if (w <= 0) return -1;
        data += w;
        n -= (size_t)w;
    }
    return 0;
}

/* Reads the request head and as many body bytes as its Content-Length says. */
static int read_request(struct Peer* p) {
    static char buf[1 << 16];
    size_t have = 0;
    char* end = NULL;
    while (!end) {
        if (have == sizeof buf - 1) return -1;
        ssize_t r = peer_read(p, buf + have, sizeof buf - 1 - have);
        if (r <= 0) return -1;
        have += (size_t)r;
        buf[have] = '\0';
        end = strstr(buf, "\r\n\r\n");
    }
    size_t length = 0;
    for (char* line = strstr(buf, "\r\n"); line && line < end; line = strstr(line + 2, "\r\n"))
        if (strncasecmp(line + 2, "content-length:", 15) == 0) length = strtoul(line + 17, NULL, 10);
    size_t body = have - (size_t)(end + 4 - buf);
    while (body < length) {
        ssize_t r = peer_read(p, buf, sizeof buf);
        if (r <= 0) return -1;
        body += (size_t)r;
    }
    return 0;
}

int main(int argc, char** argv) {
    enum Framing framing = kLength;
    const char* cert = NULL;
    const char* key = NULL;
    const char* body_file = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--chunked") == 0) {
            framing = kChunked;
        } else if (strcmp(argv[i], "--until-close") == 0) {
            framing = kUntilClose;
        } else if (strcmp(argv[i], "--tls") == 0 && i + 2 < argc) {
            cert = argv[++i];
            key = argv[++i];
        } else if (argv[i][0] != '-' && !body_file) {
            body_file = argv[i];
        } else {
            fprintf(stderr, "usage: %s [--chunked | --until-close] [--tls CERT KEY] [BODY_FILE]\n", argv[0]);
            return 2;
        }
    }
    struct Bytes body = {0};
    if (body_file) body = read_file(body_file);
    else append_text(&body, kSmallBody);
    const struct Bytes reply = build_reply(body, framing);
    free(body.data);

    SSL_CTX* ctx = NULL;
    if (cert) {
        ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, cert) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, key, SSL_FILETYPE_PEM) != 1) {
            ERR_print_errors_fp(stderr);
            return 1;
        }
    }
    signal(SIGPIPE, SIG_IGN);

    int srv = socket(AF_INET, SOCK_STREAM, 0);
    if (srv < 0) die("socket");
    int one = 1;
    setsockopt(srv, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in addr = {.sin_family = AF_INET, .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    socklen_t len = sizeof addr;
    if (bind(srv, (struct sockaddr*)&addr, sizeof addr) != 0 || listen(srv, 128) != 0 ||
        getsockname(srv, (struct sockaddr*)&addr, &len) != 0)
        die("listen");
    printf("%d\n", ntohs(addr.sin_port));
    fflush(stdout);

    for (;;) {
        struct Peer p = {accept(srv, NULL, NULL), NULL};
        if (p.fd < 0) continue;
        setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (ctx) {
            p.tls = SSL_new(ctx);
            SSL_set_fd(p.tls, p.fd);
            if (SSL_accept(p.tls) != 1) goto done;
        }
        if (read_request(&p) == 0 && peer_write_all(&p, reply.data, reply.size) == 0) {
            if (p.tls) SSL_shutdown(p.tls);
            /* The client closes first: the daemon waits for that, so that the
             * reply is never cut short by a reset. */
            shutdown(p.fd, SHUT_WR);
            char sink[4096];
            while (recv(p.fd, sink, sizeof sink, 0) > 0) {
            }
        }
    done:
        if (p.tls) SSL_free(p.tls);
        close(p.fd);
    }
}
