#!/usr/bin/env python3
"""Latency of the substitute service under concurrent clients, on a file database.

Each of CLIENTS clients keeps one connection and sends REQUESTS mixed reads and writes (lists,
the user, notifications, an apartment update, a preference change). The run is made twice: alone,
then while GUESSERS clients keep signing in with wrong passwords (each a full password check).
Prints the median and p99 latency of the mixed requests, the ratio loaded/unloaded and the
connection errors. Figures only; never fails on time.

usage: load.py BASE_URL [CLIENTS] [REQUESTS] [GUESSERS]
"""
import http.client
import json
import statistics
import sys
import threading
import time
import uuid
from urllib.parse import urlparse

BASE = urlparse(sys.argv[1])
CLIENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
REQUESTS = int(sys.argv[3]) if len(sys.argv) > 3 else 200
GUESSERS = int(sys.argv[4]) if len(sys.argv) > 4 else 4


def connect():
    c = http.client.HTTPConnection(BASE.hostname, BASE.port, timeout=60)
    c.connect()
    return c


def call(conn, method, path, body=None, token=None):
    headers = {"Accept": "application/json", "Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
        headers["X-Tenant-ID"] = "1"
    conn.request(method, "/api/v1" + path, body=json.dumps(body) if body is not None else None, headers=headers)
    r = conn.getresponse()
    data = r.read()
    return r.status, data


def sign_in():
    c = connect()
    status, data = call(c, "POST", "/auth/login", {"email": "demo.admin@domusvera.test", "password": "demo1234"})
    c.close()
    if status != 200:
        raise SystemExit(f"sign-in failed: {status} {data[:200]!r}")
    return json.loads(data)["token"]


def run(token, apartments, guessers):
    latencies, errors = [], []
    lock = threading.Lock()
    stop = threading.Event()

    def client(n):
        mine, failures = [], []
        try:
            conn = connect()
        except OSError as e:
            with lock:
                errors.append(str(e))
            return
        for i in range(REQUESTS):
            kind = (n + i) % 6
            apartment = apartments[(n * 7 + i) % len(apartments)]
            if kind == 0:
                req = ("GET", "/apartments?per_page=50&page=1", None)
            elif kind == 1:
                req = ("GET", "/me", None)
            elif kind == 2:
                req = ("GET", "/notifications?per_page=20", None)
            elif kind == 3:
                req = ("PUT", f"/apartments/{apartment}", {"rooms": 1 + (i % 5)})
            elif kind == 4:
                req = ("GET", f"/apartments/{apartment}", None)
            else:
                req = ("PUT", "/notification-preferences", {"due_date_reminder": 1 + (i % 30)})
            start = time.perf_counter()
            try:
                status, _ = call(conn, req[0], req[1], req[2], token)
                if status >= 400:
                    failures.append(f"{req[0]} {req[1]}: {status}")
            except (OSError, http.client.HTTPException) as e:
                failures.append(f"{req[0]} {req[1]}: {e}")
                conn.close()
                conn = connect()
            mine.append(time.perf_counter() - start)
        conn.close()
        with lock:
            latencies.extend(mine)
            errors.extend(failures)

    def guesser():
        conn = connect()
        while not stop.is_set():
            try:
                call(conn, "POST", "/auth/login",
                     {"email": f"guess-{uuid.uuid4().hex[:12]}@domusvera.test", "password": "wrong-password"})
            except (OSError, http.client.HTTPException):
                conn.close()
                conn = connect()
        conn.close()

    guessing = [threading.Thread(target=guesser) for _ in range(guessers)]
    for g in guessing:
        g.start()
    if guessers:
        time.sleep(0.5)
    clients = [threading.Thread(target=client, args=(n,)) for n in range(CLIENTS)]
    started = time.perf_counter()
    for c in clients:
        c.start()
    for c in clients:
        c.join()
    elapsed = time.perf_counter() - started
    stop.set()
    for g in guessing:
        g.join()
    latencies.sort()
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))] if latencies else float("nan")
    return statistics.median(latencies) if latencies else float("nan"), p99, elapsed, len(latencies), errors


def main():
    token = sign_in()
    c = connect()
    status, data = call(c, "GET", "/apartments?per_page=999", None, token)
    c.close()
    apartments = [a["id"] for a in json.loads(data)["data"]]
    figures = {}
    for label, guessers in (("alone", 0), (f"with {GUESSERS} clients guessing passwords", GUESSERS)):
        median, p99, elapsed, count, errors = run(token, apartments, guessers)
        figures[label] = (median, p99)
        print(f"devservice load, {CLIENTS} clients x {REQUESTS} mixed requests, {label}: "
              f"median {median * 1000:.1f} ms, p99 {p99 * 1000:.1f} ms, {count} requests in {elapsed:.1f} s, "
              f"{len(errors)} errors" + (f" (first: {errors[0]})" if errors else ""))
    (m0, p0), (m1, p1) = figures.values()
    print(f"devservice load, loaded/alone: median x{m1 / m0:.2f}, p99 x{p1 / p0:.2f} (target p99 <= 2)")


main()
