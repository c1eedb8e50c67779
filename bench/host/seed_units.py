#!/usr/bin/env python3
"""Signs in as the demo administrator and adds units through the API until the association has
the number asked for (as bench/apartments does); prints the session for the page driver as JSON:
{"token", "user", "tenantId", "units"}.
usage: seed_units.py <service address> <units>"""
import http.client
import json
import sys
import urllib.parse


def call(base, method, path, token=None, body=None):
    # A new connection per call: the service may delay answers on a kept-alive connection.
    url = urllib.parse.urlsplit(base)
    connection = http.client.HTTPConnection(url.hostname, url.port, timeout=30)
    headers = {"content-type": "application/json", "accept": "application/json"}
    if token:
        headers.update({"authorization": f"Bearer {token}", "x-tenant-id": "1"})
    connection.request(method, "/api/v1" + path, body=None if body is None else json.dumps(body), headers=headers)
    response = connection.getresponse()
    data = response.read()
    connection.close()
    if response.status >= 300:
        raise RuntimeError(f"{method} {path}: {response.status} {data[:200]!r}")
    return json.loads(data) if data else None


def main():
    base, wanted = sys.argv[1], int(sys.argv[2])
    login = call(base, "POST", "/auth/login", body={"email": "demo.admin@domusvera.test", "password": "demo1234"})
    token = login["token"]
    existing = call(base, "GET", "/apartments?per_page=999", token)["total"]
    for n in range(existing, wanted):
        call(base, "POST", "/apartments", token, {
            "number": str(100 + n), "staircase_id": 1 + n % 2, "floor": n % 10, "rooms": 2 + n % 3,
            "surface_mp": 50 + n % 40, "shares": 0.1,
        })
    units = call(base, "GET", "/apartments?per_page=1", token)["total"]
    print(json.dumps({"token": token, "user": login["user"], "tenantId": 1, "units": units}))


if __name__ == "__main__":
    main()
