"""What a careless or hostile network does: a second server on the address, slow
clients, too many connections, foreign Host names."""
import os
import resource
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import requests

from alpaca_rig import ALPACA, SERVING, AlpacaRig, Lines, RigCase


def raw_request(address, text, source="127.0.0.1", timeout=5):
    """The whole reply to one request sent as it is, on a connection of its own."""
    host, port = address.split(":")
    with socket.create_connection((host, int(port)), timeout=timeout,
                                  source_address=(source, 0)) as connection:
        connection.sendall(text)
        reply = b""
        while chunk := connection.recv(4096):
            reply += chunk
    return reply


class OneServerPerAddress(RigCase):
    connect = False

    def test_a_second_server_on_the_address_fails_and_every_request_reaches_the_first(self):
        ended = subprocess.run(
            [*self.rig.server_command(os.path.join(self.rig.folder, "second.ini")),
             "--listen", self.rig.address, "--discovery-port", "0"],
            capture_output=True, text=True, timeout=10)
        self.assertEqual(1, ended.returncode, ended.stdout + ended.stderr)
        self.assertIn(f"cannot listen on {self.rig.address} (in use", ended.stderr)
        numbers = [self.rig.get("name")[1]["ServerTransactionID"] for _ in range(12)]
        self.assertEqual(list(range(numbers[0], numbers[0] + 12)), numbers)


class SlowClients(RigCase):
    def trickle(self, sockets, source, stop):
        """Each of sockets connections sends its request one byte every half second."""
        host, port = self.rig.address.split(":")
        connections = []
        for _ in range(sockets):
            try:
                connections.append(socket.create_connection(
                    (host, int(port)), timeout=5, source_address=(source, 0)))
            except OSError:
                pass
        request = b"GET /api/v1/telescope/0/name HTTP/1.1\r\nHost: localhost\r\n\r\n"
        at = 0
        while not stop.is_set():
            for connection in connections:
                try:
                    connection.sendall(request[at % len(request):at % len(request) + 1])
                except OSError:
                    pass
            at += 1
            stop.wait(0.5)
        for connection in connections:
            connection.close()

    def test_abortslew_gets_through_while_slow_clients_hold_connections(self):
        stop = threading.Event()
        crowd = [threading.Thread(target=self.trickle, args=(120, "127.0.0.2", stop)),
                 threading.Thread(target=self.trickle, args=(40, "127.0.0.1", stop))]
        for thread in crowd:
            thread.start()
        self.addCleanup(lambda: [stop.set()] + [thread.join() for thread in crowd])
        time.sleep(1.0)
        slowest = 0.0
        for _ in range(6):
            self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 4.0) % 24, 60.0)
            started = time.monotonic()
            self.scope.AbortSlew()
            slowest = max(slowest, time.monotonic() - started)
            time.sleep(0.4)
        self.assertLess(slowest, 1.5)

    def test_a_request_not_whole_within_two_seconds_is_answered_408(self):
        host, port = self.rig.address.split(":")
        with socket.create_connection((host, int(port)), timeout=5) as connection:
            connection.sendall(b"GET /api/v1/telescope/0/name HTTP/1.1\r\n")
            started = time.monotonic()
            reply = connection.recv(4096)
            waited = time.monotonic() - started
        self.assertTrue(reply.startswith(b"HTTP/1.1 408"), reply)
        self.assertIn(b"within 2 s", reply)
        self.assertTrue(1.8 < waited < 3.0, waited)

    def test_an_address_over_its_bound_is_refused_at_once_and_others_are_served(self):
        host, port = self.rig.address.split(":")
        held = [socket.create_connection((host, int(port)), timeout=5,
                                         source_address=("127.0.0.3", 0)) for _ in range(128)]
        self.addCleanup(lambda: [connection.close() for connection in held])
        time.sleep(0.2)
        started = time.monotonic()
        refused = raw_request(self.rig.address, b"", source="127.0.0.3")
        self.assertLess(time.monotonic() - started, 1.0)
        self.assertTrue(refused.startswith(b"HTTP/1.1 503"), refused)
        self.assertIn(b"128 connections", refused)
        self.assertEqual(0, self.rig.get("tracking")[1]["ErrorNumber"])

    def test_a_put_without_its_content_length_is_answered_at_once(self):
        started = time.monotonic()
        reply = raw_request(self.rig.address,
                            b"PUT /api/v1/telescope/0/tracking HTTP/1.1\r\nHost: localhost\r\n\r\n"
                            b"Tracking=true")
        self.assertLess(time.monotonic() - started, 0.5)
        self.assertTrue(reply.startswith(b"HTTP/1.1 411"), reply)
        self.assertIn(b"needs its Content-Length", reply)


