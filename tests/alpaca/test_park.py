"""Park and unpark, asynchronous; the search for zero; what a parked mount refuses."""
from alpaca.exceptions import NotImplementedException, ParkedException
from alpaca.telescope import GuideDirections, TelescopeAxes

from alpaca_rig import RigCase

# While parked, each of these is InvalidWhileParked and sends nothing that moves.
PARKED_REFUSALS = {
    "slew": lambda s: s.SlewToCoordinatesAsync(1.0, 40.0),
    "sync": lambda s: s.SyncToCoordinates(1.0, 40.0),
    "pulse": lambda s: s.PulseGuide(GuideDirections.guideNorth, 100),
    "move": lambda s: s.MoveAxis(TelescopeAxes.axisPrimary, s.AxisRates(TelescopeAxes.axisPrimary)[0].Maximum),
    "abort": lambda s: s.AbortSlew(),
    "find home": lambda s: s.FindHome(),
}
MOVES = (":MS1#", ":CM#", ":mn#", ":ms#", ":me#", ":mw#", ":MSH#", ":Q#")


class Park(RigCase):
    def test_park_is_asynchronous_and_at_park_waits_for_the_mount(self):
        mark = self.rig.mark()
        self.scope.Park()
        self.assertTrue(self.scope.Slewing)
        self.assertFalse(self.scope.AtPark)
        self.assertTrue(self.rig.await_condition(lambda: self.scope.AtPark, 15))
        self.assertFalse(self.scope.Slewing)
        self.assertEqual([":MP1#"], self.rig.commands_since(mark))
        mark = self.rig.mark()
        self.scope.Park()
        self.assertEqual([], self.rig.commands_since(mark))
        self.scope.Unpark()
        self.assertFalse(self.scope.AtPark)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Slewing, 10))
        self.assertEqual([":MP0#"], self.rig.commands_since(mark))
        self.scope.Unpark()
        self.assertEqual([":MP0#"], self.rig.commands_since(mark))

    def test_find_home_is_the_search_for_the_mechanical_zero(self):
        self.scope.SlewToCoordinatesAsync((self.scope.SiderealTime + 1.0) % 24, 50.0)
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Slewing, 15))
        self.assertFalse(self.scope.AtHome)
        mark = self.rig.mark()
        self.scope.FindHome()
        self.assertTrue(self.scope.Slewing)
        self.assertTrue(self.rig.await_condition(lambda: self.scope.AtHome, 20))
        self.assertEqual([":MSH#"], self.rig.commands_since(mark))
        with self.assertRaises(NotImplementedException):
            self.scope.SetPark()


class Parked(RigCase):
    sim_args = ("--start-parked",)

    def test_a_parked_mount_refuses_every_motion(self):
        self.assertTrue(self.scope.AtPark)
        for name, act in PARKED_REFUSALS.items():
            mark = self.rig.mark()
            with self.assertRaises(ParkedException, msg=name):
                act(self.scope)
            self.assertFalse([c for c in self.rig.commands_since(mark) if c in MOVES], name)
