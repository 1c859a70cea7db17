"""What a guided night costs the server: its monitor sleeps through a pulse."""
import time

from alpaca.telescope import GuideDirections

from alpaca_rig import RigCase

PULSES = 8


def cpu_seconds(pid):
    """User and system time of a process so far (fields 14 and 15 of its stat)."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100.0


class NightCosts(RigCase):
    def test_pulses_cost_the_server_almost_no_processor_time(self):
        self.scope.Tracking = True
        pid = self.rig.server.pid
        before = cpu_seconds(pid)
        for number in range(PULSES):
            self.scope.PulseGuide(GuideDirections(number % 4), 300)
            self.assertTrue(self.rig.await_condition(lambda: not self.scope.IsPulseGuiding, 5))
            time.sleep(0.2)
        spent = cpu_seconds(pid) - before
        # A monitor awake while a poll waited for a pulse's end spun up to 0.15 s a pulse.
        self.assertLess(spent, 0.25, f"{spent:.2f} s of processor time for {PULSES} pulses")
