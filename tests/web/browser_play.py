#!/usr/bin/env python3
"""The web build played in headless Chromium at a phone's viewport by touch
alone, over the DevTools protocol: taps through the splash, the main menu
and the level selection, level 1 played with swipes on the touch field and a
thumb held on the stick (where the page's steering says the fingers go) and
taps on the context buttons, the win panel seen; the run saved as a
download (the phone held upright, the cover's button tapped; then F9) and,
given --replay-with, replayed by the native tool with equal states; then the page reloaded and level 2 found unlocked. Screenshots are checked by probes computed from the
page's own layout. The page runs in lockstep at a fixed frame time, so every
step waits on what the page shows, not on the clock.

    browser_play.py WEB_DIR [--ratio 1|2] [--keep DIR] [--replay-with HAUNTED --content DIR]"""
import argparse
import functools
import http.server
import json
import glob
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

WIDTH, HEIGHT = 844, 390


class Page:
    def __init__(self, browser, keep):
        self.b = browser
        self.keep = keep

    def call(self, name, *args):
        return self.b.evaluate(f"Module.ccall({json.dumps(name)}, 'string', {json.dumps(['string'] * len(args))}, "
                               f"{json.dumps(list(args))})")

    def call_number(self, name, types, *args):
        return self.b.evaluate(f"Module.ccall({json.dumps(name)}, 'number', {json.dumps(types)}, "
                               f"{json.dumps(list(args))})")

    def frames(self):
        return self.b.evaluate("Module.haunted ? Module.haunted.frames : 0")

    def scene(self):
        return self.b.evaluate("Module.haunted ? Module.haunted.scene : ''")

    def run(self, n):
        """Lets the game run `n` frames and waits until it has."""
        target = self.frames() + n
        self.call_number("haunted_allow_frames", ["number"], n)
        cdp.wait_until(lambda: self.frames() >= target, 60, f"{n} frames to run")

    def run_until(self, condition, seconds, what):
        for _ in range(int(seconds / 0.02 / 5) + 1):
            if condition():
                return
            self.run(5)
        raise AssertionError(f"not within {seconds} s of game time: {what}")

    def shown(self, path):
        return self.call_number("haunted_shown", ["string"], path) == 1

    def rect(self, path):
        return json.loads(self.call("haunted_widget_rect", path))

    def tap(self, path):
        r = self.rect(path)
        assert r is not None, f"{path} is not shown, there is nothing to tap"
        x, y = r["x"] + r["w"] / 2, r["y"] + r["h"] / 2
        self.b.touch("touchStart", [(x, y, 7)])
        self.run(1)
        self.b.touch("touchEnd", [])
        self.run(1)

    def move(self, kind, target, radius=1.0):
        answer = json.loads(self.call_number_json("haunted_pilot_begin", kind, target, radius))
        down = 0
        while True:
            for points in answer["touches"]:
                kind_now = "touchStart" if len(points) > down else "touchEnd" if len(points) < down else "touchMove"
                self.b.touch(kind_now, [tuple(p) for p in points])
                down = len(points)
            if answer["state"] != "moving":
                break
            self.run(3)
            answer = json.loads(self.call("haunted_pilot_next"))
        self.run(1)
        assert answer["state"] == "done", f"{kind} {target}: {answer['error']}"

    def call_number_json(self, name, kind, target, radius):
        return self.b.evaluate(f"Module.ccall({json.dumps(name)}, 'string', ['string', 'string', 'number'], "
                               f"[{json.dumps(kind)}, {json.dumps(target)}, {radius}])")

    def screenshot(self, name):
        path = os.path.join(self.keep, f"{name}.png")
        self.b.screenshot(path)
        with open(path, "rb") as f:
            return png.read(f.read())

    def expect_panel(self, shot, path, name):
        probe = json.loads(self.call("haunted_panel_probe", path))
        assert probe is not None, f"{name}: {path} drew no plate"
        seen = shot.at(probe["x"], probe["y"])
        ok = all(lo - 4 <= s <= hi + 4 for s, lo, hi in zip(seen, probe["low"], probe["high"]))
        assert ok, (f"{name}: {path} at ({probe['x']}, {probe['y']}) should be between {probe['low']} and "
                    f"{probe['high']}, saw {seen} (screenshot {self.keep}/{name}.png)")


