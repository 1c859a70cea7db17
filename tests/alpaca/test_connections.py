"""Kept-alive connections: the server never ends one that a client keeps using,
serves more of them than it has workers, and does not wake for idle ones."""
import glob
import socket
import time

from alpaca_rig import RigCase

MEMBER = "/api/v1/telescope/0/interfaceversion"
# More than the server's workers, and more than it ever had threads.
MANY = 80


class Connection:
    """One client's socket, sending a request and reading its whole answer."""

    def __init__(self, address):
        host, port = address.split(":")
        self.socket = socket.create_connection((host, int(port)), timeout=5)
        self.pending = b""

    def ask(self, path=MEMBER):
        self.socket.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        while b"\r\n\r\n" not in self.pending:
            self._more()
        head, _, self.pending = self.pending.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        while len(self.pending) < length:
            self._more()
        body, self.pending = self.pending[:length], self.pending[length:]
        return head.decode(), body

    def _more(self):
        chunk = self.socket.recv(4096)
        if not chunk:
            raise ConnectionError("the server closed the connection")
        self.pending += chunk

    def close(self):
        self.socket.close()


def context_switches(pid):
    """Every thread's voluntary switches so far: how often the process woke."""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as file:
                for line in file:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


class KeptAlive(RigCase):
    connect = False

    def connections(self, count):
        opened = [Connection(self.rig.address) for _ in range(count)]
        for connection in opened:
            self.addCleanup(connection.close)
        return opened

    def test_one_connection_serves_every_request_it_sends(self):
        connection, = self.connections(1)
        for number in range(40):
            head, body = connection.ask()
            self.assertIn(" 200 ", head.split("\r\n")[0], number)
            self.assertNotIn("Connection: close", head, number)
            self.assertIn(b'"Value":4', body)

    def test_more_connections_than_workers_are_all_served_and_kept(self):
        opened = self.connections(MANY)
        for turn in range(2):
            for number, connection in enumerate(opened):
                head, _ = connection.ask()
                self.assertNotIn("Connection: close", head, (turn, number))

    def test_idle_connections_do_not_wake_the_server(self):
        opened = self.connections(8)
        for connection in opened:
            connection.ask()
        before = context_switches(self.rig.server.pid)
        time.sleep(1.0)
        woke = context_switches(self.rig.server.pid) - before
        # A loop that polled each idle socket every few milliseconds woke ~1,400 times.
        self.assertLess(woke, 40)
        for connection in opened:
            connection.ask()
