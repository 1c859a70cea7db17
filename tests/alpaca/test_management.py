"""The Management API, discovery on loopback, and how requests are read."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

import requests
from alpaca import discovery, management

from alpaca_rig import ALPACA, AlpacaRig, RigCase, free_udp_port


class Management(RigCase):
    discovery = True
    connect = False

    def test_versions_description_and_the_one_device(self):
        self.assertEqual([1], management.apiversions(self.rig.address))
        description = management.description(self.rig.address)
        self.assertEqual({"ServerName", "Manufacturer", "ManufacturerVersion", "Location"},
                         set(description))
        devices = management.configureddevices(self.rig.address)
        self.assertEqual(1, len(devices))
        self.assertEqual(("Telescope", 0), (devices[0]["DeviceType"], devices[0]["DeviceNumber"]))
        self.assertTrue(devices[0]["UniqueID"])

    def test_the_unique_id_is_stored_and_kept_across_restarts(self):
        first = management.configureddevices(self.rig.address)[0]["UniqueID"]
        self.assertEqual(128 + signal.SIGTERM, self.rig.stop_server())
        self.rig.server = self.rig.start_server()
        self.assertEqual(first, management.configureddevices(self.rig.address)[0]["UniqueID"])
        with open(self.rig.settings) as settings:
            self.assertIn(f"UniqueID={first}", settings.read())

    def test_discovery_finds_the_server_on_loopback(self):
        discovery.port = self.rig.discovery_port
        found = discovery.search_ipv4(numquery=1, timeout=1)
        self.assertIn(self.rig.address, found)


class Requests(RigCase):
    connect = False

    def test_names_and_booleans_in_any_case_and_both_transaction_numbers(self):
        for name, value in (("Connected", "True"), ("connected", "false"), ("CONNECTED", "TRUE")):
            status, body = self.rig.put("connected", **{name: value, "ClientTransactionID": "77"})
            self.assertEqual((200, 0, 77), (status, body["ErrorNumber"],
                                            body["ClientTransactionID"]), name)
            self.assertEqual(value.lower() == "true", self.rig.get("connected")[1]["Value"])

    def test_bad_client_numbers_count_as_zero(self):
        for value in ("", "abc", "-3", "4294967296"):
            status, body = self.rig.get("interfaceversion", ClientID=value,
                                        ClientTransactionID=value)
            self.assertEqual((200, 0, 4), (status, body["ClientTransactionID"], body["Value"]),
                             value)

    def test_requests_the_server_cannot_interpret_are_400_with_a_text(self):
        self.scope.Connected = True
        # Each with what its sentence names.
        cases = [
            ("GET", "camera/0", "connected", {}, "camera/0"),
            ("GET", "telescope/1", "connected", {}, "telescope/1"),
            ("GET", "Telescope/0", "connected", {}, "Telescope/0"),
            ("GET", "telescope/0", "nosuchmember", {}, "'nosuchmember'"),
            ("GET", "telescope/0", "RightAscension", {}, "'RightAscension'"),
            ("PUT", "telescope/0", "connected", {}, "Connected is missing"),
            ("PUT", "telescope/0", "connected", {"Connected": "maybe"}, "'maybe'"),
            ("PUT", "telescope/0", "slewtocoordinatesasync", {"RightAscension": "abc",
                                                             "Declination": "0"},
             "RightAscension is not a number"),
            ("PUT", "telescope/0", "pulseguide", {"Direction": "1"}, "Duration is missing"),
            # Numbers are read whole.
            ("PUT", "telescope/0", "targetdeclination", {"TargetDeclination": "3junk"},
             "'3junk'"),
            ("PUT", "telescope/0", "targetdeclination", {"TargetDeclination": "0\x00junk"},
             "TargetDeclination is not a number"),
            ("PUT", "telescope/0", "targetdeclination", {"TargetDeclination": "0x1p3"},
             "'0x1p3'"),
            ("PUT", "telescope/0", "pulseguide", {"Direction": "1\x002", "Duration": "10"},
             "Direction is not a whole number"),
            ("PUT", "telescope/0", "rightascension", {}, "rightascension does not take PUT"),
        ]
        for verb, device, member, params, said in cases:
            call = self.rig.get if verb == "GET" else self.rig.put
            status, text = call(member, device=device, **params)
            self.assertEqual(400, status, (verb, device, member, params))
            self.assertIn(said, text, (verb, device, member, params))

    def test_requests_http_itself_refuses_say_why_in_a_text(self):
        host, port = self.rig.address.split(":")
        # Each refusal says what was wrong with that request.
        cases = [
            (b"GARBAGE\r\n", b"400", b"first line"),
            (b"GET /nosuch HTTP/1.1\r\n", b"404", b"/nosuch"),
            (b"PUT /api/v1/telescope/0/tracking HTTP/1.1\r\nContent-Length: 3x\r\n", b"400",
             b"Content-Length '3x'"),
            (b"PUT /api/v1/telescope/0/tracking HTTP/1.1\r\nTransfer-Encoding: chunked\r\n",
             b"411", b"Transfer-Encoding"),
            (b"PUT /api/v1/telescope/0/tracking HTTP/1.1\r\nContent-Length: 999999999\r\n",
             b"413", b"999999999"),
        ]
        for line, status, said in cases:
            with socket.create_connection((host, int(port)), timeout=5) as connection:
                connection.sendall(line + b"Host: localhost\r\nConnection: close\r\n\r\n")
                reply = b""
                while chunk := connection.recv(4096):
                    reply += chunk
            head, _, text = reply.partition(b"\r\n\r\n")
            self.assertEqual(status, head.split(b" ")[1], line)
            self.assertIn(b"Content-Type: text/plain", head, line)
            self.assertIn(said, text, line)


class Ipv6(RigCase):
    connect = False

    def setUp(self):
        try:
            with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as probe:
                probe.bind(("::1", 0))
        except OSError:
            self.skipTest("this computer has no IPv6 loopback")
        self.rig = AlpacaRig(discovery_port=free_udp_port(), listen="[::1]:0")
        self.addCleanup(self.rig.close)

    def test_an_ipv6_listen_address_answers_discovery_there_and_not_on_ipv4(self):
        port = int(self.rig.address.rsplit(":", 1)[1])
        self.assertEqual(0, self.rig.get("interfaceversion")[1]["ErrorNumber"])
        for family, host, answered in ((socket.AF_INET6, "::1", True),
                                       (socket.AF_INET, "127.0.0.1", False)):
            with socket.socket(family, socket.SOCK_DGRAM) as asking:
                asking.settimeout(0.5)
                asking.sendto(b"alpacadiscovery1", (host, self.rig.discovery_port))
                try:
                    answer = asking.recv(1024)
                except socket.timeout:
                    answer = None
            self.assertEqual(f'{{"AlpacaPort":{port}}}'.encode() if answered else None, answer,
                             host)


class CommandLine(unittest.TestCase):
    def test_what_the_program_refuses_and_its_exit_codes(self):
        cases = [
            (["--version"], 0, "tolvane-alpaca "),
            (["--help"], 0, "--discovery-port"),
            (["--bogus"], 2, "--help lists the options"),
            (["--listen", "localhost:11111"], 2, "not an IPv4 address"),
            (["--listen", "127.0.0.1:70000"], 2, "not a port number"),
            (["--port", "/dev/null", "--sim"], 2, "excludes"),
            (["--discovery-port", "-1"], 2, "discovery-port"),
        ]
        for arguments, code, text in cases:
            ended = subprocess.run([ALPACA, *arguments], capture_output=True, text=True,
                                   timeout=10)
            self.assertEqual(code, ended.returncode, arguments)
            self.assertIn(text, ended.stdout + ended.stderr, arguments)

    def test_the_last_of_verbose_and_quiet_counts(self):
        folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for flags, verbose in [(["-v", "-q"], False), (["-q", "-v"], True),
                               (["--verbose", "--quiet", "-v"], True)]:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
            server = subprocess.Popen(
                [ALPACA, "--sim", *flags, "--listen", f"127.0.0.1:{port}", "--discovery-port",
                 "0", "--settings", os.path.join(folder, "settings.ini")],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            answered = AlpacaRig.await_condition(
                lambda: self._answers(f"http://127.0.0.1:{port}/management/apiversions"))
            server.send_signal(signal.SIGTERM)
            out, errors = server.communicate(timeout=10)
            self.assertTrue(answered, (flags, errors))
            self.assertEqual(128 + signal.SIGTERM, server.returncode, (flags, errors))
            self.assertEqual(verbose, "GET /management/apiversions -> 200" in errors,
                             (flags, errors))
            self.assertEqual(verbose, "serving telescope 0" in out, (flags, out))

    @staticmethod
    def _answers(url):
        try:
            return requests.get(url, timeout=1).status_code == 200
        except requests.ConnectionError:
            return False

    def test_a_listen_address_in_use_is_a_failure_that_says_so(self):
        folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            ended = subprocess.run([ALPACA, "--sim", "--listen", f"127.0.0.1:{port}",
                                    "--discovery-port", "0", "--settings",
                                    os.path.join(folder, "settings.ini")],
                                   capture_output=True, text=True, timeout=10)
        self.assertEqual(1, ended.returncode)
        self.assertIn(f"cannot listen on 127.0.0.1:{port}", ended.stderr)

    def test_the_stored_listen_address_serves_unless_listen_is_given(self):
        folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        settings = os.path.join(folder, "settings.ini")

        def free_port():
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
                probe.bind(("127.0.0.1", 0))
                return probe.getsockname()[1]

        stored, given = free_port(), free_port()
        for extra, served in [([], stored), (["--listen", f"127.0.0.1:{given}"], given)]:
            with open(settings, "w") as file:
                file.write(f"[Alpaca]\nListen=127.0.0.1:{stored}\n")
            server = subprocess.Popen([ALPACA, "--sim", "-q", "--discovery-port", "0",
                                       "--settings", settings, *extra],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            answered = AlpacaRig.await_condition(
                lambda: self._answers(f"http://127.0.0.1:{served}/management/apiversions"))
            server.send_signal(signal.SIGTERM)
            _, errors = server.communicate(timeout=10)
            self.assertTrue(answered, (extra, errors))

        with open(settings, "w") as file:
            file.write("[Alpaca]\nListen=localhost:11111\n")
        ended = subprocess.run([ALPACA, "--sim", "--discovery-port", "0", "--settings", settings],
                               capture_output=True, text=True, timeout=10)
        self.assertEqual(1, ended.returncode)
        self.assertIn("the stored [Alpaca] Listen: ", ended.stderr)
        self.assertIn("not an IPv4 address", ended.stderr)
