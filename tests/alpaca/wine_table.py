"""The Linux suite's cases that tolvane-alpaca.exe runs under Wine, one table: the same
cases, the same rig, the server's port a COM port of Wine's linked to tolvane-sim's
terminal (alpaca_rig.WINE). Run as python -m unittest wine_table, in a prefix whose
services already run (wineboot --init with its own output): a service the server's first
start brings up inherits the server's pipes and keeps them open."""
import unittest

# (case, what it shows of the Windows build)
CASES = [
    ("test_link.SharedLink.test_the_link_is_open_from_the_first_connect_to_the_last_disconnect",
     "the link over the COM port, shared by clients"),
    ("test_pointing.Pointing.test_a_goto_sends_the_target_then_the_slew_and_is_followed_to_its_end",
     "a goto to its end"),
    ("test_tracking.Tracking.test_each_drive_rate_while_tracking", "the tracking rates"),
    ("test_park.Park.test_park_is_asynchronous_and_at_park_waits_for_the_mount",
     "park and unpark"),
    ("test_guiding.Guiding.test_pulses_last_their_duration_on_the_wire_on_both_axes_at_once",
     "a 500 ms pulse, 500 +- 20 ms on the wire"),
    ("test_guiding.Guiding.test_move_axis_at_the_seven_speeds_on_both_axes",
     "MoveAxis and its stop"),
    ("test_pointing.Refusals.test_a_refused_goto_is_a_driver_error_with_the_reason_and_nothing_moves",
     "a refused goto's error number and reason"),
    ("test_link.SharedLink.test_a_lost_line_is_not_connected_then_linked_again_by_itself",
     "the port pulled and back"),
    ("test_link.Ending.test_sigint_stops_a_goto_and_exits_130",
     "the console's Ctrl-C stopping a slew"),
    ("test_management.Management.test_discovery_finds_the_server_on_loopback",
     "Alpaca discovery"),
    ("test_network.OneServerPerAddress."
     "test_a_second_server_on_the_address_fails_and_every_request_reaches_the_first",
     "a second server on the address fails to bind; the first serves on"),
    ("test_network.SlowClients.test_abortslew_gets_through_while_slow_clients_hold_connections",
     "the door's WSAPoll over 160 slow connections, a worker free for AbortSlew"),
    ("test_network.SlowClients.test_a_request_not_whole_within_two_seconds_is_answered_408",
     "the door's read deadline on WSAPoll's time-out"),
    ("test_network.ForeignHosts."
     "test_addresses_localhost_this_computers_name_and_allowed_names_are_served",
     "the Host check takes the computer's own name"),
]


def load_tests(loader, tests, pattern):
    return unittest.TestSuite(loader.loadTestsFromName(case) for case, _ in CASES)
