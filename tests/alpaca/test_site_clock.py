"""The site and the clock: writes reach the mount; the elevation stays in the settings."""
import datetime
import math

from alpaca.exceptions import InvalidValueException, ValueNotSetException

from alpaca_rig import RigCase


def mean_sidereal_hours(utc, east_longitude):
    days = (utc - datetime.datetime(2000, 1, 1, 12, tzinfo=datetime.timezone.utc)
            ).total_seconds() / 86400
    return (18.697374558 + 24.06570982441908 * days + east_longitude / 15) % 24


class SiteAndClock(RigCase):
    def test_the_site_goes_to_the_mount_and_reads_back(self):
        mark = self.rig.mark()
        self.scope.SiteLatitude = 52.5
        self.scope.SiteLongitude = -1.25
        commands = self.rig.commands_since(mark)
        self.assertEqual(2, len([c for c in commands if c.startswith(":SLA")]))
        self.assertEqual(":SLO-00450000#", commands[-1])
        self.assertAlmostEqual(52.5, self.scope.SiteLatitude, places=4)
        self.assertAlmostEqual(-1.25, self.scope.SiteLongitude, places=4)
        for name, value in (("SiteLatitude", 91.0), ("SiteLongitude", -180.5),
                            ("SiteLatitude", math.nan), ("SiteElevation", 10001.0)):
            mark = self.rig.mark()
            with self.assertRaises(InvalidValueException, msg=name):
                setattr(self.scope, name, value)
            self.assertEqual([], self.rig.commands_since(mark))

    def test_the_elevation_is_kept_in_the_settings_file(self):
        self.assertEqual(0.0, self.scope.SiteElevation)
        self.scope.SiteElevation = 312.5
        self.assertEqual(312.5, self.scope.SiteElevation)
        with open(self.rig.settings) as settings:
            self.assertIn("SiteElevation=312.5", settings.read())

    def test_the_clock_goes_to_the_mount_and_sets_the_sidereal_time(self):
        moved = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=3)
        mark = self.rig.mark()
        self.scope.UTCDate = moved
        heads = [c[:4] for c in self.rig.commands_since(mark)]
        self.assertEqual([":SDS", ":SG+", ":SUT"], [h if h != ":SG-" else ":SG+" for h in heads])
        read = self.scope.UTCDate
        self.assertLess(abs((read - moved).total_seconds()), 2)
        expected = mean_sidereal_hours(read, self.scope.SiteLongitude)
        difference = (self.scope.SiderealTime - expected + 12) % 24 - 12
        self.assertLess(abs(difference), 0.01)
        self.assertEqual(400, self.rig.put("utcdate", UTCDate="yesterday")[0])

    def test_a_date_is_judged_whole_before_anything_is_sent(self):
        mark = self.rig.mark()
        # Before the mount's clock begins, or after it ends: nothing of it is sent.
        for text in ("1601-01-01T00:00:00Z", "2000-01-01T11:59:59Z", "2262-01-01T00:00:01Z",
                     "2400-06-01T00:00:00Z", "9999-12-31T23:59:59Z"):
            status, body = self.rig.put("utcdate", UTCDate=text)
            self.assertEqual((200, 0x401), (status, body["ErrorNumber"]), text)
            self.assertIn("outside the mount's clock", body["ErrorMessage"])
        for text in ("2027-02-29T00:00:00Z", "2027-04-31T12:00:00Z"):
            status, text_answer = self.rig.put("utcdate", UTCDate=text)
            self.assertEqual(400, status, text)
            self.assertIn("UTCDate", text_answer)
        self.assertEqual([], self.rig.commands_since(mark))


class NoSite(RigCase):
    sim_args = ("--latitude", "0", "--longitude", "0", "--gps-state", "0")

    def test_half_a_site_waits_for_the_other_half(self):
        mark = self.rig.mark()
        self.scope.SiteLongitude = 10.0
        self.assertEqual([], self.rig.commands_since(mark))
        self.assertEqual(10.0, self.scope.SiteLongitude)
        self.scope.SiteLatitude = 48.0
        heads = [c[:4] for c in self.rig.commands_since(mark)]
        self.assertEqual([":SLA", ":SLO"], heads)
        self.assertAlmostEqual(48.0, self.scope.SiteLatitude, places=4)
