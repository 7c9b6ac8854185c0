#!/usr/bin/env python3
"""A stand-in daemon over TLS for whole-process measurements: answers every
request with a small state_audio-like reply and closes the connection.
Usage: standin_tls_daemon.py CERT KEY. Prints its port, serves until killed."""
import socket
import ssl
import sys
import threading

def main():
    body = b'{"jsonrpc":"2.0","result":{"volume":50,"playing":true},"id":"tovarine-cli"}'
    reply = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
             b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(128)
    print(srv.getsockname()[1], flush=True)

    def serve(conn):
        try:
            with ctx.wrap_socket(conn, server_side=True) as tls:
                data = b""
                while b"\r\n\r\n" not in data:
                    chunk = tls.recv(65536)
                    if not chunk:
                        return
                    data += chunk
                head, _, rest = data.partition(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip())
                while len(rest) < length:
                    chunk = tls.recv(65536)
                    if not chunk:
                        break
                    rest += chunk
                tls.sendall(reply)
                tls.unwrap()
        except (OSError, ssl.SSLError):
            pass

    while True:
        conn, _ = srv.accept()
        # Small writes of the server (session tickets, the reply) go out
        # at once, as from a daemon that sets no-delay.
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=serve, args=(conn,), daemon=True).start()

if __name__ == "__main__":
    main()
