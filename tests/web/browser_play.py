#!/usr/bin/env python3
"""The web build played in headless Chromium at a phone's viewport by touch
alone, over the DevTools protocol: taps through the splash, the main menu
and the level selection, level 1 played with swipes on the touch field and a
thumb held on the stick (where the page's steering says the fingers go) and
taps on the context buttons, the win panel seen; then the page reloaded and
level 2 found unlocked. Screenshots are checked by probes computed from the
page's own layout. The page runs in lockstep at a fixed frame time, so every
step waits on what the page shows, not on the clock.

    browser_play.py WEB_DIR [--ratio 1|2] [--keep DIR]"""
import argparse
import functools
import http.server
import json
import os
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
    unlocked = page.call_number("haunted_preference_int", ["string", "number"], "UnlockedLevel", 0)
    assert unlocked == 2, f"UnlockedLevel is {unlocked} after the win"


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
