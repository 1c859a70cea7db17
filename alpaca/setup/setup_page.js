// The setup page: reads the device's state, sends each form, shows the answer.
"use strict";

const base = "/setup/v1/telescope/0/";
const refreshMs = 5000;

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
  show("mount", state.mount || "—");
  show("gps", state.gps || "—");
  show("time-source", state.timeSource || "—");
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
  setInterval(() => readState(false), refreshMs);
});
