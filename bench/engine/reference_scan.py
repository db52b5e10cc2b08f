#!/usr/bin/env python3
"""Reference scanner for the benchmarks: the same three-probe tunnel test over
the hosts of a /24, with a thread pool and the standard library's ssl module
(one SSL_CTX, no session reuse). Prints one JSON line per address:
{"ip": ..., "ok": ..., "delayMs": ...}. Loopback labs only."""
import argparse, json, socket, ssl, sys, time, uuid as uuidlib
from concurrent.futures import ThreadPoolExecutor

CHECK_HOST = b"www.gstatic.com"
MASK = bytes([0x6D, 0x6F, 0x73, 0x73])
LIMIT = 2.4


def frame(user_id):
    payload = (b"\x00" + user_id + b"\x00\x01\x00\x50\x02" + bytes([len(CHECK_HOST)]) + CHECK_HOST
               + b"GET /generate_204 HTTP/1.1\r\nHost: " + CHECK_HOST
               + b"\r\nUser-Agent: v2rayN\r\nConnection: close\r\n\r\n")
    head = b"\x82" + (bytes([0x80 | len(payload)]) if len(payload) <= 125
                      else b"\xfe" + len(payload).to_bytes(2, "big"))
    return head + MASK + bytes(b ^ MASK[i % 4] for i, b in enumerate(payload))


def probe(ctx, args, ip):
    start = time.perf_counter_ns()
    try:
        with socket.create_connection((ip, args.port), timeout=5) as raw:
            raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            raw.settimeout(LIMIT)
            with ctx.wrap_socket(raw, server_hostname=args.domain) as s:
                path = args.path if args.path.startswith("/") else "/" + args.path
                s.sendall((f"GET {path} HTTP/1.1\r\nHost: {args.domain}\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\nUser-Agent: Mozilla/5.0 (Android; Brackenfold)\r\n\r\n")
                          .encode())
                reply, deadline = b"", time.monotonic() + LIMIT
                while b"\r\n\r\n" not in reply and len(reply) < 4096:
                    s.settimeout(max(0.001, deadline - time.monotonic()))
                    piece = s.recv(1024)
                    if not piece:
                        break
                    reply += piece
                head, _, rest = reply.partition(b"\r\n\r\n")
                if b"101" not in head.split(b"\r\n")[0]:
                    return False, 0
                s.sendall(frame(uuidlib.UUID(args.uuid).bytes))
                collected, deadline = rest, time.monotonic() + LIMIT
                while len(collected) < 8192 and b"HTTP/1.1 204" not in collected \
                        and b"204 No Content" not in collected:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        break
                    s.settimeout(left)
                    try:
                        piece = s.recv(1024)
                    except (socket.timeout, ssl.SSLError):
                        break
                    if not piece:
                        break
                    collected += piece
                ok = b"HTTP/1.1 204" in collected or b"204 No Content" in collected
                return ok, (time.perf_counter_ns() - start) // 1_000_000
    except (OSError, ssl.SSLError, ValueError):
        return False, 0


def test(ctx, args, ip):
    delays = []
    for i in range(3):
        if i:
            time.sleep(0.06)
        ok, delay = probe(ctx, args, ip)
        if not ok:
            return {"ip": ip, "ok": False, "delayMs": delay if i == 0 else 0}
        delays.append(delay)
    return {"ip": ip, "ok": True, "delayMs": sum(delays) // 3}


def main():
    p = argparse.ArgumentParser()
    for name in ("domain", "uuid", "path", "subnet"):
        p.add_argument(name)
    p.add_argument("port", type=int)
    p.add_argument("--ca", required=True)
    p.add_argument("--workers", type=int, default=12)
    p.add_argument("--hosts", type=int, default=254, help="probe .1 to .HOSTS")
    args = p.parse_args()
    ctx = ssl.create_default_context(cafile=args.ca)
    ctx.set_alpn_protocols(["http/1.1"])
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.options |= ssl.OP_NO_TICKET
    ctx.load_default_certs()  # the system roots too, as the scanner has them
    prefix = args.subnet if args.subnet.endswith(".") else args.subnet + "."
    ips = [f"{prefix}{host}" for host in range(1, args.hosts + 1)]
    with ThreadPoolExecutor(args.workers) as pool:
        for result in pool.map(lambda ip: test(ctx, args, ip), ips):
            print(json.dumps(result), flush=True)


if __name__ == "__main__":
    sys.exit(main())
