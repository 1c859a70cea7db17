"""Every ITelescopeV4 member tried as ASCOM's conformance checker tries it: good
values through alpyca, bad values (out of range, NaN, wrong type, missing, wrong
case) and each state precondition (not connected, parked, slewing) over plain
HTTP. Writes docs/alpaca-conformance.md, one row a member; a fail row fails."""
import math
import os

from alpaca.telescope import GuideDirections, TelescopeAxes

from alpaca_rig import RigCase

TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "alpaca-conformance.md")

NOT_IMPLEMENTED, INVALID_VALUE, VALUE_NOT_SET = 0x400, 0x401, 0x402
NOT_CONNECTED, PARKED, INVALID_OPERATION = 0x407, 0x408, 0x40B


# ---- what a step expects ----
def ok(value=None):
    """Success; with value, a test of the Value."""
    return ("ok", value)


def error(number):
    return ("error", number)


HTTP400 = ("http", 400)


def is_bool(v):
    return isinstance(v, bool)


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def hours(v):
    return is_number(v) and 0.0 <= v < 24.0


def degrees(limit):
    return lambda v: is_number(v) and -limit <= v <= limit


def one_of(*allowed):
    return lambda v: v in allowed


def text(v):
    return isinstance(v, str) and v != ""


# ---- the members ----
# name: (what ASCOM requires, needs the link, {phase: [(label, verb, params, expect)]}).
# Parameters may be a function of the run (ctx) for values that depend on the sky.
def ra_ahead(ctx, by=3.0):
    return (ctx.sidereal + by) % 24


def slew_steps(member, with_coordinates):
    def coordinates(ra=None, dec=50.0):
        return lambda ctx: {"RightAscension": ra_ahead(ctx) if ra is None else ra,
                            "Declination": dec}
    good = coordinates() if with_coordinates else {}
    steps = {
        "untracked": [("tracking false", "PUT", good, error(INVALID_OPERATION))],
        "parked": [("parked", "PUT", good, error(PARKED))],
    }
    if with_coordinates:
        steps["linked"] = [
            ("RA 24", "PUT", coordinates(ra=24.0), error(INVALID_VALUE)),
            ("RA -1", "PUT", coordinates(ra=-1.0), error(INVALID_VALUE)),
            ("Dec 91", "PUT", coordinates(dec=91.0), error(INVALID_VALUE)),
            ("RA NaN", "PUT", coordinates(ra="NaN"), error(INVALID_VALUE)),
            ("RA abc", "PUT", coordinates(ra="abc"), HTTP400),
            ("Dec missing", "PUT", lambda ctx: {"RightAscension": ra_ahead(ctx)}, HTTP400),
        ]
    return steps


