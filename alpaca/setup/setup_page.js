// The setup page: reads the device's state, sends each form, shows the answer.
"use strict";

const base = "/setup/v1/telescope/0/";
const refreshMs = 5000;
const pointingMs = 1000;

// How to reach "Good to Slew" from each check that fails, on this page.
const checkFixes = [
  ["siteValid", "send the site below (or let a client write SiteLatitude and SiteLongitude)"],
  ["utcOffsetRead", "send this computer's time below"],
  ["daylightSavingRead", "send this computer's time below"],
  ["zeroPositionConfirmed", "press \"Search for zero\", or \"Mount is at zero\" when it stands there; the confirmation lasts until the link closes"],
];

function show(id, text) {
  document.getElementById(id).textContent = text;
}

function light(id, on) {
  const item = document.getElementById(id);
  item.classList.toggle("on", on === true);
  item.classList.toggle("off", on === false);
}

function degrees(value, positive, negative) {
  const number = Number(value);
  return Math.abs(number).toFixed(4) + "° " + (number < 0 ? negative : positive);
}

// Hours as 05h 34m 31.9s, degrees as +22° 00′ 52″.
function sexagesimal(value, hours) {
  const sign = value < 0 ? "-" : hours ? "" : "+";
  let tenths = Math.round(Math.abs(value) * 3600 * (hours ? 10 : 1));
  const last = hours ? (tenths % 600) / 10 : tenths % 60;
  tenths = Math.floor(tenths / (hours ? 600 : 60));
  const minutes = tenths % 60;
  const whole = Math.floor(tenths / 60);
  const pad = (n, width) => String(n).padStart(width, "0");
  if (hours) return pad(whole, 2) + "h " + pad(minutes, 2) + "m " + last.toFixed(1).padStart(4, "0") + "s";
  return sign + pad(whole, 2) + "° " + pad(minutes, 2) + "′ " + pad(last, 2) + "″";
}

// The text, and the number behind it for whoever reads the page.
function showValue(id, text, value) {
  const item = document.getElementById(id);
  item.textContent = text;
  if (value === undefined) delete item.dataset.value;
  else item.dataset.value = String(value);
}

function showPointing(p) {
  const unread = p.read ? null : p.problem;
  showValue("ra", unread || sexagesimal(p.rightAscension, true), p.rightAscension);
  showValue("dec", unread || sexagesimal(p.declination, false), p.declination);
  const horizontal = "altitude" in p;
  showValue("alt", unread || (horizontal ? p.altitude.toFixed(2) + "°" : "the mount's site is not set"),
            horizontal ? p.altitude : undefined);
  showValue("az", unread || (horizontal ? p.azimuth.toFixed(2) + "°" : "the mount's site is not set"),
            horizontal ? p.azimuth : undefined);
  showValue("pier", unread || (p.pierSide === "west"
    ? "west: the tube west of the pier, looking east" : "east: the tube east of the pier, looking west"),
    p.pierSide);
  showValue("tracking", unread || (p.tracking ? "on, at the " + p.driveRate + " rate" : "off"),
            p.tracking);
  showValue("slewing", unread || (p.parked ? "no: parked"
    : p.motion ? (p.slewing ? "yes: " : "no: ") + p.motion : "no"), p.slewing);
  document.getElementById("position-section").classList.toggle("moving", !!p.slewing);
}

async function readPointing() {
  try {
    const reply = await fetch(base + "pointing");
    if (reply.ok) showPointing(await reply.json());
  } catch (error) {
    showPointing({ read: false, problem: "the server does not answer" });
  }
}

function verdictHelp(ready) {
  if (!ready) return "";
  const meaning = "This is the driver's own readiness check, the one its settings dialog shows in the planetarium. " +
    "It does not block Alpaca clients: their gotos are sent whatever it says.";
  if (ready.good) return meaning;
  const fixes = [];
  for (const [check, fix] of checkFixes) {
    if (!ready[check] && !fixes.includes(fix)) fixes.push(fix);
  }
  return meaning + " To reach \u201cGood to Slew\u201d: " + fixes.join("; ") + ".";
}

