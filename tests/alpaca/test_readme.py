"""The README's Python lines, read from the README and run against
tolvane-alpaca --sim, so the two cannot drift apart."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from alpaca_rig import ALPACA, SERVING, Lines

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
HEADING = "## Using it from N.I.N.A. and other ASCOM clients"
DISCOVERY = "discovery.search_ipv4()[0]"


def python_block():
    with open(README) as file:
        text = file.read()
    at = text.find("\n" + HEADING + "\n")
    found = re.compile(r"```python\n(.*?)```\n", re.S).search(text, at) if at >= 0 else None
    return found.group(1) if found else ""


class ReadmePython(unittest.TestCase):
    def test_the_readmes_python_lines_run_as_written(self):
        block = python_block()
        self.assertIn(DISCOVERY, block, "no Python block with discovery under " + HEADING)
        folder = tempfile.mkdtemp(prefix="tolvane-alpaca-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        server = subprocess.Popen(
            [ALPACA, "--sim", "--listen", "127.0.0.1:0", "--discovery-port", "0",
             "--settings", os.path.join(folder, "settings.ini")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(server.kill)
        serving = Lines(server.stdout).await_match(SERVING, 10)
        self.assertIsNotNone(serving, "tolvane-alpaca did not serve")
        # alpyca's discovery waits ~24 s here (test_management has it): the lines run
        # with the address this server gave in its place.
        script = block.replace(DISCOVERY, repr(serving.group(1)))
        ran = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(0, ran.returncode, ran.stderr)
        self.assertEqual("True", ran.stdout.strip(), "the park did not end at the park")
        server.send_signal(signal.SIGTERM)
        server.wait(10)
        self.assertEqual(128 + signal.SIGTERM, server.returncode)


if __name__ == "__main__":
    unittest.main()
