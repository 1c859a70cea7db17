"""The shared link: asynchronous connect, clients, a lost line, the end of the server."""
import re
import time
import signal

from alpaca.telescope import TelescopeAxes

from alpaca_rig import RigCase

# Members that need the mount, with their parameters: NotConnected before a connect.
NEED_THE_MOUNT = [
    ("GET", "rightascension", {}), ("GET", "tracking", {}), ("GET", "slewing", {}),
    ("PUT", "slewtocoordinatesasync", {"RightAscension": "1", "Declination": "40"}),
    ("PUT", "pulseguide", {"Direction": "0", "Duration": "100"}),
    ("PUT", "park", {}), ("PUT", "tracking", {"Tracking": "true"}),
    ("GET", "devicestate", {}),
]


class SlowLink(RigCase):
    # The mount answers at 9600 only: the link takes seconds.
    sim_args = ("--baud-only", "9600")
    connect = False

    def test_connect_is_asynchronous_and_members_need_it(self):
        for verb, member, params in NEED_THE_MOUNT:
            call = self.rig.get if verb == "GET" else self.rig.put
            self.assertEqual(0x407, call(member, **params)[1]["ErrorNumber"], member)
        self.assertEqual([], self.rig.wire())
        self.scope.Connect()
        self.assertTrue(self.scope.Connecting)
        self.assertFalse(self.scope.Connected)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Connecting, 10))
        self.assertTrue(self.scope.Connected)
        self.scope.Disconnect()
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Connecting, 5))
        self.assertFalse(self.scope.Connected)


class SharedLink(RigCase):
    connect = False

    def connected(self, client):
        return self.rig.get("connected", ClientID=str(client))[1]["Value"]

    def test_the_link_is_open_from_the_first_connect_to_the_last_disconnect(self):
        self.rig.put("connected", Connected="true", ClientID="1")
        self.rig.put("connected", Connected="true", ClientID="2")
        # A client that never connected is served; a missing ClientID is client 0.
        self.assertEqual(0, self.rig.get("rightascension", ClientID="3")[1]["ErrorNumber"])
        self.rig.put("connected", Connected="false")
        self.rig.put("connected", Connected="false", ClientID="1")
        self.assertTrue(self.connected(2))
        self.rig.put("connected", Connected="false", ClientID="2")
        self.assertFalse(self.connected(1))
        self.rig.put("connected", Connected="true")
        self.assertTrue(self.connected(5))
        self.rig.put("connected", Connected="false", ClientID="0")
        self.assertFalse(self.connected(5))

    def test_a_lost_line_is_not_connected_then_linked_again_by_itself(self):
        self.scope.Connected = True
        self.rig.signal_sim(signal.SIGUSR1)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Connected, 10))
        status, body = self.rig.get("rightascension")
        self.assertEqual(0x407, body["ErrorNumber"])
        self.assertIn("lost", body["ErrorMessage"])
        self.rig.signal_sim(signal.SIGUSR2)
        self.assertTrue(self.rig.await_condition(lambda: self.scope.Connected, 15))
        self.assertEqual(0, self.rig.get("rightascension")[1]["ErrorNumber"])
        for said in ("lost the mount", "link restored"):
            self.assertIsNotNone(self.rig.server_output.await_match(re.compile(said), 2), said)

    def test_a_jog_the_lost_line_cut_off_is_stopped_once_the_mount_answers_again(self):
        self.scope.Connected = True
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisPrimary, eight)
        self.assertIsNotNone(self.rig.await_command(moved, ":me#"))
        self.rig.signal_sim(signal.SIGUSR1)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Connected, 10))
        back = self.rig.mark()
        self.rig.signal_sim(signal.SIGUSR2)
        self.assertTrue(self.rig.await_condition(lambda: self.scope.Connected, 15))
        self.assertIsNotNone(self.rig.await_command(back, ":qR#"))
        self.assertIsNotNone(
            self.rig.server_output.await_match(re.compile("stopped the RA move"), 2))