function setValue(form, name, value) {
  const input = form.elements[name];
  if (input && document.activeElement !== input) input.value = value;
}

function showSettings(settings) {
  const park = document.querySelector('[data-action="park-position"]');
  const limit = document.querySelector('[data-action="altitude-limit"]');
  const meridian = document.querySelector('[data-action="meridian"]');
  const site = document.querySelector('[data-action="push-site"]');
  if ("parkAzimuth" in settings) {
    setValue(park, "azimuth", settings.parkAzimuth);
    setValue(park, "altitude", settings.parkAltitude);
  }
  if ("altitudeLimit" in settings) setValue(limit, "degrees", settings.altitudeLimit);
  if ("meridianTreatment" in settings) {
    meridian.elements.treatment.value = settings.meridianTreatment;
    setValue(meridian, "degrees", settings.meridianDegrees);
  }
  if ("siteLatitude" in settings) {
    setValue(site, "latitude", settings.siteLatitude);
    setValue(site, "longitude", settings.siteLongitude);
  }
}

function showState(state) {
  show("server", state.server);
  show("port", state.port || "none");
  show("link", state.link);
  show("clients", String(state.clients));
  setValue(document.getElementById("port-form"), "port", state.storedPort);
  if (Array.isArray(state.portChoices)) {
    const choices = document.getElementById("port-choices");
    choices.replaceChildren(...state.portChoices.map((name) => new Option(name)));
  }
  const ready = state.readiness;
  light("light-site", ready ? ready.siteValid : null);
  light("light-utc", ready ? ready.utcOffsetRead : null);
  light("light-dst", ready ? ready.daylightSavingRead : null);
  light("light-zero", ready ? ready.zeroPositionConfirmed : null);
  const verdict = document.getElementById("verdict");
  verdict.textContent = ready ? ready.verdict : state.readinessProblem;
  verdict.classList.toggle("good", !!ready && ready.good);
  verdict.classList.toggle("bad", !!ready && !ready.good);
  show("verdict-help", verdictHelp(ready));
  show("model", state.model || "—");
  show("mount", state.mount);
  show("gps", state.gps);
  show("time-source", state.timeSource);
  show("site", state.site
    ? degrees(state.site.latitude, "N", "S") + ", " + degrees(state.site.longitude, "E", "W")
    : state.siteProblem);
  show("clock", state.clock);
  for (const input of document.querySelectorAll("[data-range]")) {
    const range = state.ranges[input.dataset.range];
    if (range) {
      input.min = range[0];
      input.max = range[1];
    }
  }
  if (state.settings) showSettings(state.settings);
}

async function readState(withSettings) {
  try {
    const reply = await fetch(base + "state" + (withSettings ? "?settings=true" : ""));
    if (reply.ok) showState(await reply.json());
  } catch (error) {
    show("link", "the server does not answer");
  }
}

function answer(text, done) {
  const line = document.getElementById("answer");
  line.textContent = text;
  line.className = done ? "done" : "failed";
  line.dataset.count = Number(line.dataset.count || 0) + 1;
}

async function send(form) {
  if (form.dataset.confirm && !window.confirm(form.dataset.confirm)) return;
  const buttons = form.querySelectorAll("button");
  buttons.forEach((button) => { button.disabled = true; });
  try {
    const reply = await fetch(base + form.dataset.action, {
      method: "PUT",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams(new FormData(form)),
    });
    const outcome = await reply.json();
    answer(outcome.message, outcome.ok);
  } catch (error) {
    answer("the server does not answer", false);
  } finally {
    buttons.forEach((button) => { button.disabled = false; });
  }
  readState(true);
  readPointing();
}

document.addEventListener("DOMContentLoaded", () => {
  for (const form of document.querySelectorAll("form[data-action]")) {
    // The server checks every value and answers in words.
    form.noValidate = true;
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      send(form);
    });
  }
  document.getElementById("refresh").addEventListener("click", () => readState(true));
  readState(true);
  readPointing();
  setInterval(() => readState(false), refreshMs);
  setInterval(readPointing, pointingMs);
});
