"""Guide pulses and MoveAxis, both axes at once, timed on the wire."""
from alpaca.exceptions import (InvalidOperationException, InvalidValueException,
                               NotImplementedException)
from alpaca.telescope import GuideDirections, TelescopeAxes

from alpaca_rig import RigCase

SIDEREAL_DEGREES_PER_SECOND = 15.0410681 / 3600
MOVES = (":mn#", ":ms#", ":me#", ":mw#")


class Guiding(RigCase):
    def pulse_lengths(self, mark):
        """Milliseconds from each move to the stop of its axis, on the wire."""
        wire = self.rig.wire()[mark:]
        stops = {":mn#": ":qD#", ":ms#": ":qD#", ":me#": ":qR#", ":mw#": ":qR#"}
        lengths = {}
        for index, (start, command) in enumerate(wire):
            if command in stops:
                end = next(t for t, c in wire[index:] if c == stops[command])
                lengths[command] = (end - start) * 1000
        return lengths

    def test_pulses_last_their_duration_on_the_wire_on_both_axes_at_once(self):
        mark = self.rig.mark()
        self.scope.PulseGuide(GuideDirections.guideNorth, 500)
        self.scope.PulseGuide(GuideDirections.guideWest, 300)
        self.assertTrue(self.scope.IsPulseGuiding)
        with self.assertRaises(InvalidOperationException):
            self.scope.PulseGuide(GuideDirections.guideSouth, 100)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.IsPulseGuiding, 3))
        lengths = self.pulse_lengths(mark)
        self.assertAlmostEqual(500, lengths[":mn#"], delta=20)
        self.assertAlmostEqual(300, lengths[":mw#"], delta=20)
        self.assertEqual([":SR1#"], [c for c in self.rig.commands_since(mark)
                                     if c.startswith(":SR")][:1])

    def test_guide_values_out_of_range_are_invalid_and_nothing_is_sent(self):
        # The longest pulse is 30 s: 2^63-1 ms is refused, not cut to a blink.
        for direction, duration in ((4, 100), (-1, 100), (0, -1), (0, 30001), (2, 2**63 - 1)):
            mark = self.rig.mark()
            status, body = self.rig.put("pulseguide", Direction=str(direction),
                                        Duration=str(duration))
            self.assertEqual((200, 0x401), (status, body["ErrorNumber"]), (direction, duration))
            self.assertEqual([], self.rig.commands_since(mark))
        self.assertAlmostEqual(SIDEREAL_DEGREES_PER_SECOND, self.scope.GuideRateRightAscension)
        with self.assertRaises(NotImplementedException):
            self.scope.GuideRateDeclination = 0.001

    def test_a_pulse_while_slewing_is_an_invalid_operation(self):
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 3.0) % 24, 60.0)
        mark = self.rig.mark()
        with self.assertRaises(InvalidOperationException):
            self.scope.PulseGuide(GuideDirections.guideEast, 200)
        self.assertFalse([c for c in self.rig.commands_since(mark) if c in MOVES])

    def test_move_axis_at_the_seven_speeds_on_both_axes(self):
        rates = self.scope.AxisRates(TelescopeAxes.axisPrimary)
        self.assertEqual([1, 2, 8, 16, 64, 128, 256],
                         [round(r.Maximum / SIDEREAL_DEGREES_PER_SECOND) for r in rates])
        self.assertEqual([], list(self.scope.AxisRates(TelescopeAxes.axisTertiary)))
        eight = rates[2].Maximum
        mark = self.rig.mark()
        self.scope.MoveAxis(TelescopeAxes.axisPrimary, eight)
        self.scope.MoveAxis(TelescopeAxes.axisSecondary, -eight)
        self.assertTrue(self.scope.Slewing)
        self.scope.MoveAxis(TelescopeAxes.axisPrimary, 0)
        self.assertTrue(self.scope.Slewing)
        self.scope.MoveAxis(TelescopeAxes.axisSecondary, 0)
        self.assertFalse(self.scope.Slewing)
        self.assertEqual([":SR3#", ":me#", ":SR3#", ":ms#", ":qR#", ":qD#"],
                         self.rig.commands_since(mark))
        for axis, rate in ((TelescopeAxes.axisPrimary, eight * 1.5),
                           (TelescopeAxes.axisPrimary, float("inf"))):
            mark = self.rig.mark()
            with self.assertRaises(InvalidValueException, msg=rate):
                self.scope.MoveAxis(axis, rate)
            self.assertEqual([], self.rig.commands_since(mark))
        with self.assertRaises(NotImplementedException):
            self.scope.MoveAxis(TelescopeAxes.axisTertiary, eight)
