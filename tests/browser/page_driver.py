#!/usr/bin/python3
"""Drives a page in headless Chromium through chromedriver, one step a line.

Reads JSON steps on standard input and answers each with one JSON line that
begins with its number, {"step": N, ...}, then a line "end N":
  {"open": URL}                                  -> {"title": ...}
  {"submit": ACTION, "fields": {...}, "confirm": true|false}
                                                 -> {"answer": ..., "done": bool}
  {"await": ID, "class": NAME}                   -> {"held": bool, "text": ...}
  {"await_text": ID, "holds": TEXT}              -> {"held": bool, "text": ...}
  {"fields": ACTION}                             -> {"fields": {NAME: value}}
  {"values": [ID, ...]}                          -> {"values": {ID: data-value or null}}
  {"fetch": PATH, "method": M, "form": {...}}    -> {"status": N, "body": JSON or text}
  {"text": [ID, ...]}                            -> {"texts": {ID: ...}}
  {"resources": true}                            -> {"urls": [...]}
  {"screenshot": PATH}                           -> {"saved": PATH}
A step that fails answers {"error": ...}. End of input closes the browser.
"""
import argparse
import json
import sys
import tempfile

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT_SECONDS = 20


def browser(chromium, chromedriver, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # No sandbox: the tests may run as root. A small /dev/shm (containers) is not used.
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1100,900", "--hide-scrollbars",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(chromedriver), options=options)


def answer_count(page):
    return int(page.find_element(By.ID, "answer").get_attribute("data-count") or 0)


def submit(page, step):
    form = page.find_element(By.CSS_SELECTOR, f'form[data-action="{step["submit"]}"]')
    for name, value in step.get("fields", {}).items():
        inputs = form.find_elements(By.NAME, name)
        if inputs and inputs[0].get_attribute("type") == "radio":
            next(i for i in inputs if i.get_attribute("value") == value).click()
        else:
            inputs[0].clear()
            inputs[0].send_keys(value)
    before = answer_count(page)
    button = form.find_element(By.CSS_SELECTOR, "button[type=submit]")
    # Clear of the Stop bar, which stays at the top of the window.
    page.execute_script("arguments[0].scrollIntoView({block: 'center'})", button)
    button.click()
    if "confirm" in step:
        alert = WebDriverWait(page, WAIT_SECONDS).until(lambda p: p.switch_to.alert)
        alert.accept() if step["confirm"] else alert.dismiss()
        if not step["confirm"]:
            return {"answer": None, "done": False}
    WebDriverWait(page, WAIT_SECONDS).until(lambda p: answer_count(p) > before)
    line = page.find_element(By.ID, "answer")
    return {"answer": line.text, "done": "done" in line.get_attribute("class").split()}


def await_class(page, step):
    item = page.find_element(By.ID, step["await"])
    try:
        WebDriverWait(page, WAIT_SECONDS).until(
            lambda p: step["class"] in (item.get_attribute("class") or "").split())
        return {"held": True, "text": item.text}
    except TimeoutException:
        return {"held": False, "text": item.text}


def await_text(page, step):
    item = page.find_element(By.ID, step["await_text"])
    try:
        WebDriverWait(page, WAIT_SECONDS).until(lambda p: step["holds"] in item.text)
        return {"held": True, "text": item.text}
    except TimeoutException:
        return {"held": False, "text": item.text}


# From the page itself, as its own script would ask.
FETCH = """
const [path, method, form, done] = arguments;
const options = {method};
if (method !== "GET") {
  options.headers = {"Content-Type": "application/x-www-form-urlencoded"};
  options.body = new URLSearchParams(form);
}
fetch(path, options).then(async (reply) => {
  const text = await reply.text();
  let body = text;
  try { body = JSON.parse(text); } catch (error) {}
  done({status: reply.status, body});
}).catch((error) => done({status: 0, body: String(error)}));
"""


def run(page, step):
    if "open" in step:
        page.get(step["open"])
        # The first state read has filled the page.
        WebDriverWait(page, WAIT_SECONDS).until(
            lambda p: p.find_element(By.ID, "clients").text not in ("", "…"))
        return {"title": page.title}
    if "submit" in step:
        return submit(page, step)
    if "await" in step:
        return await_class(page, step)
    if "await_text" in step:
        return await_text(page, step)
    if "fields" in step:
        form = page.find_element(By.CSS_SELECTOR, f'form[data-action="{step["fields"]}"]')
        return {"fields": {i.get_attribute("name"): i.get_attribute("value")
                           for i in form.find_elements(By.TAG_NAME, "input")}}
    if "values" in step:
        return {"values": {i: page.find_element(By.ID, i).get_attribute("data-value")
                           for i in step["values"]}}
    if "fetch" in step:
        return page.execute_async_script(FETCH, step["fetch"], step.get("method", "GET"),
                                         step.get("form", {}))
    if "text" in step:
        return {"texts": {i: page.find_element(By.ID, i).text for i in step["text"]}}
    if "resources" in step:
        urls = page.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        return {"urls": [page.current_url] + urls}
    if "screenshot" in step:
        # The whole page, from its top.
        height = page.execute_script("return document.documentElement.scrollHeight")
        page.set_window_size(1100, height + 140)
        page.execute_script("window.scrollTo(0, 0)")
        page.save_screenshot(step["screenshot"])
        return {"saved": step["screenshot"]}
    return {"error": "unknown step"}


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--chromium", default="/usr/bin/chromium")
    arguments.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    given = arguments.parse_args()
    with tempfile.TemporaryDirectory() as profile:
        page = browser(given.chromium, given.chromedriver, profile)
        try:
            print(json.dumps({"ready": True}), flush=True)
            for number, line in enumerate(sys.stdin, start=1):
                try:
                    reply = run(page, json.loads(line))
                except (WebDriverException, StopIteration, IndexError, ValueError) as error:
                    reply = {"error": type(error).__name__ + ": " + str(error).strip()}
                print(json.dumps({"step": number, **reply}))
                print(f"end {number}", flush=True)
        finally:
            page.quit()


if __name__ == "__main__":
    main()