MEMBERS = {
    # ---- common to every device ----
    "Action": ("unknown action: ActionNotImplemented (0x40C); Action missing: 400", False, {
        "linked": [("unknown", "PUT", {"Action": "nosuch", "Parameters": ""}, error(0x40C)),
                   ("missing", "PUT", {"Parameters": ""}, HTTP400)]}),
    "CommandBlind": ("NotImplemented allowed", False, {
        "linked": [("raw", "PUT", {"Command": ":GEP#", "Raw": "true"}, error(NOT_IMPLEMENTED))]}),
    "CommandBool": ("NotImplemented allowed", False, {
        "linked": [("raw", "PUT", {"Command": ":GEP#", "Raw": "true"}, error(NOT_IMPLEMENTED))]}),
    "CommandString": ("NotImplemented allowed", False, {
        "linked": [("raw", "PUT", {"Command": ":GEP#", "Raw": "true"}, error(NOT_IMPLEMENTED))]}),
    "Connected": ("get/put; a value not true/false: 400", False, {
        "unlinked": [("get", "GET", {}, ok(lambda v: v is False))],
        "linked": [("get", "GET", {}, ok(lambda v: v is True)),
                   ("maybe", "PUT", {"Connected": "maybe"}, HTTP400),
                   ("wrong case", "PUT", {"connected": "TRUE"}, ok())]}),
    "Connecting": ("false once Connect has finished", False, {
        "linked": [("get", "GET", {}, ok(lambda v: v is False))]}),
    "Connect": ("asynchronous (Platform 7)", False, {"linked": [("again", "PUT", {}, ok())]}),
    "Disconnect": ("asynchronous (Platform 7)", False, {"end": [("disconnect", "PUT", {}, ok())]}),
    "Description": ("text", False, {"unlinked": [("get", "GET", {}, ok(text))]}),
    "DeviceState": ("list of {Name, Value}; NotConnected unconnected", True, {
        "linked": [("get", "GET", {}, ok(lambda v: isinstance(v, list) and all(
            set(item) == {"Name", "Value"} for item in v)))]}),
    "DriverInfo": ("text", False, {"unlinked": [("get", "GET", {}, ok(text))]}),
    "DriverVersion": ("text", False, {"unlinked": [("get", "GET", {}, ok(text))]}),
    "InterfaceVersion": ("4", False, {"unlinked": [("get", "GET", {}, ok(one_of(4)))]}),
    "Name": ("text", False, {"unlinked": [("get", "GET", {}, ok(text))]}),
    "SupportedActions": ("list of text", False, {
        "unlinked": [("get", "GET", {}, ok(lambda v: isinstance(v, list)))]}),
    # ---- ITelescopeV4 ----
    "AbortSlew": ("stops a slew; InvalidWhileParked at the park", True, {
        "linked": [("at rest", "PUT", {}, ok())],
        "parked": [("parked", "PUT", {}, error(PARKED))]}),
    "AlignmentMode": ("0, 1 or 2", False, {"linked": [("get", "GET", {}, ok(one_of(0, 1, 2)))]}),
    "Altitude": ("degrees, -90 to 90", True, {"linked": [("get", "GET", {}, ok(degrees(90)))]}),
    "ApertureArea": ("NotImplemented unless configured", False, {
        "linked": [("get", "GET", {}, error(NOT_IMPLEMENTED))]}),
    "ApertureDiameter": ("NotImplemented unless configured", False, {
        "linked": [("get", "GET", {}, error(NOT_IMPLEMENTED))]}),
    "AtHome": ("boolean", True, {"linked": [("get", "GET", {}, ok(is_bool))]}),
    "AtPark": ("boolean; true parked", True, {
        "linked": [("get", "GET", {}, ok(lambda v: v is False))],
        "parked": [("parked", "GET", {}, ok(lambda v: v is True))]}),
    "AxisRates": ("list of {Minimum, Maximum}; axis 3: InvalidValue", False, {
        "linked": [("axis 0", "GET", {"Axis": 0}, ok(lambda v: v and all(
                       0 <= r["Minimum"] <= r["Maximum"] for r in v))),
                   ("axis 2", "GET", {"Axis": 2}, ok(lambda v: v == [])),
                   ("axis 3", "GET", {"Axis": 3}, error(INVALID_VALUE)),
                   ("axis x", "GET", {"Axis": "x"}, HTTP400),
                   ("missing", "GET", {}, HTTP400)]}),
    "Azimuth": ("degrees, 0 to 360", True, {
        "linked": [("get", "GET", {}, ok(lambda v: is_number(v) and 0 <= v <= 360))]}),
    "CanFindHome": ("FindHome works", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanMoveAxis": ("true for 0 and 1 here; axis 3: InvalidValue", False, {
        "linked": [("axis 0", "GET", {"Axis": 0}, ok(one_of(True))),
                   ("axis 1", "GET", {"Axis": 1}, ok(one_of(True))),
                   ("axis 2", "GET", {"Axis": 2}, ok(one_of(False))),
                   ("axis 3", "GET", {"Axis": 3}, error(INVALID_VALUE))]}),
    "CanPark": ("Park works", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanPulseGuide": ("PulseGuide works", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanSetDeclinationRate": ("false: DeclinationRate writes refused", False, {
        "linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSetGuideRates": ("false: guide rate writes NotImplemented", False, {
        "linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSetPark": ("false: SetPark NotImplemented", False, {
        "linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSetPierSide": ("false: SideOfPier writes NotImplemented", False, {
        "linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSetRightAscensionRate": ("true: RightAscensionRate writes work", False, {
        "linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanSetTracking": ("true: Tracking writes work", False, {
        "linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanSlew": ("false: the synchronous slews NotImplemented", False, {
        "linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSlewAltAz": ("false", False, {"linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSlewAltAzAsync": ("false", False, {"linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanSlewAsync": ("true", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanSync": ("true", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "CanSyncAltAz": ("false", False, {"linked": [("get", "GET", {}, ok(one_of(False)))]}),
    "CanUnpark": ("true", False, {"linked": [("get", "GET", {}, ok(one_of(True)))]}),
    "Declination": ("degrees, -90 to 90", True, {"linked": [("get", "GET", {}, ok(degrees(90)))]}),
    "DeclinationRate": ("0 without Dec tracking; another value refused", True, {
        "linked": [("get", "GET", {}, ok(one_of(0, 0.0))),
                   ("put 0", "PUT", {"DeclinationRate": 0}, ok()),
                   ("put 1", "PUT", {"DeclinationRate": 1}, error(NOT_IMPLEMENTED)),
                   ("put abc", "PUT", {"DeclinationRate": "abc"}, HTTP400)]}),
    "DestinationSideOfPier": ("0 or 1 for a good target; RA 25: InvalidValue", True, {
        "linked": [("good", "GET", lambda ctx: {"RightAscension": ra_ahead(ctx), "Declination": 40},
                    ok(one_of(0, 1))),
                   ("RA 25", "GET", {"RightAscension": 25, "Declination": 40},
                    error(INVALID_VALUE)),
                   ("Dec missing", "GET", {"RightAscension": 1}, HTTP400)]}),
    "DoesRefraction": ("boolean; a write not offered: NotImplemented", True, {
        "linked": [("get", "GET", {}, ok(is_bool)),
                   ("put", "PUT", {"DoesRefraction": "true"}, error(NOT_IMPLEMENTED)),
                   ("put maybe", "PUT", {"DoesRefraction": "maybe"}, HTTP400)]}),
    "EquatorialSystem": ("0 to 4", False, {"linked": [("get", "GET", {}, ok(one_of(0, 1, 2, 3, 4)))]}),
    "FindHome": ("asynchronous; InvalidWhileParked at the park", True, {
        "parked": [("parked", "PUT", {}, error(PARKED))]}),
    "FocalLength": ("NotImplemented unless configured", False, {
        "linked": [("get", "GET", {}, error(NOT_IMPLEMENTED))]}),
    "GuideRateDeclination": ("degrees/s; write NotImplemented when CanSetGuideRates false", True, {
        "linked": [("get", "GET", {}, ok(lambda v: is_number(v) and v > 0)),
                   ("put", "PUT", {"GuideRateDeclination": 0.004}, error(NOT_IMPLEMENTED))]}),
    "GuideRateRightAscension": ("degrees/s; write NotImplemented when CanSetGuideRates false",
                                True, {
        "linked": [("get", "GET", {}, ok(lambda v: is_number(v) and v > 0)),
                   ("put", "PUT", {"GuideRateRightAscension": 0.004}, error(NOT_IMPLEMENTED))]}),
    "IsPulseGuiding": ("boolean", True, {"linked": [("get", "GET", {}, ok(is_bool))]}),
    "MoveAxis": ("rate inside AxisRates; else InvalidValue; parked: InvalidWhileParked", True, {
        "linked": [("rate 0", "PUT", {"Axis": 0, "Rate": 0}, ok()),
                   ("rate 99", "PUT", {"Axis": 0, "Rate": 99}, error(INVALID_VALUE)),
                   ("rate NaN", "PUT", {"Axis": 0, "Rate": "NaN"}, error(INVALID_VALUE)),
                   ("axis 2", "PUT", {"Axis": 2, "Rate": 0}, error(NOT_IMPLEMENTED)),
                   ("axis 3", "PUT", {"Axis": 3, "Rate": 0}, error(INVALID_VALUE)),
                   ("rate missing", "PUT", {"Axis": 0}, HTTP400),
                   ("wrong case", "PUT", {"axis": 1, "rate": 0}, ok())],
        "parked": [("parked", "PUT", {"Axis": 0, "Rate": 0}, error(PARKED))]}),
    "Park": ("asynchronous; parking a parked mount is no error", True, {
        "parked": [("again", "PUT", {}, ok())]}),
    "PulseGuide": ("direction 0-3, duration 0 up to a stated maximum; parked: "
                   "InvalidWhileParked; slewing: InvalidOperation", True, {
        "linked": [("direction 4", "PUT", {"Direction": 4, "Duration": 10}, error(INVALID_VALUE)),
                   ("duration -1", "PUT", {"Direction": 0, "Duration": -1}, error(INVALID_VALUE)),
                   ("duration 2^63-1", "PUT", {"Direction": 0, "Duration": 2**63 - 1},
                    error(INVALID_VALUE)),
                   ("duration 1.5", "PUT", {"Direction": 0, "Duration": "1.5"}, HTTP400),
                   ("duration missing", "PUT", {"Direction": 0}, HTTP400)],
        "parked": [("parked", "PUT", {"Direction": 0, "Duration": 10}, error(PARKED))],
        "slewing": [("slewing", "PUT", {"Direction": 0, "Duration": 10},
                     error(INVALID_OPERATION))]}),
    "RightAscension": ("hours, 0 <= RA < 24", True, {"linked": [("get", "GET", {}, ok(hours))]}),
    "RightAscensionRate": ("seconds of RA per sidereal second, on sidereal only (else "
                           "InvalidOperation); NaN: InvalidValue", True, {
        "linked": [("get", "GET", {}, ok(is_number)),
                   ("put NaN", "PUT", {"RightAscensionRate": "NaN"}, error(INVALID_VALUE)),
                   ("put abc", "PUT", {"RightAscensionRate": "abc"}, HTTP400),
                   ("put 0 on King", "PUT", {"RightAscensionRate": 0}, error(INVALID_OPERATION))],
        "end": [("put 0 on sidereal", "PUT", {"RightAscensionRate": 0}, ok())]}),
    "SetPark": ("NotImplemented when CanSetPark false", False, {
        "linked": [("put", "PUT", {}, error(NOT_IMPLEMENTED))]}),
    "SideOfPier": ("0, 1 or -1; a write NotImplemented when CanSetPierSide false", True, {
        "linked": [("get", "GET", {}, ok(one_of(-1, 0, 1))),
                   ("put", "PUT", {"SideOfPier": 0}, error(NOT_IMPLEMENTED))]}),
    "SiderealTime": ("hours, 0 <= LST < 24", True, {"linked": [("get", "GET", {}, ok(hours))]}),
    "SiteElevation": ("metres -300 to 10000; the stored value", False, {
        "linked": [("get", "GET", {}, ok(is_number)),
                   ("put 10001", "PUT", {"SiteElevation": 10001}, error(INVALID_VALUE)),
                   ("put NaN", "PUT", {"SiteElevation": "NaN"}, error(INVALID_VALUE)),
                   ("put 120", "PUT", {"SiteElevation": 120}, ok()),
                   ("reads 120", "GET", {}, ok(one_of(120, 120.0)))]}),
    "SiteLatitude": ("degrees -90 to 90; 91: InvalidValue", True, {
        "linked": [("get", "GET", {}, ok(degrees(90))),
                   ("put 91", "PUT", {"SiteLatitude": 91}, error(INVALID_VALUE)),
                   ("put NaN", "PUT", {"SiteLatitude": "NaN"}, error(INVALID_VALUE)),
                   ("put 3junk", "PUT", {"SiteLatitude": "3junk"}, HTTP400)]}),
    "SiteLongitude": ("degrees -180 to 180; 181: InvalidValue", True, {
        "linked": [("get", "GET", {}, ok(degrees(180))),
                   ("put 181", "PUT", {"SiteLongitude": 181}, error(INVALID_VALUE)),
                   ("put missing", "PUT", {}, HTTP400)]}),
    "Slewing": ("boolean; true while a slew runs", True, {
        "linked": [("at rest", "GET", {}, ok(lambda v: v is False))],
        "slewing": [("slewing", "GET", {}, ok(lambda v: v is True))]}),
    "SlewSettleTime": ("seconds >= 0; negative: InvalidValue", False, {
        "linked": [("put 0", "PUT", {"SlewSettleTime": 0}, ok()),
                   ("get", "GET", {}, ok(one_of(0, 0.0))),
                   ("put -1", "PUT", {"SlewSettleTime": -1}, error(INVALID_VALUE))]}),
    "SlewToAltAz": ("NotImplemented when CanSlewAltAz false", False, {
        "linked": [("put", "PUT", {"Azimuth": 10, "Altitude": 40}, error(NOT_IMPLEMENTED))]}),
    "SlewToAltAzAsync": ("NotImplemented when CanSlewAltAzAsync false", False, {
        "linked": [("put", "PUT", {"Azimuth": 10, "Altitude": 40}, error(NOT_IMPLEMENTED))]}),
    "SlewToCoordinates": ("NotImplemented when CanSlew false", False, {
        "linked": [("put", "PUT", {"RightAscension": 1, "Declination": 40},
                    error(NOT_IMPLEMENTED))]}),
    "SlewToCoordinatesAsync": ("RA 0-24, Dec ±90, else InvalidValue; Tracking false: "
                               "InvalidOperation; parked: InvalidWhileParked; nothing sent",
                               True, slew_steps("slewtocoordinatesasync", True)),
    "SlewToTarget": ("NotImplemented when CanSlew false", False, {
        "linked": [("put", "PUT", {}, error(NOT_IMPLEMENTED))]}),
    "SlewToTargetAsync": ("the targets; Tracking false: InvalidOperation; parked: "
                          "InvalidWhileParked", True, slew_steps("slewtotargetasync", False)),
    "SyncToAltAz": ("NotImplemented when CanSyncAltAz false", False, {
        "linked": [("put", "PUT", {"Azimuth": 10, "Altitude": 40}, error(NOT_IMPLEMENTED))]}),
    "SyncToCoordinates": ("as SlewToCoordinatesAsync; slewing: InvalidOperation", True, {
        **slew_steps("synctocoordinates", True),
        "slewing": [("slewing", "PUT", lambda ctx: {"RightAscension": ra_ahead(ctx),
                                                    "Declination": 50}, error(INVALID_OPERATION))]}),
    "SyncToTarget": ("the targets; Tracking false: InvalidOperation; parked: InvalidWhileParked",
                     True, slew_steps("synctotarget", False)),
    "TargetDeclination": ("ValueNotSet before a write; ±90, else InvalidValue", False, {
        "unlinked": [("unset", "GET", {}, error(VALUE_NOT_SET))],
        "linked": [("put 91", "PUT", {"TargetDeclination": 91}, error(INVALID_VALUE)),
                   ("put NaN", "PUT", {"TargetDeclination": "NaN"}, error(INVALID_VALUE)),
                   ("put 0x1p3", "PUT", {"TargetDeclination": "0x1p3"}, HTTP400),
                   ("put 50", "PUT", {"TargetDeclination": 50}, ok()),
                   ("reads 50", "GET", {}, ok(one_of(50, 50.0)))]}),
    "TargetRightAscension": ("ValueNotSet before a write; 0-24, else InvalidValue", False, {
        "unlinked": [("unset", "GET", {}, error(VALUE_NOT_SET))],
        "linked": [("put 24", "PUT", {"TargetRightAscension": 24}, error(INVALID_VALUE)),
                   ("put -1", "PUT", {"TargetRightAscension": -1}, error(INVALID_VALUE)),
                   ("put good", "PUT", lambda ctx: {"TargetRightAscension": ra_ahead(ctx)}, ok()),
                   ("reads it", "GET", {}, ok(hours))]}),
    "Tracking": ("get/put; a value not true/false: 400; parked: a write refused", True, {
        "linked": [("get", "GET", {}, ok(is_bool)),
                   ("put maybe", "PUT", {"Tracking": "maybe"}, HTTP400),
                   ("put TRUE", "PUT", {"Tracking": "TRUE"}, ok()),
                   ("reads true", "GET", {}, ok(one_of(True)))],
        "parked": [("put true", "PUT", {"Tracking": "true"}, error(PARKED))]}),
    "TrackingRate": ("one of TrackingRates; 9: InvalidValue", True, {
        "linked": [("get", "GET", {}, ok(one_of(0, 1, 2, 3))),
                   ("put 9", "PUT", {"TrackingRate": 9}, error(INVALID_VALUE)),
                   ("put x", "PUT", {"TrackingRate": "x"}, HTTP400),
                   ("put 0", "PUT", {"TrackingRate": 0}, ok())]}),
    "TrackingRates": ("the rates offered", False, {
        "linked": [("get", "GET", {}, ok(lambda v: isinstance(v, list) and 0 in v))]}),
    "UTCDate": ("ISO 8601 UTC; a date that does not parse: 400; the mount's range checked whole",
                True, {
        "linked": [("get", "GET", {}, ok(text)),
                   ("put yesterday", "PUT", {"UTCDate": "yesterday"}, HTTP400),
                   ("put 1601", "PUT", {"UTCDate": "1601-01-01T00:00:00Z"}, error(INVALID_VALUE)),
                   ("put 02-30", "PUT", {"UTCDate": "2027-02-30T00:00:00Z"}, HTTP400)]}),
    "Unpark": ("asynchronous; unparking an unparked mount is no error", True, {
        "linked": [("not parked", "PUT", {}, ok())]}),
}

# Good values through alpyca, the checker's own client: properties read, methods called.
ALPYCA_READS = [
    "Connected", "Description", "DriverInfo", "DriverVersion", "InterfaceVersion", "Name",
    "SupportedActions", "AlignmentMode", "Altitude", "AtHome", "AtPark", "Azimuth", "CanFindHome",
    "CanPark", "CanPulseGuide", "CanSetDeclinationRate", "CanSetGuideRates", "CanSetPark",
    "CanSetPierSide", "CanSetRightAscensionRate", "CanSetTracking", "CanSlew", "CanSlewAltAz",
    "CanSlewAltAzAsync", "CanSlewAsync", "CanSync", "CanSyncAltAz", "CanUnpark", "Declination",
    "DeclinationRate", "DoesRefraction", "EquatorialSystem", "GuideRateDeclination",
    "GuideRateRightAscension", "IsPulseGuiding", "RightAscension", "RightAscensionRate",
    "SideOfPier", "SiderealTime", "SiteElevation", "SiteLatitude", "SiteLongitude", "Slewing",
    "SlewSettleTime", "Tracking", "TrackingRate", "TrackingRates", "UTCDate", "DeviceState",
    "Connecting",
]


def shown(value):
    """A Value as the table shows it, the same from run to run."""
    if isinstance(value, bool) or isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return "a number"
    if isinstance(value, str):
        return "a text"
    return f"a list of {len(value)}" if isinstance(value, list) else type(value).__name__


class Context:
    sidereal = 0.0


class Conformance(RigCase):
    # Slow enough that a slew is still running while the slewing checks are made.
    sim_args = ("--slew-speed", "8")
    connect = False

    def setUp(self):
        super().setUp()
        self.ctx = Context()
        self.results = {name: [] for name in MEMBERS}  # (label, passed, what it did)

    # ---- one step ----
    def step(self, name, phase, label, verb, params, expect):
        params = params(self.ctx) if callable(params) else params
        call = self.rig.get if verb == "GET" else self.rig.put
        status, body = call(name.lower(), **{k: str(v) for k, v in params.items()})
        if status != 200:
            did = f"HTTP {status}"
        elif body["ErrorNumber"]:
            did = f"0x{body['ErrorNumber']:X}"
        else:
            did = "ok" if "Value" not in body else f"ok, {shown(body['Value'])}"
        kind, want = expect
        if kind == "http":
            passed = status == want and isinstance(body, str) and body.strip() != ""
            wanted = f"HTTP {want} with a text"
        elif kind == "error":
            passed = status == 200 and body["ErrorNumber"] == want and body["ErrorMessage"] != ""
            wanted = f"0x{want:X} with a message"
        else:
            passed = status == 200 and body["ErrorNumber"] == 0 and (
                want is None or want(body.get("Value")))
            wanted = "success" + (" with a fitting Value" if want else "")
        where = f"{phase}: " if phase not in ("linked",) else ""
        self.results[name].append(
            (passed, f"{where}{label} → {did}" + ("" if passed else f" (wanted {wanted})")))

    def phase(self, phase):
        for name, (_, _, steps) in MEMBERS.items():
            for label, verb, params, expect in steps.get(phase, []):
                self.step(name, phase, label, verb, params, expect)

    def unlinked_phase(self):
        self.phase("unlinked")
        for name, (_, needs_link, steps) in MEMBERS.items():
            if not needs_link:
                continue
            label, verb, params, _ = next(
                (s for phase in ("linked", "parked", "untracked", "slewing")
                 for s in steps.get(phase, [])), (None, "GET", {}, None))
            self.step(name, "not connected", "any", verb, params, error(NOT_CONNECTED))

    def alpyca_reads(self):
        for name in ALPYCA_READS:
            try:
                getattr(self.scope, name)
                self.results[name].append((True, "alpyca reads it"))
            except Exception as failure:  # the checker's client refused the answer
                self.results[name].append((False, f"alpyca: {failure}"))

    def alpyca_calls(self):
        scope = self.scope
        eight = scope.AxisRates(TelescopeAxes.axisPrimary)[2].Maximum
        calls = {
            "AxisRates": lambda: scope.AxisRates(TelescopeAxes.axisSecondary),
            "CanMoveAxis": lambda: scope.CanMoveAxis(TelescopeAxes.axisPrimary),
            "DestinationSideOfPier": lambda: scope.DestinationSideOfPier(
                ra_ahead(self.ctx), 40.0),
            "MoveAxis": lambda: (scope.MoveAxis(TelescopeAxes.axisPrimary, eight),
                                 scope.MoveAxis(TelescopeAxes.axisPrimary, 0)),
            "PulseGuide": lambda: (scope.PulseGuide(GuideDirections.guideEast, 100),
                                   self.assertTrue(self.rig.await_condition(
                                       lambda: not scope.IsPulseGuiding, 3))),
            "SyncToCoordinates": lambda: scope.SyncToCoordinates(scope.RightAscension,
                                                                 scope.Declination),
            "SyncToTarget": lambda: (setattr(scope, "TargetRightAscension", scope.RightAscension),
                                     setattr(scope, "TargetDeclination", scope.Declination),
                                     scope.SyncToTarget()),
            "SlewToTargetAsync": lambda: (setattr(scope, "TargetRightAscension",
                                                  ra_ahead(self.ctx, 0.5)),
                                          setattr(scope, "TargetDeclination", 45.0),
                                          scope.SlewToTargetAsync(),
                                          self.await_rest()),
            "SlewToCoordinatesAsync": lambda: (scope.SlewToCoordinatesAsync(
                ra_ahead(self.ctx, -0.5), 45.0), self.await_rest()),
            "AbortSlew": lambda: (scope.SlewToCoordinatesAsync(ra_ahead(self.ctx), 45.0),
                                  scope.AbortSlew(),
                                  self.assertFalse(scope.Slewing)),
            "FindHome": lambda: (scope.FindHome(), self.await_rest(), self.assertTrue(scope.AtHome)),
            "UTCDate": lambda: setattr(scope, "UTCDate", scope.UTCDate),
            "SiteLatitude": lambda: setattr(scope, "SiteLatitude", scope.SiteLatitude),
            "SiteLongitude": lambda: setattr(scope, "SiteLongitude", scope.SiteLongitude),
        }
        for name, call in calls.items():
            try:
                call()
                self.results[name].append((True, "alpyca with good values: done"))
            except Exception as failure:
                self.results[name].append((False, f"alpyca with good values: {failure}"))

    def await_rest(self):
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Slewing, 60))

    def test_every_member_as_the_conformance_checker_tries_it(self):
        self.unlinked_phase()
        self.scope.Connected = True
        self.ctx.sidereal = self.scope.SiderealTime
        # The targets the target members use, so that only tracking is wanting.
        self.scope.TargetRightAscension = ra_ahead(self.ctx)
        self.scope.TargetDeclination = 50.0
        self.scope.Tracking = False
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.Tracking, 3))
        self.phase("untracked")
        self.scope.Tracking = True
        self.assertTrue(self.rig.await_condition(lambda: self.scope.Tracking, 3))
        self.phase("linked")
        self.alpyca_reads()
        self.alpyca_calls()
        # Slewing: a goto 4 h away at 8°/s runs for seconds.
        self.scope.Tracking = True
        self.scope.SlewToCoordinatesAsync(ra_ahead(self.ctx, 4.0), 10.0)
        self.assertTrue(self.scope.Slewing)
        self.phase("slewing")
        self.scope.AbortSlew()
        self.await_rest()
        self.scope.Park()
        self.assertTrue(self.rig.await_condition(lambda: self.scope.AtPark, 90))
        self.phase("parked")
        self.scope.Unpark()
        self.assertTrue(self.rig.await_condition(lambda: not self.scope.AtPark, 30))
        self.phase("end")
        self.write_table()
        failing = [f"{name}: " + "; ".join(did for passed, did in steps if not passed)
                   for name, steps in self.results.items()
                   if not steps or not all(passed for passed, _ in steps)]
        self.assertEqual([], failing)

    def write_table(self):
        lines = [
            "# tolvane-alpaca against what ITelescopeV4 asks",
            "",
            "Written by `tests/alpaca/test_conformance.py` (ctest label `alpaca`), which tries",
            "every member as ASCOM's conformance checker does: good values through `alpyca`, bad",
            "values over plain HTTP (out of range, NaN, wrong type, missing, wrong case), and each",
            "state precondition (not connected, tracking off, parked, slewing), against",
            "`tolvane-sim`. A member with a fail row fails the test.",
            "",
            "| member | what ASCOM requires | what the server does | result |",
            "|---|---|---|---|",
        ]
        for name, (requires, _, _) in sorted(MEMBERS.items()):
            steps = self.results[name]
            passed = bool(steps) and all(ok for ok, _ in steps)
            did = "; ".join(text for _, text in steps).replace("|", "\\|")
            lines.append(f"| {name} | {requires} | {did} | {'pass' if passed else 'FAIL'} |")
        with open(TABLE, "w") as table:
            table.write("\n".join(lines) + "\n")
