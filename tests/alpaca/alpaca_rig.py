"""tolvane-sim serving the mount with its wire log, tolvane-alpaca serving it on
a loopback port the system chose, and ASCOM's client (alpyca) to drive it.

Every response an alpyca device of the rig receives is checked against Alpaca's
response shape; shape_faults lists what failed."""
import datetime
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import requests
from alpaca.telescope import Telescope

ALPACA = os.environ.get("TOLVANE_ALPACA", "tolvane-alpaca")
SIM = os.environ.get("TOLVANE_SIM", "tolvane-sim")
# tolvane-alpaca.exe under Wine: its COM port is a dosdevices link to the simulator's terminal.
WINE = os.environ.get("TOLVANE_ALPACA_WINE")
# The way out that stops the server cleanly: under Wine, SIGINT is the console's Ctrl-C.
CLEAN_STOP = signal.SIGINT if WINE else signal.SIGTERM
POLLS = {":GEP#", ":GLS#", ":GUT#"}
SERVING = re.compile(r"serving telescope 0 on http://([^/ ]+)/")
# "2026-12-21T08:04:06.406137Z host>  :GEP#": UTC with microseconds.
WIRE_LINE = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+)Z (host>|mount<)\s*(.*)$")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Lines:
    """The lines a child writes on one pipe, read by a thread of their own."""

    def __init__(self, pipe):
        self.lines = queue.Queue()
        self.seen = []
        self._reader = threading.Thread(target=self._read, args=(pipe,), daemon=True)
        self._reader.start()

    def _read(self, pipe):
        for line in pipe:
            self.lines.put(line.rstrip("\n"))

    def drain(self, within=2.0):
        """Every line, once the pipe has ended (or within has passed)."""
        deadline = time.monotonic() + within
        while self._reader.is_alive() and time.monotonic() < deadline:
            self._reader.join(0.05)
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        return self.seen

    def await_match(self, pattern, within):
        deadline = time.monotonic() + within
        while True:
            for line in self.seen:
                found = pattern.search(line)
                if found:
                    return found
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                self.seen.append(self.lines.get(timeout=left))
            except queue.Empty:
                return None


def check_shape(body, client_transaction, previous_server_transaction):
    """The faults of one Alpaca JSON response, as sentences."""
    faults = []
    for key, kind in (("ClientTransactionID", int), ("ServerTransactionID", int),
                      ("ErrorNumber", int), ("ErrorMessage", str)):
        if not isinstance(body.get(key), kind) or isinstance(body.get(key), bool):
            faults.append(f"{key} missing or not {kind.__name__}: {body}")
    if client_transaction is not None and body.get("ClientTransactionID") != client_transaction:
        faults.append(f"ClientTransactionID {body.get('ClientTransactionID')} is not the "
                      f"request's {client_transaction}")
    if isinstance(body.get("ServerTransactionID"), int) and \
            body["ServerTransactionID"] <= previous_server_transaction:
        faults.append(f"ServerTransactionID {body['ServerTransactionID']} does not count up "
                      f"from {previous_server_transaction}")
    number = body.get("ErrorNumber")
    if isinstance(number, int) and number != 0 and not (
            0x400 <= number <= 0xFFF) :
        faults.append(f"ErrorNumber {number} is outside Alpaca's ranges")
    if number == 0 and body.get("ErrorMessage") != "":
        faults.append(f"a success with a message: {body}")
    if isinstance(number, int) and number != 0 and not body.get("ErrorMessage"):
        faults.append(f"error {number} without words")
    return faults


