"""Tracking, the four drive rates and the RA offset as the mount's custom rate."""
from alpaca.exceptions import (InvalidOperationException, InvalidValueException,
                               NotImplementedException)
from alpaca.telescope import DriveRates

from alpaca_rig import RigCase

# Drive rate: what the mount is told while it tracks.
RATE_COMMANDS = [
    (DriveRates.driveSidereal, [":RT0#", ":ST1#"]),
    (DriveRates.driveLunar, [":RT1#"]),
    (DriveRates.driveSolar, [":RT2#"]),
    (DriveRates.driveKing, [":RT3#"]),
]


class Tracking(RigCase):
    track = False

    def test_after_the_link_the_rate_is_the_plugins_choice_king(self):
        self.assertEqual(DriveRates.driveKing, self.scope.TrackingRate)
        self.assertEqual(list(DriveRates), [DriveRates(r) for r in self.scope.TrackingRates])

    def test_tracking_on_and_off(self):
        mark = self.rig.mark()
        self.scope.Tracking = True
        self.assertTrue(self.scope.Tracking)
        self.scope.Tracking = False
        self.assertFalse(self.scope.Tracking)
        self.assertEqual([":RT3#", ":ST1#", ":ST0#"], self.rig.commands_since(mark))

    def test_each_drive_rate_while_tracking(self):
        self.scope.Tracking = True
        for rate, commands in RATE_COMMANDS:
            mark = self.rig.mark()
            self.scope.TrackingRate = rate
            self.assertEqual(commands, self.rig.commands_since(mark), rate)
            self.assertEqual(rate, self.scope.TrackingRate)
            self.assertTrue(self.scope.Tracking)

    def test_a_rate_chosen_while_still_waits_for_tracking(self):
        self.scope.Tracking = False
        mark = self.rig.mark()
        self.scope.TrackingRate = DriveRates.driveLunar
        self.assertEqual([], self.rig.commands_since(mark))
        self.assertFalse(self.scope.Tracking)
        self.scope.Tracking = True
        self.assertEqual([":RT1#", ":ST1#"], self.rig.commands_since(mark))

    def test_the_ra_offset_is_the_custom_ratio_on_sidereal_only(self):
        self.scope.Tracking = True
        with self.assertRaises(InvalidOperationException):
            self.scope.RightAscensionRate = -0.0365
        self.scope.TrackingRate = DriveRates.driveSidereal
        mark = self.rig.mark()
        self.scope.RightAscensionRate = -0.0365
        self.assertEqual([":RR09635#", ":RT4#"], self.rig.commands_since(mark))
        self.assertEqual(DriveRates.driveSidereal, self.scope.TrackingRate)
        self.assertAlmostEqual(-0.0365, self.scope.RightAscensionRate)
        mark = self.rig.mark()
        self.scope.RightAscensionRate = 0.0
        self.assertEqual([":RT0#", ":ST1#"], self.rig.commands_since(mark))
        for value in (-1.0, 9.0, float("nan")):
            mark = self.rig.mark()
            with self.assertRaises(InvalidValueException, msg=value):
                self.scope.RightAscensionRate = value
            self.assertEqual([], self.rig.commands_since(mark))

    def test_the_mount_has_no_dec_rate(self):
        self.assertEqual(0.0, self.scope.DeclinationRate)
        self.scope.DeclinationRate = 0.0
        with self.assertRaises(NotImplementedException):
            self.scope.DeclinationRate = 0.5
        self.assertEqual(0x401, self.rig.put("trackingrate", TrackingRate="4")[1]["ErrorNumber"])
