"""Slews, syncs, the abort, the targets and where the telescope points."""
import math
import time

from alpaca.exceptions import (DriverException, InvalidOperationException,
                               InvalidValueException, ValueNotSetException)
from alpaca.telescope import PierSide

from alpaca_rig import RigCase


class Pointing(RigCase):
    sim_args = ("--slew-speed", "60")

    def await_still(self, within=15):
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Slewing, within))

    def test_a_goto_sends_the_target_then_the_slew_and_is_followed_to_its_end(self):
        ra = (self.scope.SiderealTime + 1.0) % 24
        mark = self.rig.mark()
        self.scope.SlewToCoordinatesAsync(ra, 30.0)
        self.assertTrue(self.scope.Slewing)
        self.await_still()
        commands = self.rig.commands_since(mark)
        self.assertEqual(":MS1#", commands[2])
        self.assertTrue(commands[0].startswith(":SRA") and commands[1] == ":Sd+10800000#")
        self.assertAlmostEqual(ra, self.scope.RightAscension, places=3)
        self.assertAlmostEqual(30.0, self.scope.Declination, places=3)
        self.assertEqual((ra, 30.0), (self.scope.TargetRightAscension, self.scope.TargetDeclination))
        # East of the meridian the mount points beyond the pole: the tube west of the pier.
        self.assertEqual(PierSide.pierWest, self.scope.SideOfPier)
        self.assertEqual(PierSide.pierWest, self.scope.DestinationSideOfPier(ra, 30.0))
        self.assertEqual(PierSide.pierEast, self.scope.DestinationSideOfPier(
            (self.scope.SiderealTime - 2.0) % 24, 10.0))

    def test_sync_and_the_targets(self):
        with self.assertRaises(ValueNotSetException):
            self.scope.TargetRightAscension
        with self.assertRaises(ValueNotSetException):
            self.scope.SlewToTargetAsync()
        ra = (self.scope.SiderealTime + 0.5) % 24
        mark = self.rig.mark()
        self.scope.SyncToCoordinates(ra, 20.0)
        self.assertIn(":CM#", self.rig.commands_since(mark))
        self.assertEqual(20.0, self.scope.TargetDeclination)
        self.assertTrue(self.rig.await_condition(
            lambda: abs(self.scope.Declination - 20.0) < 1e-3, 3))
        self.scope.TargetRightAscension = (ra + 1.0) % 24
        self.scope.TargetDeclination = 25.0
        self.scope.SlewToTargetAsync()
        self.await_still()
        self.assertAlmostEqual(25.0, self.scope.Declination, places=3)

    def test_abort_stops_the_slew_alone_and_tracking_stays_on(self):
        mark = self.rig.mark()
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 3.0) % 24, 60.0)
        self.scope.AbortSlew()
        self.assertFalse(self.scope.Slewing)
        commands = self.rig.commands_since(mark)
        self.assertEqual(":Q#", commands[-1])
        self.assertNotIn(":ST0#", commands)
        self.assertTrue(self.rig.await_condition(lambda: self.scope.Tracking, 3))

    def test_slews_and_syncs_need_tracking_and_send_nothing_without_it(self):
        self.scope.Tracking = False
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Tracking, 3))
        ra = (self.scope.SiderealTime + 3.0) % 24
        self.scope.TargetRightAscension = ra
        self.scope.TargetDeclination = 50.0
        mark = self.rig.mark()
        for act in (lambda: self.scope.SlewToCoordinatesAsync(ra, 50.0),
                    self.scope.SlewToTargetAsync,
                    lambda: self.scope.SyncToCoordinates(ra, 50.0), self.scope.SyncToTarget):
            with self.assertRaises(InvalidOperationException) as refused:
                act()
            self.assertIn("Tracking is false", str(refused.exception))
        self.assertEqual([], self.rig.commands_since(mark))

    def test_the_right_ascension_reads_under_24_hours(self):
        self.scope.SyncToCoordinates(23.9999999999, 10.0)
        self.assertTrue(self.rig.await_condition(
            lambda: abs(self.scope.Declination - 10.0) < 1e-3, 3))
        hours = self.scope.RightAscension
        self.assertTrue(0.0 <= hours < 24.0, hours)

    def test_values_out_of_range_are_invalid_and_nothing_is_sent(self):
        ok = (self.scope.SiderealTime + 1.0) % 24
        for ra, dec in ((24.0, 0.0), (-0.1, 0.0), (math.nan, 0.0), (math.inf, 0.0),
                        (ok, 90.5), (ok, -91.0), (ok, math.nan), (ok, -math.inf)):
            for act in (self.scope.SlewToCoordinatesAsync, self.scope.SyncToCoordinates):
                mark = self.rig.mark()
                with self.assertRaises(InvalidValueException, msg=(act.__name__, ra, dec)):
                    act(ra, dec)
                self.assertEqual([], self.rig.commands_since(mark), (ra, dec))
        for name, value in (("TargetRightAscension", 24.0), ("TargetDeclination", -90.01),
                            ("SlewSettleTime", -1.0)):
            with self.assertRaises(InvalidValueException, msg=name):
                setattr(self.scope, name, value)

    def test_a_slew_while_one_runs_is_an_invalid_operation(self):
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 4.0) % 24, 50.0)
        mark = self.rig.mark()
        with self.assertRaises(InvalidOperationException):
            self.scope.SlewToCoordinatesAsync(1.0, 1.0)
        with self.assertRaises(InvalidOperationException):
            self.scope.SyncToCoordinates(1.0, 1.0)
        self.assertEqual([], self.rig.commands_since(mark))

    def test_the_settle_time_keeps_slewing_true_after_the_mount_stopped(self):
        self.scope.SlewSettleTime = 1.5
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 0.2) % 24, 40.0)
        # The mount reports the end of the slew on a status poll; the settle time follows it.
        self.assertTrue(self.rig.await_condition(
            lambda: abs(self.scope.Declination - 40.0) < 1e-3, 10))
        reached = time.monotonic()
        self.await_still()
        # The position is seen up to one poll (0.2 s) after the mount stopped.
        self.assertGreaterEqual(time.monotonic() - reached, 1.5 - 0.25)
        self.assertEqual(1.5, self.scope.SlewSettleTime)


class Refusals(RigCase):
    """The mount's refusals and the line's failures are 0x500 and up, with the plug-in's words."""

    sim_args = ("--slew-speed", "30", "--fault", "refuse@:MS1#/1")

    def test_a_refused_goto_is_a_driver_error_with_the_reason_and_nothing_moves(self):
        mark = self.rig.mark()
        with self.assertRaises(DriverException) as refused:
            self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 1.0) % 24, 10.0)
        self.assertGreaterEqual(refused.exception.number, 0x500)
        self.assertIn("rejected the slew", refused.exception.message)
        self.assertIn(":MS1#", self.rig.commands_since(mark))
        self.assertFalse(self.scope.Slewing)


class NoSite(RigCase):
    sim_args = ("--latitude", "0", "--longitude", "0", "--gps-state", "0")

    def test_without_a_site_slews_are_an_invalid_operation_before_any_motion(self):
        mark = self.rig.mark()
        with self.assertRaises(InvalidOperationException) as refused:
            self.scope.SlewToCoordinatesAsync(1.0, 10.0)
        self.assertIn("site", refused.exception.message)
        self.assertFalse([c for c in self.rig.commands_since(mark) if c.startswith(":MS")])
        with self.assertRaises(InvalidOperationException):
            self.scope.SiderealTime
