"""Each can… is true exactly when its member works; the members offered not are NotImplemented."""
from alpaca.exceptions import NotImplementedException
from alpaca.telescope import PierSide, TelescopeAxes

from alpaca_rig import RigCase

NOT_OFFERED = {
    "CanSetDeclinationRate": lambda s: setattr(s, "DeclinationRate", 1.0),
    "CanSetGuideRates": lambda s: setattr(s, "GuideRateRightAscension", 0.001),
    "CanSetPark": lambda s: s.SetPark(),
    "CanSetPierSide": lambda s: setattr(s, "SideOfPier", PierSide.pierEast),
    "CanSlew": lambda s: s.SlewToCoordinates(1.0, 1.0),
    "CanSlewAltAz": lambda s: s.SlewToAltAz(10.0, 40.0),
    "CanSlewAltAzAsync": lambda s: s.SlewToAltAzAsync(10.0, 40.0),
    "CanSyncAltAz": lambda s: s.SyncToAltAz(10.0, 40.0),
}
OFFERED = {
    "CanFindHome", "CanPark", "CanPulseGuide", "CanSetRightAscensionRate", "CanSetTracking",
    "CanSlewAsync", "CanSync", "CanUnpark",
}


class Capabilities(RigCase):
    def test_each_can_is_true_exactly_when_its_member_works(self):
        for name, act in NOT_OFFERED.items():
            self.assertFalse(getattr(self.scope, name), name)
            with self.assertRaises(NotImplementedException, msg=name):
                act(self.scope)
        for name in OFFERED:
            self.assertTrue(getattr(self.scope, name), name)
        self.assertEqual([True, True, False],
                         [self.scope.CanMoveAxis(axis) for axis in TelescopeAxes])

    def test_identity_and_device_state(self):
        self.assertEqual(4, self.scope.InterfaceVersion)
        self.assertEqual([], self.scope.SupportedActions)
        self.assertIn("CEM120", self.scope.Description)
        names = {item["Name"] for item in self.scope.DeviceState}
        self.assertTrue({"RightAscension", "Declination", "Slewing", "Tracking", "AtPark",
                         "IsPulseGuiding", "SiderealTime", "UTCDate"} <= names)
        for member in ("aperturearea", "commandblind"):
            verb = self.rig.get if member == "aperturearea" else self.rig.put
            self.assertEqual(0x400, verb(member)[1]["ErrorNumber"], member)