class Ending(RigCase):
    def test_sigterm_stops_the_moves_clients_started_and_exits_143(self):
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisPrimary, eight)
        self.scope.MoveAxis(TelescopeAxes.axisSecondary, eight)
        # The moves are written without an answer: the simulator logs them when it reads them.
        self.assertIsNotNone(self.rig.await_command(moved, ":mn#"))
        mark = self.rig.mark()
        self.assertEqual(128 + signal.SIGTERM, self.rig.stop_server(signal.SIGTERM))
        self.assertEqual({":qR#", ":qD#"}, set(self.rig.commands_since(mark)))

    def test_sigint_stops_a_goto_and_exits_130(self):
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 4.0) % 24, 60.0)
        mark = self.rig.mark()
        self.assertEqual(128 + signal.SIGINT, self.rig.stop_server(signal.SIGINT))
        self.assertEqual([":Q#"], self.rig.commands_since(mark))

    # A closed terminal or a reader gone ends the server as the other signals do.
    def test_sighup_stops_a_goto_and_exits_129(self):
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 4.0) % 24, 60.0)
        mark = self.rig.mark()
        self.assertEqual(128 + signal.SIGHUP, self.rig.stop_server(signal.SIGHUP))
        self.assertEqual([":Q#"], self.rig.commands_since(mark))

    def test_sigpipe_stops_a_jog_and_exits_141(self):
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisSecondary, eight)
        self.assertIsNotNone(self.rig.await_command(moved, ":mn#"))
        mark = self.rig.mark()
        self.assertEqual(128 + signal.SIGPIPE, self.rig.stop_server(signal.SIGPIPE))
        self.assertEqual([":qD#"], self.rig.commands_since(mark))

    def test_sigquit_stops_a_jog_and_exits_131(self):
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisSecondary, eight)
        self.assertIsNotNone(self.rig.await_command(moved, ":mn#"))
        mark = self.rig.mark()
        self.assertEqual(128 + signal.SIGQUIT, self.rig.stop_server(signal.SIGQUIT))
        self.assertEqual([":qD#"], self.rig.commands_since(mark))

    def test_the_last_client_gone_stops_its_jog_and_its_goto(self):
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisPrimary, eight)
        self.assertIsNotNone(self.rig.await_command(moved, ":me#"))
        mark = self.rig.mark()
        self.scope.Connected = False
        self.assertIsNotNone(self.rig.await_command(mark, ":qR#"))
        self.assertEqual([":qR#"], self.rig.commands_since(mark))
        self.scope.Connected = True
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 4.0) % 24, 60.0)
        mark = self.rig.mark()
        self.scope.Connected = False
        self.assertIsNotNone(self.rig.await_command(mark, ":Q#"))
        self.assertEqual([":Q#"], self.rig.commands_since(mark))
        self.assertIsNotNone(self.rig.server_output.await_match(re.compile("stopped the slew"), 2))


class SilentPolls(RigCase):
    # The first two position reads after the link get no answer.
    sim_args = ("--fault", "silence@:GEP#/2")
    track = False

    def test_a_failed_poll_is_a_driver_error_never_the_last_value(self):
        status, body = self.rig.get("rightascension")
        self.assertEqual(0x501, body["ErrorNumber"])
        self.assertIn("did not", body["ErrorMessage"])
        self.assertTrue(self.rig.await_condition(
            lambda: self.rig.get("rightascension")[1]["ErrorNumber"] == 0, 5))
        self.assertTrue(self.scope.Connected)


class VanishingPort(RigCase):
    # The port goes away as the goto is sent.
    sim_args = ("--fault", "vanish@:MS1#")

    def test_a_port_gone_during_a_command_is_said_in_the_ports_words_once(self):
        ra = (self.scope.SiderealTime + 4.0) % 24
        status, body = self.rig.put("slewtocoordinatesasync", RightAscension=str(ra),
                                    Declination="60")
        message = body["ErrorMessage"]
        self.assertNotEqual(0, body["ErrorNumber"])
        self.assertIn(f"the serial device {self.rig.device} went away during", message)
        self.assertEqual(1, message.count("went away"), message)


class SilentClients(RigCase):
    """Clients that vanish without a word: their jog is stopped after 5 s of
    silence, their hold on the mount lapses after 30 s."""
    connect = False

    def test_a_silent_clients_moveaxis_is_stopped_while_others_poll(self):
        self.rig.put("connected", Connected="true", ClientID="5")
        self.rig.put("connected", Connected="true", ClientID="6")
        eight = self.scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        moved = self.rig.mark()
        self.rig.put("moveaxis", Axis="0", Rate=str(eight), ClientID="5")
        started = self.rig.await_command(moved, ":me#")
        self.assertIsNotNone(started)
        stopped = None
        while stopped is None and time.time() - started < 9:
            self.assertEqual(0, self.rig.get("rightascension", ClientID="6")[1]["ErrorNumber"])
            stopped = self.rig.await_command(moved, ":qR#", within=0.5)
        self.assertIsNotNone(stopped)
        self.assertTrue(4.8 < stopped - started < 6.5, stopped - started)
        self.assertIsNotNone(self.rig.server_output.await_match(re.compile(
            "client 5 sent nothing for 5 s: its MoveAxis on the RA axis stopped"), 2))
        # The other client still holds the link.
        self.assertTrue(self.rig.get("connected", ClientID="6")[1]["Value"])

    def test_a_vanished_clients_hold_lapses_and_the_last_one_closes_the_link(self):
        self.rig.put("connected", Connected="true", ClientID="7")
        self.assertTrue(self.rig.get("connected")[1]["Value"])
        said = self.rig.server_output.await_match(re.compile(
            r"client 7 sent nothing for 30 s: its hold on the mount lapsed \(the last one: "
            r"the link closes\)"), 40)
        self.assertIsNotNone(said)
        self.assertTrue(self.rig.await_condition(
            lambda: not self.rig.get("connected")[1]["Value"], 3))