class AlpacaRig:
    def __init__(self, sim_args=(), server_args=(), discovery_port=0, settings_text=None,
                 listen="127.0.0.1:0"):
        self.listen = listen
        self.folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.wire_log = os.path.join(self.folder, "wire.log")
        self.device = os.path.join(self.folder, "mount")
        self.settings = os.path.join(self.folder, "settings.ini")
        if settings_text is not None:
            with open(self.settings, "w") as file:
                file.write(settings_text)
        self.shape_faults = []
        self._server_transactions = {}
        self._shape_lock = threading.Lock()
        self.sim = subprocess.Popen(
            [SIM, "--wire-log", self.wire_log, "--link", self.device, *sim_args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.sim_output = Lines(self.sim.stdout)
        if self.sim_output.await_match(re.compile(r"\S"), 5) is None:
            self.close()
            raise RuntimeError("tolvane-sim did not start")
        self.discovery_port = discovery_port
        self.server = self.start_server(server_args)

    def server_command(self, settings):
        """tolvane-alpaca on the simulator's port, keeping its settings in settings."""
        if WINE:
            return [WINE, ALPACA, "--port", self._com_port(), "--settings",
                    "Z:" + settings.replace("/", "\\")]
        return [ALPACA, "--port", self.device, "--settings", settings]

    def start_server(self, server_args=()):
        server = subprocess.Popen(
            [*self.server_command(self.settings), "--listen", self.listen,
             "--discovery-port", str(self.discovery_port), *server_args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.server_output = Lines(server.stdout)
        self.server_errors = Lines(server.stderr)
        found = self.server_output.await_match(SERVING, 10)
        if found is None:
            server.kill()
            raise RuntimeError("tolvane-alpaca did not serve: " +
                               " / ".join(self.server_errors.seen))
        self.address = found.group(1)
        self.base = f"http://{self.address}"
        return server

    def _com_port(self):
        """A COM port of Wine's from COM10 up, linked to the simulator's terminal."""
        if getattr(self, "com_link", None) is None:
            devices = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
            for number in range(10, 256):
                link = os.path.join(devices, f"com{number}")
                try:
                    os.symlink(self.device, link)
                except FileExistsError:
                    continue
                self.com_link, self.com_name = link, f"COM{number}"
                break
            else:
                raise RuntimeError("no COM port of Wine's is free")
        return self.com_name

    # ---- clients ----
    def telescope(self):
        """An alpyca Telescope whose every response is shape-checked."""
        telescope = Telescope(self.address, 0)
        telescope.rqs.hooks["response"].append(self._check_response)
        return telescope

    def _check_response(self, response, *args, **kwargs):
        if response.status_code != 200:
            return
        try:
            body = response.json()
        except ValueError:
            self.shape_faults.append(f"not JSON: {response.text[:200]}")
            return
        request = response.request
        sent = requests.utils.unquote(request.body or "") + "&" + (request.url or "")
        client = re.search(r"ClientTransactionID=(\d+)", sent)
        with self._shape_lock:
            faults = check_shape(body, int(client.group(1)) if client else None, 0)
            self.shape_faults.extend(faults)

    def get(self, member, device="telescope/0", session=requests, **params):
        """(HTTP status, JSON body or text) of a GET of a member."""
        return self._answer(session.get(f"{self.base}/api/v1/{device}/{member}",
                                        params=params, timeout=10))

    def put(self, member, device="telescope/0", **params):
        return self._answer(requests.put(f"{self.base}/api/v1/{device}/{member}",
                                         data=params, timeout=10))

    def management(self, path, **params):
        return self._answer(requests.get(f"{self.base}/management/{path}", params=params,
                                         timeout=10))

    def _answer(self, response):
        if response.status_code != 200:
            return response.status_code, response.text
        body = response.json()
        # One thread's requests follow each other: their numbers count up.
        thread = threading.get_ident()
        with self._shape_lock:
            previous = self._server_transactions.get(thread, 0)
            self.shape_faults.extend(check_shape(body, None, previous))
            self._server_transactions[thread] = body.get("ServerTransactionID", 0)
        return response.status_code, body

    # ---- the wire ----
    def wire(self):
        """The commands the server sent, as (seconds since 1970, text)."""
        commands = []
        try:
            with open(self.wire_log) as log:
                for line in log:
                    found = WIRE_LINE.match(line)
                    if not found or found.group(2) != "host>":
                        continue
                    text = found.group(3).split("  -- ")[0]
                    if text.startswith(":"):
                        stamp = datetime.datetime.fromisoformat(found.group(1)).replace(
                            tzinfo=datetime.timezone.utc)
                        commands.append((stamp.timestamp(), text))
        except FileNotFoundError:
            pass
        return commands

    def mark(self):
        return len(self.wire())

    def commands_since(self, mark, polls=False):
        return [text for _, text in self.wire()[mark:] if polls or text not in POLLS]

    def await_command(self, mark, text, within=5.0):
        """The time of the first text since mark, or None at the deadline."""
        return self.await_condition(
            lambda: next((t for t, c in self.wire()[mark:] if c == text), None), within)

    @staticmethod
    def await_condition(probe, within=10.0, pause=0.02):
        """probe's first answer that is not None or False, or None at the deadline."""
        deadline = time.monotonic() + within
        while True:
            answer = probe()
            if answer is not None and answer is not False:
                return answer
            if time.monotonic() > deadline:
                return None
            time.sleep(pause)

    # ---- ending ----
    def stop_server(self, number=signal.SIGTERM, within=10):
        """The server's exit code after the signal."""
        self.server.send_signal(number)
        try:
            return self.server.wait(within)
        except subprocess.TimeoutExpired:
            self.server.kill()
            return None

    def signal_sim(self, number):
        self.sim.send_signal(number)

    def close(self):
        for child in (getattr(self, "server", None), self.sim):
            if child is None:
                continue
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            for pipe in (child.stdout, child.stderr):
                pipe.close()
        if getattr(self, "com_link", None) is not None:
            os.unlink(self.com_link)
        if not os.environ.get("TOLVANE_KEEP_ALPACA_FOLDERS"):
            shutil.rmtree(self.folder, ignore_errors=True)


class RigCase(unittest.TestCase):
    """One rig per test; the telescope connected unless connect is False, and
    tracking (which slews and syncs need) unless track is False."""

    sim_args = ("--slew-speed", "30")
    server_args = ()
    discovery = False
    connect = True
    track = True

    def setUp(self):
        self.rig = AlpacaRig(self.sim_args, self.server_args,
                             discovery_port=free_udp_port() if self.discovery else 0)
        self.addCleanup(self.rig.close)
        self.scope = self.rig.telescope()
        if self.connect:
            self.scope.Connected = True
            if self.track and not self.scope.AtPark:
                self.scope.Tracking = True
                self.assertTrue(self.rig.await_condition(lambda: self.scope.Tracking, 3))

    def tearDown(self):
        self.assertEqual([], self.rig.shape_faults)
        # Every server ends cleanly on SIGTERM: no leak, race or undefined behaviour reported.
        if self.rig.server.poll() is None:
            self.assertEqual(128 + CLEAN_STOP, self.rig.stop_server(CLEAN_STOP),
                             "\n".join(self.rig.server_errors.seen[-40:]))
        reports = [line for line in self.rig.server_errors.drain()
                   if "Sanitizer" in line or "runtime error" in line]
        self.assertEqual([], reports)
