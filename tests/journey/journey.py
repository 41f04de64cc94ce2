#!/usr/bin/python3
"""A new user's journey through the real Quillbox window, driven only by
keyboard and mouse (xdotool) on an X server of its own (tests/support/xvfb_run.sh).

  journey.py --program QUILLBOX --grab JOURNEY_GRAB --out DIR

Every step saves a picture of the whole screen to DIR/shots. A step that
cannot be done or goes wrong fails the run; the journey goes on with the
next step.
The files the exports write are read by their real clients (openpyxl and
LibreOffice headless, headless Chromium, identify, pdfinfo and pdftotext).
"""
import argparse
import csv
import hashlib
import html.parser
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
# Waits for what should come end as soon as it comes: their limits are
# generous, for a machine that runs every test at once on two cores, and
# grow with QB_TEST_TIME_FACTOR (as the test programs' do) and, for a
# program built with the sanitizers (--sanitized), three times.
SCREEN = "1600x1000x24"
TIME_FACTOR = 1.0


def budget(seconds):
    return seconds * TIME_FACTOR


class StepFailed(Exception):
    pass


def end_group(proc):
    """TERM to the process group, KILL five seconds later to what is left."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    end = time.time() + 5
    while time.time() < end:
        proc.poll()
        try:
            os.killpg(proc.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run(cmd, check=True, timeout=120, **kw):
    """An outside program in a process group of its own (LibreOffice forks):
    when its budget runs out the whole group ends and the step fails with
    the command, its output so far and "timed out"."""
    p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, start_new_session=True, **kw)
    try:
        out, err = p.communicate(timeout=budget(timeout))
    except subprocess.TimeoutExpired:
        end_group(p)
        out, err = p.communicate()
        raise StepFailed(f"{' '.join(map(str, cmd))[:300]} timed out after {budget(timeout):.0f} s; "
                         f"output so far: {(out + err).strip()[-400:]}")
    r = subprocess.CompletedProcess(cmd, p.returncode, out, err)
    if check and r.returncode != 0:
        raise StepFailed(f"{cmd[0]} failed ({r.returncode}): {r.stderr.strip()[:400]}")
    return r


def pdf_whole(path):
    """A PDF is whole once its trailer's end mark is written."""
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - 64))
        return b"%%EOF" in f.read()


def file_of(path_cell, name):
    """The file of a row: the Path column holds the full path, or the folder."""
    return path_cell if path_cell.endswith(name) else os.path.join(path_cell, name)


def norm(cell):
    """One form of a cell for every client: control characters (kept by CSV,
    replaced in XML formats) and runs of blanks (HTML folds them) aside."""
    cell = re.sub(r"[\x00-\x1f\x7f\ufffd]", "?", cell)
    return re.sub(r"\s+", " ", cell).strip()


def shown_path(path):
    """A path as the list shows it: bytes that are not UTF-8 come back in
    their Latin-1 reading."""
    return norm(re.sub("[\udc80-\udcff]", lambda m: chr(ord(m.group()) - 0xDC00), path))


