#!/usr/bin/python3
"""A loopback HTTP/1.1 server for the web clients' tests (standard library only).

Binds 127.0.0.1 on a free port and writes the port to --port-file. Each request is appended to
--log as one JSON line (method, path, headers as [name, value] pairs, body, and json: the
body as json.loads reads it, or null). Each answer comes
from --config, a JSON object read again for every request, keyed by path:
  status   (default 200)        body     text (default "")      bodyBytes  that many "x" instead
  delay    seconds before the status line    rate  bytes per second of the body (0: at once)
  hang     true: never answer     location   a Location header
A list of such objects answers the path's first, second... request, the last one repeating.
With --cert and --key the socket speaks TLS. The server stops itself after --timeout seconds.
"""

import argparse
import http.server
import json
import os
import ssl
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--config", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    log_lock = threading.Lock()
    counts = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            record = {
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
                "json": None,
            }
            try:
                record["json"] = json.loads(body.decode("utf-8")) if body else None
            except ValueError:
                pass
            with log_lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(record, ensure_ascii=False) + "\n")

            try:
                with open(args.config, encoding="utf-8") as f:
                    answer = json.load(f).get(self.path, {})
            except (OSError, ValueError):
                answer = {}

            if isinstance(answer, list):
                with log_lock:
                    index = counts.get(self.path, 0)
                    counts[self.path] = index + 1
                answer = answer[min(index, len(answer) - 1)] if answer else {}

            if answer.get("hang"):
                time.sleep(args.timeout)
                return

            time.sleep(float(answer.get("delay", 0)))

            if "bodyBytes" in answer:
                size = int(answer["bodyBytes"])
                payload = None
            else:
                payload = answer.get("body", "").encode("utf-8")
                size = len(payload)

            self.send_response(int(answer.get("status", 200)))
            if "location" in answer:
                self.send_header("Location", answer["location"])
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()

            rate = float(answer.get("rate", 0))
            step = max(1, int(rate / 10)) if rate > 0 else 65536
            sent = 0
            try:
                while sent < size:
                    n = min(step, size - sent)
                    self.wfile.write(payload[sent:sent + n] if payload is not None else b"x" * n)
                    self.wfile.flush()
                    sent += n
                    if rate > 0:
                        time.sleep(n / rate)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                self.close_connection = True

        do_GET = do_POST = do_PUT = handle_any

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True

    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    temporary = args.port_file + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)

    threading.Timer(args.timeout, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