class ForeignHosts(RigCase):
    server_args = ("--allow-host", "scope.example.net")
    track = False

    def put_tracking(self, host, on):
        host_port = self.rig.address.split(":")[1]
        return requests.put(f"{self.rig.base}/api/v1/telescope/0/tracking",
                            data={"Tracking": "true" if on else "false"},
                            headers={"Host": f"{host}:{host_port}",
                                     "Origin": f"http://{host}:{host_port}"}, timeout=5)

    def test_a_foreign_host_name_is_refused_and_reaches_nothing(self):
        mark = self.rig.mark()
        for host in ("evil.example", "localhost.evil.example", "127.0.0.1.evil.example"):
            for path in ("/api/v1/telescope/0/tracking", "/setup/v1/telescope/0/setup"):
                answer = requests.get(f"{self.rig.base}{path}", headers={"Host": host}, timeout=5)
                self.assertEqual(403, answer.status_code, (host, path))
                self.assertIn("--allow-host", answer.text)
            self.assertEqual(403, self.put_tracking(host, True).status_code)
        self.assertEqual([], self.rig.commands_since(mark))
        self.assertFalse(self.scope.Tracking)

    def test_addresses_localhost_this_computers_name_and_allowed_names_are_served(self):
        for host in ("127.0.0.1", "[::1]", "localhost", "LocalHost.", socket.gethostname(),
                     "scope.example.net"):
            self.assertEqual(200, self.put_tracking(host, True).status_code, host)

    def test_no_cross_origin_request_is_granted(self):
        answer = requests.options(f"{self.rig.base}/api/v1/telescope/0/tracking",
                                  headers={"Origin": "http://evil.example",
                                           "Access-Control-Request-Method": "PUT"}, timeout=5)
        self.assertNotIn("Access-Control-Allow-Origin", answer.headers)


class OutOfDescriptors(unittest.TestCase):
    def test_a_server_out_of_descriptors_waits_and_serves_once_one_closes(self):
        folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        server = subprocess.Popen(
            [ALPACA, "--sim", "--listen", "127.0.0.1:0", "--discovery-port", "0",
             "--settings", os.path.join(folder, "settings.ini")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(server.kill)
        serving = Lines(server.stdout).await_match(SERVING, 10)
        self.assertIsNotNone(serving)
        # Room for ten connections more than it holds now.
        spare = len(os.listdir(f"/proc/{server.pid}/fd")) + 10
        resource.prlimit(server.pid, resource.RLIMIT_NOFILE, (spare, spare))
        host, port = serving.group(1).split(":")
        held = [socket.create_connection((host, int(port)), timeout=5) for _ in range(40)]
        self.addCleanup(lambda: [connection.close() for connection in held])
        time.sleep(0.3)

        def cpu_ticks():
            with open(f"/proc/{server.pid}/stat") as stat:
                return sum(int(n) for n in stat.read().rsplit(")", 1)[1].split()[11:13])

        # The listening socket stays readable while nothing can be accepted: no spin on it.
        before = cpu_ticks()
        time.sleep(1.0)
        self.assertLess(cpu_ticks() - before, 20, "CPU ticks in a second of waiting")
        for connection in held:
            connection.close()
        held.clear()
        answered = AlpacaRig.await_condition(lambda: raw_request(
            serving.group(1), b"GET /api/v1/telescope/0/name HTTP/1.1\r\nHost: localhost\r\n"
                              b"Connection: close\r\n\r\n").startswith(b"HTTP/1.1 200"), 5)
        self.assertTrue(answered)