class Journey:
    def __init__(self, args):
        self.program = os.path.abspath(args.program)
        self.grab = os.path.abspath(args.grab)
        self.out = os.path.abspath(args.out)
        self.shots = os.path.join(self.out, "shots")
        self.exports = os.path.join(self.out, "exports")
        self.home = os.path.join(self.out, "home")
        self.tree = os.path.join(self.out, "tree")
        self.results = []
        self.only = set(args.steps.split(",")) if args.steps else None
        self.shot_no = 0
        self.proc = None
        self.main_wid = None
        self.list_rows = None  # the list as the CSV export has it: header + rows
        self.current_format = None

    # ---- environment -------------------------------------------------------------------------
    def prepare(self):
        for d in (self.shots, self.exports, self.home):
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.runtime = os.path.join(self.home, "runtime")
        self.stubs = os.path.join(self.home, "bin")
        for d in (self.config, self.data, self.runtime, self.stubs):
            os.makedirs(d, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        # "Open file after creating" reaches xdg-open: a stub records the
        # path instead of starting an office program or a browser.
        self.opened_log = os.path.join(self.home, "opened.txt")
        stub = os.path.join(self.stubs, "xdg-open")
        with open(stub, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened_log}"\n')
        os.chmod(stub, 0o755)
        # The tree is kept between runs unless its script changed since.
        made = os.path.join(self.tree, "artists.tsv")
        script = os.path.join(HERE, "make_tree.sh")
        if not os.path.isfile(made) or os.path.getmtime(made) < os.path.getmtime(script):
            run(["bash", os.path.join(HERE, "make_tree.sh"), self.tree, "/usr/bin/python3"], timeout=300)
        # A file big enough that its checksum keeps the status strip up a moment.
        with open(os.path.join(self.tree, "second", "more files", "big.bin"), "wb") as f:
            f.truncate(512 * 1024 * 1024)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_RUNTIME_DIR": self.runtime,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LANGUAGE": "",
            "PATH": self.stubs + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            # The xcb platform's D-Bus connection keeps a buffer until exit.
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        for k in ("DESKTOP_SESSION", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"):
            self.env.pop(k, None)

    # ---- eyes and hands ----------------------------------------------------------------------
    def shot(self, name):
        self.shot_no += 1
        path = os.path.join(self.shots, f"{self.shot_no:02d}-{name}.png")
        run([self.grab, "shot", path], env=self.env)
        return path

    def find(self, text, bold=False, region=None):
        """Centres where the caption is drawn, top to bottom."""
        cmd = [self.grab, "find", text] + (["bold"] if bold else [])
        if region:
            cmd.append("@%d,%d,%d,%d" % tuple(region))
        r = run(cmd, check=False, env=self.env)
        hits = [tuple(map(int, line.split())) for line in r.stdout.split("\n") if line.strip()]
        if region:
            x0, y0, x1, y1 = region
            hits = [(x, y) for x, y in hits if x0 <= x <= x1 and y0 <= y <= y1]
        return hits

    def wait_find(self, text, timeout=10, bold=False, region=None):
        end = time.time() + budget(timeout)
        while True:
            hits = self.find(text, bold, region)
            if hits or time.time() > end:
                return hits
            time.sleep(0.2)

    def wait_for(self, done, timeout=10):
        """Polls done() until it holds or the budget is used up; its last answer."""
        end = time.time() + budget(timeout)
        while not done():
            if time.time() > end:
                return done()
            time.sleep(0.2)
        return True

    def xdo(self, *args):
        return run(["xdotool", *map(str, args)], env=self.env, check=False).stdout.strip()

    def click(self, x, y, button=1):
        self.xdo("mousemove", "--sync", x, y)
        time.sleep(0.05)
        self.xdo("click", button)
        time.sleep(0.3)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.15)

    def type(self, text):
        self.xdo("type", "--delay", "8", "--", text)
        time.sleep(0.2)

    def windows(self):
        """The program's visible top-level windows (id -> title)."""
        out = self.xdo("search", "--onlyvisible", "--pid", self.proc.pid, "")
        wins = {}
        # xdotool names the root window with any pid: a key "for a stray
        # window" sent there reaches the main window.
        for w in (w for w in out.split() if w != self.root_wid()):
            wins[w] = self.xdo("getwindowname", w)
        return wins

    def root_wid(self):
        if not getattr(self, "_root", None):
            info = run(["xwininfo", "-root"], check=False, env=self.env).stdout
            m = re.search(r"Window id: (0x[0-9a-f]+)", info)
            self._root = str(int(m.group(1), 16)) if m else "-"
        return self._root

    def find_main_window(self):
        """The main window: titled "Quillbox", not transient for another
        window, the largest such. The progress window of the folder search
        started with the program carries the name too ("... — Quillbox"
        on xcb) and comes and goes during the start."""
        best, best_area = None, 0
        for w, t in self.windows().items():
            if t != "Quillbox" and not t.startswith("Quillbox "):
                continue
            if "WM_TRANSIENT_FOR" in self.xprop(w, "WM_TRANSIENT_FOR"):
                continue
            try:
                _, _, width, height = self.geometry(w)
            except (KeyError, ValueError):
                continue  # gone while looked at (the splash closes)
            # The splash screen (480 x 270) carries the name too.
            if width <= 600:
                continue
            if width * height > best_area:
                best, best_area = w, width * height
        return best

    def xprop(self, wid, *props):
        r = run(["xprop", "-id", str(wid), *props], check=False, env=self.env)
        return "\n".join(l for l in r.stdout.splitlines() if "not found" not in l and "no such atom" not in l)

    def window_state(self, wid):
        """Id, title, size, map state and modality of a window, for a report."""
        info = run(["xwininfo", "-id", str(wid)], check=False, env=self.env).stdout
        field = lambda name: (re.search(rf"{name}:\s*(.*)", info) or [None, "?"])[1].strip()
        props = self.xprop(wid, "_NET_WM_STATE", "WM_TRANSIENT_FOR")
        text = (f"window {wid} {self.xdo('getwindowname', wid)!r} {field('Width')}x{field('Height')} "
                f"{field('Map State')}")
        if "_NET_WM_STATE_MODAL" in props:
            text += " modal"
        m = re.search(r"WM_TRANSIENT_FOR.*?(0x[0-9a-f]+)", props)
        if m:
            text += f" transient for {int(m.group(1), 16)}"
        return text

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=", 1) for line in out.split("\n") if "=" in line)
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def wait_new_window(self, before, timeout=20):
        end = time.time() + budget(timeout)
        while time.time() < end:
            new = {w: t for w, t in self.windows().items() if w not in before}
            if new:
                time.sleep(0.5)  # let it paint and take the focus
                return new
            time.sleep(0.2)
        return {}

    def region_of(self, wid):
        x, y, w, h = self.geometry(wid)
        return (x, y, x + w, y + h)

    def wait_dialog(self, before, captions, timeout=30):
        """The new window that shows one of captions (a dialog known by what
        it is, not by being new), or None."""
        end = time.time() + budget(timeout)
        while time.time() < end:
            for wid in (w for w in self.windows() if w not in before):
                try:
                    region = self.region_of(wid)
                except (KeyError, ValueError):
                    continue  # gone meanwhile
                if any(self.find(c, region=region) for c in captions):
                    return wid
            time.sleep(0.2)
        return None

    def again(self, what):
        """A repeated action, logged, so that a program that needs it is seen."""
        self.note("again: " + what)

    def field_holds(self, want):
        """Whether the focused text field holds want, read as another X
        client gets it after Ctrl+A, Ctrl+C (the pixels of a long path cut
        at the field's edge would not tell); the caret goes back to its end."""
        self.key("ctrl+a", "ctrl+c")
        text = ""

        def copied():
            nonlocal text
            text = run(["xclip", "-selection", "clipboard", "-o"], env=self.env, check=False).stdout
            return text.strip() == want

        held = self.wait_for(copied, timeout=5)
        self.key("End")
        if not held:
            self.note(f"the field holds {text.strip()[-80:]!r}")
        return held

    def type_and_confirm(self, text, focus=None):
        """Types text into the focused field (after focus(), which
        puts the caret there) and reads the field back before Return; typed
        once more when it does not hold the text. False when it never does."""
        shown = os.path.basename(text)
        for attempt in range(2):
            if attempt:
                self.again(f"typing {shown!r}, which the field did not hold")
            if focus:
                focus()
            self.key("ctrl+a")
            self.type(text)
            if self.field_holds(text):
                return True
        return False

    def wait_gone(self, wid, timeout=15):
        end = time.time() + budget(timeout)
        while time.time() < end:
            if wid not in self.windows():
                return True
            time.sleep(0.2)
        return False

    def focus_main(self):
        self.xdo("windowfocus", "--sync", self.main_wid)
        # The pointer rests on the window's edge margin: over the menu bar a
        # menu that was used last would open again.
        x, y, w, h = self.geometry(self.main_wid)
        self.xdo("mousemove", x + 3, y + h // 2)
        time.sleep(0.1)

    def close_strays(self):
        """Escape on every window but the main one (a step that failed halfway)."""
        for _ in range(3):
            strays = [w for w in self.windows() if w != self.main_wid]
            if not strays:
                return
            for w in strays:
                self.xdo("windowfocus", "--sync", w)
                self.xdo("key", "Escape")
                self.wait_gone(w, timeout=5)

    def main_region(self):
        x, y, w, h = self.geometry(self.main_wid)
        return (x, y, x + w, y + h)

    # ---- the program's output ---------------------------------------------------------------
    def save_through_dialog(self, path, keys=("ctrl+s",)):
        """A save command, then the path typed into the save dialog."""
        if os.path.exists(path):
            os.remove(path)
        # A progress window still up (a sort, a search) takes the keys.
        if not self.wait_alone():
            states = "; ".join(self.window_state(k) for k in self.windows())
            raise StepFailed(f"another window stays open before {'+'.join(keys)} ({states})")
        self.focus_main()
        before = self.windows()
        self.key(*keys)
        # Known by its file-name field, not as whatever window came next.
        wid = self.wait_dialog(before, SAVE_DIALOG_FIELD)
        if not wid:
            self.again(f"{'+'.join(keys)}, which opened no save dialog")
            self.shot("no-save-dialog")
            self.close_strays()
            self.focus_main()
            self.key(*keys)
            wid = self.wait_dialog(before, SAVE_DIALOG_FIELD)
        if not wid:
            states = "; ".join(self.window_state(k) for k in self.windows())
            raise StepFailed(f"no save dialog after {'+'.join(keys)} (windows: {states}; main {self.main_wid})")
        self.xdo("windowfocus", "--sync", wid)
        typed = self.type_and_confirm(path)
        self.shot("save-dialog-" + os.path.basename(path).replace(".", "-"))
        if not typed:
            self.close_strays()
            raise StepFailed(f"the save dialog's name field does not show {os.path.basename(path)!r}")
        self.key("Return")
        if not self.wait_gone(wid):
            raise StepFailed(f"the save dialog stayed open for {path}")
        self.wait_file(path)
        return wid

    def wait_reading_done(self, timeout=120):
        """Until the status strip of a reading that was just started has come
        and gone; a reading so short that the strip is missed has ended."""
        self.wait_find(READING_STRIP, timeout=5)
        if not self.wait_for(lambda: not self.find(READING_STRIP), timeout=timeout):
            raise StepFailed(f"the status strip stays up {budget(timeout):.0f} s")

    def wait_file(self, path, timeout=30, complete=None):
        """Waits for a file whose size has settled; with complete, also for
        its content to say it is whole (printing writes in pauses)."""
        end = time.time() + budget(timeout)
        last = -1
        while time.time() < end:
            if os.path.exists(path):
                size = os.path.getsize(path)
                if size > 0 and size == last and (complete is None or complete(path)):
                    return
                last = size
            time.sleep(0.3)
        raise StepFailed(f"{path} was not written")

    def choose_format(self, caption):
        """Opens the Export Format box with a click and clicks the format."""
        region = self.main_region()
        x0, y0, x1, y1 = region
        right = (x0 + (x1 - x0) // 2, y0, x1, y1)
        # The box shows the chosen format; its caption names the format family.
        order = [self.current_format] + CAPTIONS_OF_FORMATS if self.current_format else CAPTIONS_OF_FORMATS
        for current in order:
            hits = self.find(current, region=right)
            if hits:
                break
        else:
            raise StepFailed("the Export Format box is not found on the window")
        self.current_format = current
        if current == caption:
            return
        self.click(*hits[-1])
        # The list may still move into place on a busy machine: the item is
        # clicked once two looks agree on where it is.
        items, end = [], time.time() + budget(20)
        while time.time() < end:
            seen = self.wait_find(caption, timeout=2)
            time.sleep(0.3)
            if seen and seen == self.find(caption):
                items = seen
                break
        if not items:
            self.key("Escape")
            raise StepFailed(f"the format list shows no {caption!r}")
        self.click(*items[-1])
        if not self.wait_find(caption, region=right, timeout=15):
            raise StepFailed(f"the Export Format box does not show {caption!r} after the click")
        self.current_format = caption

    def export_csv_rows(self, name):
        self.choose_format(CSV)
        path = os.path.join(self.exports, name + ".csv")
        self.save_through_dialog(path)
        with open(path, newline="", encoding="utf-8", errors="replace") as f:
            text = f.read()
        text = text.lstrip("\ufeff")
        sep = ";" if text.split("\n", 1)[0].count(";") > text.split("\n", 1)[0].count(",") else ","
        rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=sep))
        return [r for r in rows if r]

    # ---- the steps ---------------------------------------------------------------------------
    def step_start(self):
        first = os.path.join(self.tree, "first")
        self.log_out = open(os.path.join(self.out, "program.log"), "w")
        self.proc = subprocess.Popen([self.program, first], env=self.env, cwd=self.home,
                                     stdout=self.log_out, stderr=subprocess.STDOUT)
        end = time.time() + budget(30)
        while time.time() < end and not self.main_wid:
            self.main_wid = self.find_main_window()
            time.sleep(0.3)
        if not self.main_wid:
            raise StepFailed("no window titled Quillbox")
        if not self.wait_find("Files (", bold=True, timeout=20):
            raise StepFailed("the file caption shows no count after the start with a folder")
        # The window found first may have been the only one mapped yet.
        self.main_wid = self.find_main_window() or self.main_wid
        self.focus_main()
        x, y, w, h = self.geometry(self.main_wid)
        self.note(f"window {w}x{h} at {x},{y}; title {self.xdo('getwindowname', self.main_wid)!r}")
        self.shot("started")

    def wait_alone(self, timeout=60):
        """Until the main window is the only one, a second long: a search
        or a sort still running shows its progress window, and the keys
        pressed meanwhile are not for the main window."""
        end, since = time.time() + budget(timeout), None
        while time.time() < end:
            if set(self.windows()) == {self.main_wid}:
                since = since or time.time()
                if time.time() - since >= 1:
                    return True
            else:
                since = None
            time.sleep(0.2)
        return False

    def add_folder_through_dialog(self, folder, shoot=False):
        if not self.wait_alone():
            states = "; ".join(self.window_state(k) for k in self.windows())
            raise StepFailed(f"another window stays open before Ctrl+D ({states})")
        self.focus_main()
        before = self.windows()
        self.key("ctrl+d")
        # A busy machine (the sanitizers, every test at once) may take a while.
        new = self.wait_new_window(before, timeout=30)
        if not new:
            states = "; ".join(self.window_state(k) for k in self.windows())
            raise StepFailed(f"Ctrl+D opened no folder dialog (windows: {states}; "
                             f"main {self.main_wid})")
        wid, title = next(iter(new.items()))
        if shoot:
            self.note(f"folder dialog {title!r}")
            self.shot("folder-dialog")
        self.xdo("windowfocus", "--sync", wid)
        self.key("ctrl+a")
        self.type(folder)
        self.key("Return")
        if not self.wait_gone(wid, timeout=2):
            # Qt's file dialog goes into the folder at the first Return and
            # takes it at the second; the project's folder dialog has its OK.
            x, y, w, h = self.geometry(wid)
            ok = self.find("OK", region=(x, y, x + w, y + h))
            if ok:
                self.click(*ok[-1])
            else:
                self.key("Return")
        if not self.wait_gone(wid, timeout=10):
            raise StepFailed("the folder dialog did not close after a path and Return")

    def step_add_folder(self):
        self.add_folder_through_dialog(os.path.join(self.tree, "second"), shoot=True)
        # The caption counts every file of both trees once the adding is
        # done; a wrong count is told by the export's comparison below.
        x0, y0, x1, y1 = self.main_region()
        self.wait_find(f"Files ({len(self.tree_files())})", bold=True, region=(x0, y0, x1, y0 + 80), timeout=30)
        self.shot("second-tree-added")
        rows = self.export_csv_rows("after-add")
        self.check_list_complete(rows)
        self.list_rows = rows
        self.check_count_caption(len(rows) - 1)

    def tree_files(self):
        """Every file of both trees that is not hidden, as the list shows its path."""
        want = []
        for tree in ("first", "second"):
            for d, dirs, files in os.walk(os.path.join(self.tree, tree)):
                dirs[:] = [x for x in dirs if not x.startswith(".")]
                want += [shown_path(os.path.join(d, f)) for f in files if not f.startswith(".")]
        return want

    def check_count_caption(self, count):
        x0, y0, x1, y1 = self.main_region()
        if not self.find(f"Files ({count})", bold=True, region=(x0, y0, x1, y0 + 80)):
            raise StepFailed(f"the list holds {count} files but the caption does not read "
                        f"'Files ({count})'")

    def check_list_complete(self, rows):
        """Every file of both trees is a row once; hidden ones are not."""
        want = self.tree_files()
        ip, iname = rows[0].index("Path"), rows[0].index("Name")
        got = [shown_path(file_of(r[ip], r[iname])) for r in rows[1:]]
        if sorted(got) != sorted(want):
            extra = sorted(set(got) - set(want))[:4]
            missing = sorted(set(want) - set(got))[:4]
            raise StepFailed(f"the list has {len(got)} rows for {len(want)} files; not files: {extra}; "
                             f"missing: {missing}")
        self.note(f"{len(got)} rows: every file of both trees once, the hidden file left out")

    def panel_region(self):
        x0, y0, x1, y1 = self.main_region()
        return (x0 + (x1 - x0) * 3 // 5, y0, x1, y1)

    def find_in_panel(self, caption):
        """The caption in the column panel, scrolling it down (the wheel) when
        it lies below the visible part."""
        region = self.panel_region()
        hits = self.find(caption, region=region)
        x0, y0, x1, y1 = region
        for _ in range(3):
            if hits:
                break
            self.xdo("mousemove", (x0 + x1) // 2, (y0 + y1) // 2)
            self.xdo("click", "--repeat", 8, "--delay", 20, 5)
            time.sleep(0.3)
            hits = self.find(caption, region=region)
        return hits

    def scroll_panel_top(self):
        x0, y0, x1, y1 = self.panel_region()
        self.xdo("mousemove", (x0 + x1) // 2, (y0 + y1) // 2)
        self.xdo("click", "--repeat", 30, "--delay", 10, 4)
        time.sleep(0.3)

    def toggle_group(self, group, probe, want_open):
        """Opens or closes a column group by a click on its caption; probe is
        a caption inside the group."""
        self.scroll_panel_top()
        region = self.panel_region()
        g = self.find_in_panel(group)
        if not g:
            raise StepFailed(f"no column group {group!r} on the panel")
        self.click(*g[0])
        if self.wait_for(lambda: bool(self.find_in_panel(probe) if want_open else self.find(probe, region=region))
                         == want_open, timeout=10):
            return
        raise StepFailed(f"a single click on the column group {group!r} does not "
                    f"{'open' if want_open else 'close'} it")

    def step_columns(self):
        self.focus_main()
        region = self.panel_region()
        for group, column in (("Audio", "Artist"), ("Images", "Width"), ("Check Sums", "MD5")):
            self.toggle_group(group, column, True)
            c = self.find_in_panel(column)
            self.click(*c[0])  # the caption belongs to the check box
            if column == "MD5":
                # The status strip while the checksums run (a 512 MiB file keeps it up).
                strip_seen = bool(self.wait_find(READING_STRIP, timeout=15))
            self.shot(f"ticked-{column.lower()}")
            self.toggle_group(group, column, False)
        x0, y0, x1, y1 = self.main_region()
        heads = self.find("Artist", region=(x0, y0, x0 + (x1 - x0) * 3 // 5, y1))
        if not heads:
            raise StepFailed("the ticked Artist column is not in the list view")
        if not self.wait_for(lambda: not self.find(READING_STRIP), timeout=120):
            raise StepFailed(f"the status strip stays up {budget(120):.0f} s after the columns were ticked")
        if strip_seen:
            self.note("status strip appeared and went")
        else:
            raise StepFailed("no status strip while the checksums of 80 files (one of 512 MiB) "
                        "were read")
        self.shot("columns-filled")
        rows = self.export_csv_rows("columns")
        self.list_rows = rows
        self.check_cells(rows, strip_seen)

    def check_cells(self, rows, strip_seen):
        header = rows[0]
        need = {"Artist", "Width", "MD5", "Path", "Name"}
        missing = need - set(header)
        if missing:
            raise StepFailed(f"the export has no column {sorted(missing)} (header {header})")
        col = {h: header.index(h) for h in need}
        artists = {}
        with open(os.path.join(self.tree, "artists.tsv"), encoding="utf-8") as f:
            for line in f:
                n, a = line.rstrip("\n").split("\t")
                artists[n] = a
        filled = {"Artist": 0, "Width": 0, "MD5": 0}
        bad = []
        for r in rows[1:]:
            name = r[col["Name"]]
            path = file_of(r[col["Path"]], name)
            if not os.path.isfile(path):
                continue  # a name that CSV cannot give back byte for byte
            md5 = r[col["MD5"]].strip().lower()
            if md5:
                filled["MD5"] += 1
                with open(path, "rb") as f:
                    want = hashlib.md5(f.read()).hexdigest()
                if md5 != want:
                    bad.append(f"MD5 of {name}: {md5} (md5sum {want})")
            base = os.path.basename(path)
            if base in artists and r[col["Artist"]] != artists[base]:
                bad.append(f"Artist of {name}: {r[col['Artist']]!r} (tag {artists[base]!r})")
            if r[col["Artist"]]:
                filled["Artist"] += 1
            width = r[col["Width"]].strip()
            if os.path.splitext(base)[1].lower() in (".jpg", ".png", ".bmp", ".gif", ".webp"):
                want = run(["identify", "-format", "%w", path + "[0]"]).stdout.strip()
                if width:
                    filled["Width"] += 1
                    if re.sub(r"\D", "", width) != want:
                        bad.append(f"Width of {name}: {width!r} (identify {want})")
        self.note(f"filled cells: {filled}")
        if not any(filled.values()):
            raise StepFailed("the readers filled no Artist, Width or MD5 cell")
        if bad:
            raise StepFailed("; ".join(bad[:8]))
        empty = [k for k, v in filled.items() if v == 0]
        if empty:
            raise StepFailed(f"the readers filled no {empty} cell")

    def step_sort_filter(self):
        self.focus_main()
        x0, y0, x1, y1 = self.main_region()
        left = (x0, y0, x0 + (x1 - x0) * 2 // 3, y0 + (y1 - y0) // 2)
        before = self.list_rows or self.export_csv_rows("before-sort")
        heads = self.find("Size", region=left)
        if not heads:
            raise StepFailed("no Size column header on the list")
        # The sort runs in the click's handler, and the program reads the
        # click before the save's keys (one connection, in order); a sort
        # long enough for a progress window is waited for by the save.
        self.click(*heads[0])
        self.shot("sorted-by-size")
        rows = self.export_csv_rows("sorted")
        if [r for r in rows[1:]] == before[1:]:
            self.click(*heads[0])  # the first click may have sorted the same way
            rows = self.export_csv_rows("sorted")
            if rows[1:] == before[1:]:
                raise StepFailed("a click on a column header does not sort the list")
        header = rows[0]
        ip, iname = header.index("Path"), header.index("Name")
        sizes = []
        for r in rows[1:]:
            p = file_of(r[ip], r[iname])
            if os.path.isfile(p):
                sizes.append(os.path.getsize(p))
        if len(sizes) < 10 or (sizes != sorted(sizes) and sizes != sorted(sizes, reverse=True)):
            raise StepFailed("the rows after a click on Size are not ordered by size")
        self.list_rows = rows
        self.note("sorted by size with a header click")
        # The filter: the Filter button's dialog, extension "mp3".
        self.filter_mp3()

    def filter_mp3(self):
        flt = self.find("Filter...", region=self.main_region())
        if not flt:
            raise StepFailed("sorting works; no Filter button on the window")
        before_w = self.windows()
        self.click(*flt[0])
        new = self.wait_new_window(before_w)
        if not new:
            raise StepFailed("the Filter button opened no dialog")
        wid = next(iter(new))
        x, y, w, h = self.geometry(wid)
        head = self.find("Extension", bold=True, region=(x, y, x + w, y + h))
        if not head:
            self.close_strays()
            raise StepFailed("the filter dialog shows no Extension field")
        # The edit lies under its heading.
        self.click(x + w // 2, head[0][1] + 24)
        self.key("ctrl+a")
        self.type("mp3")
        self.shot("filter-dialog")
        before_w = self.windows()
        self.key("Return")
        # A question comes up, or the dialog goes and the main window stays
        # alone (a second: a question may follow the dialog).
        asked, end = {}, time.time() + budget(20)
        while time.time() < end:
            wins = self.windows()
            asked = {k: t for k, t in wins.items() if k not in before_w and k != wid}
            if asked or wid not in wins:
                break
            time.sleep(0.2)
        if not asked and not self.wait_alone(timeout=20):
            asked = {k: t for k, t in self.windows().items() if k not in before_w and k != wid}
        if asked:  # "update the list after a filter change?" -- yes
            self.shot("filter-question")
            question = next(iter(asked))
            self.xdo("windowfocus", "--sync", question)
            self.key("Return")
            if not self.wait_gone(question, timeout=20):
                raise StepFailed("the filter question stayed open after Return")
        if wid in self.windows():
            self.close_strays()
            raise StepFailed("the filter dialog stayed open after Return")
        self.shot("filtered")
        rows = self.export_csv_rows("filtered")
        names = [r[rows[0].index("Name")] for r in rows[1:]]
        want = sorted(r[self.list_rows[0].index("Name")] for r in self.list_rows[1:]
                      if r[self.list_rows[0].index("Name")].lower().endswith(".mp3"))
        if sorted(names) != want:
            raise StepFailed(f"the filter mp3 leaves {len(names)} rows ({names[:4]}...), "
                             f"{len(want)} mp3 files were in the list")
        self.note(f"filter on mp3: {len(names)} rows, all the mp3 files")
        # Back to every file: the filter emptied, both trees added again.
        before_w = self.windows()
        self.click(*self.find("Filter...", region=self.main_region())[0])
        new = self.wait_new_window(before_w)
        if not new:
            raise StepFailed("the Filter button opened no dialog the second time")
        wid = next(iter(new))
        x, y, w, h = self.geometry(wid)
        head = self.wait_find("Extension", bold=True, region=(x, y, x + w, y + h))
        if not head:
            self.close_strays()
            raise StepFailed("the filter dialog shows no Extension field the second time")
        self.click(x + w // 2, head[0][1] + 24)
        self.key("ctrl+a", "BackSpace", "Return")
        if not self.wait_gone(wid, timeout=20):
            states = "; ".join(self.window_state(k) for k in self.windows())
            self.close_strays()
            raise StepFailed(f"the emptied filter dialog stayed open after Return ({states})")
        for tree in ("first", "second"):
            self.add_folder_through_dialog(os.path.join(self.tree, tree))
        # The entries added again are read (the 512 MiB checksum among them);
        # a save meanwhile would first ask about the unfinished reading.
        self.wait_reading_done()
        rows = self.export_csv_rows("after-filter")
        if len(rows) != len(self.list_rows):
            raise StepFailed(f"after the filter and adding both trees again {len(rows) - 1} rows, "
                             f"{len(self.list_rows) - 1} before")
        self.list_rows = rows
        self.check_count_caption(len(rows) - 1)
        # The entries added again are read like the first ones.
        imd5 = rows[0].index("MD5") if "MD5" in rows[0] else None
        end = time.time() + budget(60)
        while imd5 is not None and any(not r[imd5] for r in rows[1:]) and time.time() < end:
            self.wait_reading_done()
            rows = self.export_csv_rows("after-filter-read")
            self.list_rows = rows
        unread = [r[0] for r in rows[1:] if imd5 is not None and not r[imd5]]
        if unread:
            raise StepFailed(f"{len(unread)} entries added while the MD5 column is on "
                        f"have no checksum ({unread[:3]}...)")
        else:
            self.check_cells(rows, True)

    def step_exports(self):
        # Make sure the list is what the exports are compared with.
        self.list_rows = self.export_csv_rows("list")
        want = [[norm(c) for c in r] for r in self.list_rows]
        done = []
        # XLSX through openpyxl and LibreOffice.
        for caption, ext in ((XLSX, "xlsx"), (ODS, "ods"), (HTML, "html")):
            self.choose_format(caption)
            path = os.path.join(self.exports, f"list_{ext}.{ext}")
            self.save_through_dialog(path)
            done.append(ext)
        self.shot("exported")
        self.compare_xlsx_openpyxl(os.path.join(self.exports, "list_xlsx.xlsx"), want)
        lo = self.libreoffice_csv([os.path.join(self.exports, f) for f in ("list_xlsx.xlsx", "list_ods.ods")])
        for f, rows in lo.items():
            self.compare(f + " (LibreOffice)", rows, want)
        lo = self.libreoffice_csv([os.path.join(self.exports, "list.csv")], infilter=True)
        for f, rows in lo.items():
            self.compare(f + " (LibreOffice)", rows, want)
        self.compare_html_chromium(os.path.join(self.exports, "list_html.html"), want)
        # PNG
        self.choose_format(PNG)
        png = os.path.join(self.exports, "list.png")
        self.save_through_dialog(png)
        ident = run(["identify", "-format", "%m %w %h", png]).stdout.split()
        if ident[0] != "PNG" or int(ident[2]) < 10 * (len(want) - 1):
            raise StepFailed(f"identify: {ident} for {len(want) - 1} rows")
        self.note(f"PNG {ident[1]}x{ident[2]}")
        self.shot("png-saved")
        if os.path.exists(self.opened_log):
            with open(self.opened_log) as f:
                self.note("opened after creating: " + ", ".join(os.path.basename(l.strip()) for l in f))
        self.copy_to_clipboard(want)
        self.print_pdf(want)

    def copy_to_clipboard(self, want):
        """Shift+Ctrl+C with a text format: another X client pastes the rows."""
        self.choose_format(CSV)
        self.focus_main()
        self.key("shift+ctrl+c")
        iname = want[0].index("Name") if "Name" in want[0] else 0
        plain = [r[iname] for r in want[1:] if re.fullmatch(r"[A-Za-z0-9 .&_-]+", r[iname])]
        lines, missing = [], plain

        def pasted():
            nonlocal lines, missing
            text = run(["xclip", "-selection", "clipboard", "-o"], env=self.env, check=False).stdout
            lines = [norm(l) for l in text.splitlines() if l.strip()]
            missing = [n for n in plain if not any(n in l for l in lines)]
            return not missing

        # Until the program has taken the clipboard and holds every name.
        self.wait_for(pasted, timeout=15)
        if missing:
            raise StepFailed(f"the clipboard ({len(lines)} lines) lacks {missing[:5]}")
        self.note(f"clipboard: {len(lines)} lines, every plain name pasted back by xclip")

    def print_pdf(self, want):
        self.focus_main()
        before = self.windows()
        self.key("ctrl+p")
        new = self.wait_new_window(before)
        if not new:
            raise StepFailed("Ctrl+P opened no print dialog")
        wid = next(iter(new))
        self.shot("print-dialog")
        pdf = os.path.join(self.exports, "list.pdf")
        # Qt's dialog without a print server prints to a file; its name edit
        # sits right of "Output file:".
        label = self.find("Output file:") or self.find("File:")
        if not label:
            self.close_strays()
            raise StepFailed("the print dialog offers no output file")
        lx, ly = label[0]
        typed = self.type_and_confirm(pdf, focus=lambda: self.click(lx + 150, ly))
        self.shot("print-dialog-file")
        if not typed:
            self.close_strays()
            raise StepFailed("the print dialog's output file field does not show list.pdf")
        self.key("Return")
        # The name edit's completer may have opened its list of the folder
        # under it by now: that list takes the first Return, as it would a
        # user's, who presses it again.
        if not self.wait_gone(wid, timeout=5):
            self.note("the first Return closed the name edit's completion list")
            self.key("Return")
        if not self.wait_gone(wid):
            self.close_strays()
            raise StepFailed("the print dialog stayed open")
        self.wait_file(pdf, timeout=60, complete=pdf_whole)
        info = run(["pdfinfo", pdf]).stdout
        pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
        text = run(["pdftotext", "-layout", pdf, "-"]).stdout
        iname = want[0].index("Name") if "Name" in want[0] else 0
        names = [r[iname] for r in want[1:] if re.fullmatch(r"[A-Za-z0-9 .&_-]+", r[iname])]
        missing = [n for n in names if n not in norm(text)]
        if missing:
            raise StepFailed(f"the PDF ({pages} pages) lacks {missing[:5]}")
        self.note(f"PDF: {pages} pages, every plain name found by pdftotext")

    def compare(self, what, rows, want):
        got = [[norm(c) for c in r] for r in rows]
        # Trailing empty cells and rows are the client's, not the list's.
        got = [r[:len(want[0])] for r in got if any(r)]
        got = [r + [""] * (len(want[0]) - len(r)) for r in got]
        if got != want:
            diff = next((f"row {i}: {g} != {w}" for i, (g, w) in enumerate(zip(got, want)) if g != w),
                        f"{len(got)} rows != {len(want)}")
            raise StepFailed(f"{what}: {diff}")
        self.note(f"{what}: {len(got) - 1} rows equal the list")

    def compare_xlsx_openpyxl(self, path, want):
        import openpyxl
        wb = openpyxl.load_workbook(path)
        rows = [["" if v is None else (str(int(v)) if isinstance(v, float) and v.is_integer() else str(v))
                 for v in row] for row in wb.active.iter_rows(values_only=True)]
        self.compare("XLSX (openpyxl)", rows, want)

    def libreoffice_csv(self, files, infilter=False):
        outdir = os.path.join(self.exports, "lo-infilter" if infilter else "lo")
        shutil.rmtree(outdir, ignore_errors=True)
        cmd = ["soffice", f"-env:UserInstallation=file://{self.home}/lo", "--headless",
               "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false",
               "--outdir", outdir]
        if infilter:
            sep = ord(self.csv_sep(files[0]))
            # Every column as text: a name such as "=1+1.csv" stays a name.
            formats = "/".join(f"{i}/2" for i in range(1, 41))
            cmd += [f"--infilter=CSV:{sep},34,76,1,{formats},,true,false"]
        run(cmd + files, timeout=120, env=self.env)
        out = {}
        for f in files:
            name = os.path.splitext(os.path.basename(f))[0]
            p = os.path.join(outdir, name + ".csv")
            with open(p, newline="", encoding="utf-8") as fh:
                out[os.path.basename(f)] = list(csv.reader(fh))
        return out

    def csv_sep(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            first = f.readline()
        return ";" if first.count(";") > first.count(",") else ","

    def compare_html_chromium(self, path, want):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            raise StepFailed("no chromium")
        r = run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                 f"--user-data-dir={self.home}/chromium", "file://" + path], timeout=90, env=self.env)
        dom = r.stdout
        if "INJECTED" in (re.search(r"<title>(.*?)</title>", dom, re.S) or [None, ""])[1]:
            raise StepFailed("a hostile name ran as script in the HTML export")

        class Cells(html.parser.HTMLParser):
            def __init__(self):
                super().__init__()
                self.rows, self.cell = [], None

            def handle_starttag(self, tag, attrs):
                if tag == "tr":
                    self.rows.append([])
                elif tag in ("td", "th"):
                    self.cell = ""

            def handle_endtag(self, tag):
                if tag in ("td", "th") and self.cell is not None and self.rows:
                    self.rows[-1].append(self.cell)
                    self.cell = None

            def handle_data(self, data):
                if self.cell is not None:
                    self.cell += data

        p = Cells()
        p.feed(dom)
        self.compare("HTML (Chromium)", [r for r in p.rows if r], want)

    def menu_bar(self):
        x0, y0, x1, y1 = self.main_region()
        return (x0, y0, x1, y0 + 30)

    def open_settings_entry(self, entries):
        """Clicks the Settings menu (in any of the three languages) and the
        first of entries found in it; returns the new window's id or None
        when the entry opened none (a profile entry)."""
        bar = self.menu_bar()
        menu = None
        for caption in SETTINGS_MENU:
            menu = self.find(caption, region=bar)
            if menu:
                break
        if not menu:
            raise StepFailed("no Settings menu in the menu bar")
        item = None
        for attempt, seconds in enumerate((5, 15)):
            if attempt:
                self.again("the Settings menu, whose click opened nothing")
                self.shot("settings-menu-missed")
                self.xdo("key", "Escape")  # a menu open but unseen would close on the click
            self.click(*menu[0])
            end = time.time() + budget(seconds)
            while not item and time.time() < end:  # the menu paints a moment after the click
                for caption in entries:
                    item = self.find(caption)
                    if item:
                        break
            if item:
                break
        if not item:
            self.shot("settings-menu")
            self.xdo("key", "Escape")  # the open menu takes it, not the window
            raise StepFailed(f"the Settings menu has no {entries[0]!r}")
        before = self.windows()
        self.click(*item[0])
        new = self.wait_new_window(before)
        return next(iter(new)) if new else None

    def list_side(self, name):
        """-1 when the list cell with this name is in the window's left half, 1 in its right."""
        x0, y0, x1, y1 = self.main_region()
        hits = self.find(name, region=(x0, y0 + 30, x1, y0 + (y1 - y0) // 2))
        if not hits:
            return 0
        return -1 if hits[0][0] < (x0 + x1) // 2 else 1

    def step_language(self):
        self.focus_main()
        probe_name = next((r[0] for r in (self.list_rows or [])[1:] if re.fullmatch(r"[a-z0-9.]+", r[0])),
                          "vbr.mp3")
        ltr_side = self.list_side(probe_name)
        seen = []
        for lang, menu_probe in (("Deutsch", "Datei"), ("Arabic", None), ("English", "File")):
            wid = self.open_settings_entry(LANGUAGE_ENTRY)
            if not wid:
                raise StepFailed("the language entry opened no window")
            self.shot("language-page")
            if lang == "Arabic":
                # Its name carries marks the caption search does not match:
                # it is the entry after Russian. The page may still be
                # painting on a busy machine: wait for its names.
                ru = self.wait_find("Русский", timeout=15)
                en, de = self.wait_find("English", timeout=5), self.wait_find("Deutsch", timeout=5)
                if not (ru and en and de):
                    self.close_strays()
                    raise StepFailed("the language page lists no Русский, English or Deutsch")
                self.click(ru[0][0], ru[0][1] + (de[0][1] - en[0][1]))
            else:
                hit = self.wait_find(lang, timeout=15)
                if not hit:
                    self.close_strays()
                    raise StepFailed(f"the language page lists no {lang!r}")
                self.click(*hit[0])
            # The page's window goes once the choice is applied: the menu
            # bar then speaks the language (Arabic: neither German nor English).
            bar = self.menu_bar()
            if menu_probe:
                self.wait_for(lambda: self.find(menu_probe, region=bar), timeout=15)
            else:
                self.wait_for(lambda: not (self.find("Datei", region=bar) or self.find("File", region=bar)),
                              timeout=15)
            self.close_strays()
            self.shot("language-" + lang.lower())
            if menu_probe and not self.wait_find(menu_probe, region=self.menu_bar(), timeout=15):
                raise StepFailed(f"after choosing {lang} the menu bar shows no {menu_probe!r}")
            if not menu_probe and (self.find("Datei", region=self.menu_bar())
                                   or self.find("File", region=self.menu_bar())):
                raise StepFailed(f"after choosing {lang} the menu bar keeps its German or English captions")
            side = self.list_side(probe_name)
            if lang == "Arabic" and ltr_side and side != -ltr_side:
                raise StepFailed("Arabic chosen but the window is not mirrored (the list stays on its side)")
            if lang != "Arabic" and ltr_side and side != ltr_side:
                raise StepFailed(f"{lang} chosen but the window stays mirrored")
            seen.append(lang)
        self.note("languages switched: " + " -> ".join(seen) + "; Arabic mirrored the window")

    def step_profile(self):
        self.focus_main()
        name = "journey profile"
        wid = self.open_settings_entry(SAVE_ENTRY)
        if not wid:
            raise StepFailed("the save-or-load entry opened no window")
        self.shot("save-page")
        button = self.find("Save as Profile...")
        if not button:
            self.close_strays()
            raise StepFailed("the save page has no 'Save as Profile...' button")
        before = self.windows()
        self.click(*button[0])
        new = self.wait_new_window(before)
        if not new:
            self.close_strays()
            raise StepFailed("'Save as Profile...' asked for no name")
        self.xdo("windowfocus", "--sync", next(iter(new)))
        self.key("ctrl+a")
        self.type(name)
        self.shot("profile-name")
        self.key("Return")
        qbs = os.path.join(self.config, "Halvcrest", "Quillbox", name + ".qbs")
        self.wait_for(lambda: os.path.isfile(qbs), timeout=15)
        self.close_strays()
        if not os.path.isfile(qbs):
            found = [os.path.join(d, f) for d, _, fs in os.walk(self.home) for f in fs if f.endswith(".qbs")]
            raise StepFailed(f"no {qbs} (settings files: {found})")
        self.note(f"profile file {os.path.relpath(qbs, self.home)}")
        # Change a column: Size off.
        x0, y0, x1, y1 = self.main_region()
        left = (x0, y0 + 30, x0 + (x1 - x0) * 3 // 5, y0 + (y1 - y0) // 2)
        if not self.find("Size", region=left):
            raise StepFailed("no Size column before the change")
        # The settings window has just closed: the panel is drawn again once
        # the main window has its turn.
        box = self.wait_find("Size", region=self.panel_region(), timeout=15)
        if not box:
            raise StepFailed("no Size box in the settings panel")
        self.click(*box[0])
        if not self.wait_for(lambda: not self.find("Size", region=left), timeout=15):
            raise StepFailed("unticking Size left its column in the list")
        self.shot("size-unticked")
        said = self.open_settings_entry([name])
        self.shot("profile-loaded")
        # The load says how it went in a message box, which OK closes.
        if not said:
            raise StepFailed("loading the profile showed no message")
        self.note(f"load message: {self.xdo('getwindowname', said)!r}")
        self.xdo("windowfocus", "--sync", said)
        self.key("Return")
        if not self.wait_gone(said):
            raise StepFailed("the load message stayed open after Return")
        if not self.wait_find("Size", region=left, timeout=15):
            raise StepFailed("loading the profile did not bring the Size column back")
        self.note("Size column back after loading the profile from the Settings menu")

    def step_exit(self):
        # No window manager runs under Xvfb. A click on the close button
        # makes the window manager send WM_DELETE_WINDOW to the window;
        # journey_grab sends that same message, once, as a user clicks once.
        self.focus_main()
        target = self.window_state(self.main_wid)
        run([self.grab, "close", self.main_wid], env=self.env)
        try:
            code = self.proc.wait(timeout=budget(30))
        except subprocess.TimeoutExpired:
            code = None
        if code is None:
            self.shot("exit-hangs")
            detail = [f"the close message went to {target}"]
            wins = self.xdo("search", "--pid", self.proc.pid, "").split()
            states = [self.window_state(w) for w in wins]
            detail.append("the program's windows: " + ("; ".join(states) or "none"))
            modal = [st for st in states if "modal" in st]
            detail.append("modal: " + ("; ".join(modal) if modal else "none"))
            if shutil.which("gdb"):  # where it idles, for the report
                bt = os.path.join(self.out, "exit-hang-threads.txt")
                with open(bt, "w") as f:
                    subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt 20"],
                                   stdout=f, stderr=subprocess.STDOUT, timeout=120)
                detail.append(f"its threads in {bt}")
            raise StepFailed("the program did not end after the close button's message; " + "; ".join(detail))
        self.shot("exited")
        if code != 0:
            raise StepFailed(f"exit code {code}")
        self.note("closed by WM_DELETE_WINDOW (the close button's message); exit code 0")

    # ---- bookkeeping -------------------------------------------------------------------------
    def note(self, text):
        self.notes.append(text)

    def step(self, name, fn, needs_window=True):
        self.notes = []
        t = time.time()
        if needs_window and (self.proc is None or self.proc.poll() is not None):
            status, detail = "FAILED", "the program is not running"
        else:
            try:
                fn()
                status, detail = "ok", ""
            except Exception as e:  # a step that went wrong: the journey goes on
                status, detail = "FAILED", f"{e}" if isinstance(e, StepFailed) else traceback.format_exc()
                try:
                    self.shot(f"failed-{name}")
                    self.close_strays()
                except Exception:
                    pass
        self.results.append((name, status, detail, list(self.notes), time.time() - t))
        print(f"[{status}] {name} ({time.time() - t:.1f} s) {detail}", flush=True)
        for n in self.notes:
            print(f"    {n}", flush=True)

    def run_all(self):
        self.prepare()
        steps = [("1 start with a tree", self.step_start), ("2 add a folder (Ctrl+D)", self.step_add_folder),
                 ("3 columns Artist, Width, MD5", self.step_columns), ("4 sort and filter", self.step_sort_filter),
                 ("5 exports and print", self.step_exports),
                 ("6 language German, Arabic, back", self.step_language),
                 ("7 settings profile", self.step_profile), ("8 exit", self.step_exit)]
        for name, fn in steps:
            if self.only and name[0] not in self.only:
                continue
            self.step(name, fn, needs_window=fn != self.step_start)
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        failed = [r for r in self.results if r[1] == "FAILED"]
        print(f"journey: {len(self.results) - len(failed)} of {len(self.results)} steps ok; "
              f"shots in {self.shots}")
        return 1 if failed else 0


READING_STRIP = "File Information is being read out"
SETTINGS_MENU = ["Settings", "Einstellungen", "الإعدادات"]
LANGUAGE_ENTRY = ["Language Settings", "Spracheinstellungen", "إعدادات اللغة"]
SAVE_ENTRY = ["Save or Load Settings..."]
# The save dialog (the program's file dialog) is known by its file-name field.
SAVE_DIALOG_FIELD = ["File name:"]

TXT = "Text File (TXT)"
CSV = "Comma Separated Values (CSV)"
HTML = "Web Page (HTML)"
XLSX = "Excel Spreadsheet (XLSX)"
ODS = "Open Document Spreadsheet (ODS)"
PNG = "Image (PNG)"
CAPTIONS_OF_FORMATS = [TXT, CSV, HTML, XLSX, ODS, PNG, "Image (JPG)", "Image (BMP)",
                       "Data Interchange Format (DIF)", "Print"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--grab", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--steps", help="only these step numbers, e.g. 1,2,8 (while mending a step)")
    ap.add_argument("--sanitized", action="store_true", help="the program is a sanitizer build")
    args = ap.parse_args()
    global TIME_FACTOR
    try:
        TIME_FACTOR = max(float(os.environ.get("QB_TEST_TIME_FACTOR", "1")), 0.01)
    except ValueError:
        TIME_FACTOR = 1.0
    if args.sanitized:
        TIME_FACTOR *= 3
    if not os.environ.get("JOURNEY_ON_XVFB"):
        os.makedirs(args.out, exist_ok=True)
        env = dict(os.environ, JOURNEY_ON_XVFB="1")
        runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "xvfb_run.sh")
        cmd = ["sh", runner, "-s", f"-screen 0 {SCREEN}", sys.executable, os.path.abspath(__file__),
               "--program", args.program, "--grab", args.grab, "--out", args.out]
        if args.steps:
            cmd += ["--steps", args.steps]
        if args.sanitized:
            cmd.append("--sanitized")
        return subprocess.run(cmd, env=env).returncode
    return Journey(args).run_all()


if __name__ == "__main__":
    sys.exit(main())
