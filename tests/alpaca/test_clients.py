"""Many clients at once: polls from the caches, a slow exchange blocks no poll.

alpyca sends one request at a time per process (a lock of its own), so the
clients here are plain HTTP clients, each with its ClientID and connection."""
import threading
import time

import requests

from alpaca_rig import POLLS, RigCase

CLIENTS = 8
PERIOD = 0.1
# The plug-in's own ceilings: position every 0.1 s; status for tracking (1 s),
# slew and park (2 s) and a move's check.
GEP_PER_SECOND = 10
GLS_PER_SECOND = 3


class Clients(RigCase):
    sim_args = ("--slew-speed", "15")

    def test_eight_clients_polling_at_10_hz_during_a_goto(self):
        failures = []
        answers = []
        done = threading.Event()

        def poll(client):
            while not done.is_set():
                started = time.monotonic()
                for member in ("rightascension", "slewing"):
                    status, body = self.rig.get(member, session=client[1], ClientID=client[0])
                    if status != 200 or body["ErrorNumber"] != 0:
                        failures.append((member, status, body))
                    else:
                        answers.append(client[0])
                time.sleep(max(0.0, PERIOD - (time.monotonic() - started)))

        clients = [(str(10 + n), requests.Session()) for n in range(CLIENTS)]
        pollers = [threading.Thread(target=poll, args=(client,)) for client in clients]
        mark = self.rig.mark()
        for poller in pollers:
            poller.start()
        begun = time.monotonic()
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 2.0) % 24, 70.0)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Slewing, 20))
        seconds = time.monotonic() - begun
        done.set()
        for poller in pollers:
            poller.join()
        self.assertEqual([], failures)
        # Every client was served during the goto; how fast is the benchmark's to judge.
        for client_id, _ in clients:
            self.assertGreaterEqual(answers.count(client_id), 4, client_id)
        polls = self.rig.commands_since(mark, polls=True)
        self.assertLessEqual(polls.count(":GEP#"), GEP_PER_SECOND * seconds + 2)
        self.assertLessEqual(polls.count(":GLS#"), GLS_PER_SECOND * seconds + 2)


class SlowExchange(RigCase):
    # The goto's :MS1# is answered after 800 ms.
    sim_args = ("--fault", "late@:MS1#/1", "--late-ms", "800")

    def test_polls_are_answered_while_a_command_waits_for_the_mount(self):
        latencies = []
        finished = threading.Event()

        def poll():
            while not finished.is_set():
                started = time.monotonic()
                status, body = self.rig.get("rightascension", ClientID="7")
                self.assertEqual((200, 0), (status, body["ErrorNumber"]))
                latencies.append(time.monotonic() - started)
                time.sleep(0.05)

        poller = threading.Thread(target=poll)
        poller.start()
        started = time.monotonic()
        try:
            self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 1.0) % 24, 50.0)
        finally:
            slew_took = time.monotonic() - started
            finished.set()
            poller.join()
        self.assertGreater(slew_took, 0.7)
        self.assertGreater(len(latencies), 5)
        self.assertLess(max(latencies), 0.3)