def serve(directory):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
    import serve_web
    handler = functools.partial(serve_web.Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wait_for_page(page):
    # A mark on the old page tells it from the new one while the reload is under way.
    cdp.wait_until(lambda: page.b.evaluate("!window.oldPage && typeof Module !== 'undefined' && !!Module.haunted"),
                   120, "the page's first frame")


def reload(page):
    page.b.evaluate("window.oldPage = true")
    page.b.reload()
    wait_for_page(page)


def play(page, url):
    started = time.time()
    page.b.navigate(url)
    wait_for_page(page)
    print(f"first frame {time.time() - started:.2f} s after the navigation")
    # Level 1 open, as a player who finished the first one has it (and as the
    # desktop's window test starts): the store's entry, as the page writes it.
    page.b.evaluate('localStorage.setItem("haunted/UnlockedLevel", "i:1")')
    reload(page)
    page.run(10)
    page.screenshot("splash")
    page.run_until(lambda: page.scene() == "MainMenu", 10, "the main menu after the splash")
    page.run(5)
    page.expect_panel(page.screenshot("main_menu"), "Canvas/Play", "main_menu")
    page.tap("Canvas/Play")
    page.run_until(lambda: page.scene() == "LevelSelection", 5, "the level selection")
    page.run(5)
    page.screenshot("level_selection")
    page.tap("Canvas/Levels/Level1")
    page.run_until(lambda: page.scene() == "GamePlay", 10, "level 1")
    page.run_until(lambda: page.shown("HUD/ObjectivesPanel/OK"), 15, "the objectives' OK")
    page.expect_panel(page.screenshot("objectives"), "HUD/ObjectivesPanel", "objectives")
    page.tap("HUD/ObjectivesPanel/OK")
    page.run_until(lambda: page.shown("HUD/Controls") and not page.shown("HUD/ObjectivesPanel"), 3, "play")
    page.run(5)
    page.screenshot("in_play")
    in_play = page.b.evaluate("Module.haunted")
    page.move("walk_to", "Environment/Doorways/Hall-Kitchen", 3.0)
    page.move("walk_to", "Levels/Level1/KitchenKey", 7.5)
    page.move("look_at", "Levels/Level1/KitchenKey")
    page.tap("HUD/Controls/ButtonBar/Pick")
    page.run_until(lambda: not page.shown("Levels/Level1/KitchenKey"), 1, "the key picked")
    page.move("walk_to", "Levels/Level1/BackDoor", 10.0)
    page.move("look_at", "Levels/Level1/BackDoor")
    page.tap("HUD/Controls/ButtonBar/Open")
    page.run_until(lambda: page.shown("HUD/WinPanel"), 5, "the win panel")
    page.run(10)
    page.expect_panel(page.screenshot("win_panel"), "HUD/WinPanel", "win_panel")
    # The world's steps alone, from the first step in play to the win (no scene load among them).
    won = page.b.evaluate("Module.haunted")
    frames = won["frames"] - in_play["frames"]
    print(f"the game's own cost in the page: {(won['gameMs'] - in_play['gameMs']) / max(frames, 1) * 1000:.1f} us "
          f"a frame over the {frames} frames of play")
    unlocked = page.call_number("haunted_preference_int", ["string", "number"], "UnlockedLevel", 0)
    assert unlocked == 2, f"UnlockedLevel is {unlocked} after the win"


def save_recording(page, how, label):
    """The page downloads the run so far when a player asks (`how`); kept as
    LABEL.hrec (two saves in one second would have the same name)."""
    for old in glob.glob(os.path.join(page.keep, "haunted-*.hrec")):
        os.remove(old)
    page.b.evaluate("Module.hauntedRecording = null")
    page.b.allow_downloads(page.keep)
    how()
    offered = cdp.wait_until(lambda: page.b.evaluate("Module.hauntedRecording || null"), 10, "the recording offered")
    path = os.path.join(page.keep, offered["name"])
    # The download is finished once the file has all the bytes the page offered.
    cdp.wait_until(lambda: os.path.isfile(path) and os.path.getsize(path) == offered["bytes"], 30,
                   f"{offered['name']} ({offered['bytes']} bytes) downloaded")
    print(f"the run saved as {offered['name']}: {offered['bytes']} bytes ({label})")
    kept = os.path.join(page.keep, label + ".hrec")
    os.replace(path, kept)
    return kept


def press_f9(page):
    """A player with a keyboard."""
    page.b.key("F9", "F9", 120)


def tap_save_on_the_upright_phone(page):
    """A player on a phone: held upright, the game waits under the "turn your
    phone" cover, whose button saves the run; a tap on it, then the phone is
    turned back."""
    page.b.hold(HEIGHT, WIDTH)
    cdp.wait_until(lambda: page.b.evaluate("getComputedStyle(document.getElementById('turn')).display") == "flex",
                   10, "the turn-your-phone cover")
    page.screenshot("upright_cover")
    frames = page.frames()
    x, y = page.b.evaluate("(function() { var r = document.getElementById('save-recording').getBoundingClientRect();"
                           " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    page.b.touch("touchStart", [(x, y, 0)])
    page.b.touch("touchEnd", [])
    cdp.wait_until(lambda: page.b.evaluate("Module.hauntedRecording || null"), 10, "the recording offered by the tap")
    page.call_number("haunted_allow_frames", ["number"], 5)
    time.sleep(0.5)
    assert page.frames() == frames, "the game ran while the phone was upright"
    page.b.hold(WIDTH, HEIGHT)


def replay_natively(haunted, content, recording):
    """The developer's side of the report: the headless tool replays the
    page's run and finds the same state at every checkpoint."""
    done = subprocess.run([haunted, "--content", content, "replay", recording], capture_output=True, text=True)
    out = (done.stdout + done.stderr).strip()
    print(f"native replay: {out}")
    assert done.returncode == 0, f"the page's recording does not replay equal (exit {done.returncode}): {out}"


def reload_finds_level2(page):
    reload(page)
    page.run_until(lambda: page.scene() == "MainMenu", 10, "the main menu after the reload")
    unlocked = page.call_number("haunted_preference_int", ["string", "number"], "UnlockedLevel", 0)
    assert unlocked == 2, f"after the reload UnlockedLevel is {unlocked}"
    page.tap("Canvas/Play")
    page.run_until(lambda: page.scene() == "LevelSelection", 5, "the level selection after the reload")
    page.run(5)
    page.screenshot("level_selection_after_reload")
    page.tap("Canvas/Levels/Level2")
    page.run_until(lambda: page.scene() == "GamePlay", 10, "level 2 opened from the level selection")
    level = page.call_number("haunted_preference_int", ["string", "number"], "CurrentLevel", -1)
    assert level == 2, f"the level selection's second level opened level {level}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("web_dir")
    parser.add_argument("--ratio", type=float, default=1)
    parser.add_argument("--keep", default=".")
    parser.add_argument("--replay-with", help="the native haunted tool, to replay the page's recording")
    parser.add_argument("--content", help="the content folder the page was built with (for --replay-with)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.web_dir, "index.html")):
        print(f"no web build in {args.web_dir} (make web)")
        return 77
    os.makedirs(args.keep, exist_ok=True)
    server = serve(args.web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html?frame_time=0.02&lockstep=1"
    browser = cdp.Browser(WIDTH, HEIGHT, args.ratio)
    page = Page(browser, args.keep)
    try:
        play(page, url)
        recording = save_recording(page, lambda: tap_save_on_the_upright_phone(page), "saved_by_tap")
        page.run(10)
        again = save_recording(page, lambda: press_f9(page), "saved_by_f9")
        if args.replay_with:
            for path in (recording, again):
                replay_natively(args.replay_with, args.content, path)
        reload_finds_level2(page)
    except AssertionError as e:
        print(f"FAILED: {e}")
        print("\n".join(browser.console[-20:]))
        return 1
    finally:
        browser.close()
        server.shutdown()
    print("level 1 won by touch in the browser; level 2 unlocked after a reload")
    return 0


if __name__ == "__main__":
    sys.exit(main())
