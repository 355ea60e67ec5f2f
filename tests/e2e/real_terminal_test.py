#!/usr/bin/env python3
"""The interactive program in real terminal emulators under a private X server.

Starts Xvfb and a terminal emulator from Debian's packages, drives the program
with xdotool and reads the screen with ImageMagick: opens a saved design,
calculates, views the pattern and compares the picture pixel for pixel with
`perfograph view --png` of the same job; makes the window 80 x 25 and views
again (the whole picture must fit the window); opens the Files menu with Alt+F;
exits and checks that the terminal's modes are as they were before.

usage: real_terminal_test.py TERMINAL PROGRAM EXAMPLE_PFG
TERMINAL is "xterm" (xterm as a VT340, with sixel graphics) or "kitty" (kitty
graphics). Exit status 0 passed, 1 failed, 77 skipped (a tool is missing or the
terminal cannot start here; the reason is printed).

Nothing here depends on how fast the machine is: every step waits for what it
needs to see (a screen state, a file) with a generous limit that only a fault
reaches.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LIMIT = 60.0  # seconds a step may wait for its screen state: only a fault takes this long

# The picture's palette (the VGA 16-colour palette): colour 8 draws the
# tubesheet and the outer tube limit, the outermost circle of every layout.
TUBESHEET_RGB = (0x55, 0x55, 0x55)
BLACK = (0, 0, 0)

# The terminal modes compared before and after the run (DECRQM private modes):
# cursor shown, mouse reporting, alternate screen, eight-bit meta, meta sends Esc.
MODES = [25, 1000, 1002, 1003, 1006, 1034, 1036, 1049]


def greyish(rgb):
    """The menu bar's and a pull-down's light grey, in whatever shade the
    terminal's palette gives colour 7."""
    return rgb is not None and max(rgb) - min(rgb) <= 8 and min(rgb) >= 0x90


class Skip(Exception):
    pass


def need(tool):
    path = shutil.which(tool)
    if not path:
        raise Skip(f"{tool} is not installed (it is in the test group of scripts/packages.txt)")
    return path


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def wait_for(what, test, limit=LIMIT):
    end = time.monotonic() + limit
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


class Screen:
    """The X server's root window as RGB pixels."""

    def __init__(self, env):
        self.env = env

    def grab(self):
        out = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return Pixels(out, 1280, 1024) if len(out) == 1280 * 1024 * 3 else None

    def png(self, path):
        subprocess.run(["import", "-silent", "-window", "root", path], env=self.env, check=True)


class Pixels:
    def __init__(self, data, width, height):
        self.data, self.width, self.height = data, width, height

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def box_of(self, rgb, x0, y0, x1, y1, tolerance=3):
        """Bounding box (left, top, right, bottom) of the pixels of one colour,
        give or take the terminal's rounding of colour registers."""
        near = range(-tolerance, tolerance + 1)
        targets = {bytes((rgb[0] + a, rgb[1] + b, rgb[2] + c)) for a in near for b in near
                   for c in near if all(0 <= v <= 255 for v in (rgb[0] + a, rgb[1] + b, rgb[2] + c))}
        left = top = None
        right = bottom = -1
        row = self.width * 3
        for y in range(y0, y1):
            line = self.data[y * row + x0 * 3:y * row + x1 * 3]
            hits = [i // 3 for i in range(0, len(line), 3) if line[i:i + 3] in targets]
            if not hits:
                continue
            left = x0 + hits[0] if left is None else min(left, x0 + hits[0])
            right = max(right, x0 + hits[-1])
            top = y if top is None else top
            bottom = y
        return None if left is None else (left, top, right, bottom)


def window_geometry(env, wid):
    out = run(["xwininfo", "-id", wid], env=env).stdout.decode()
    info = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                info[key] = int(line.split(":")[1])
    return (info["Absolute upper-left X"], info["Absolute upper-left Y"], info["Width"], info["Height"])


def start_xvfb(tmp):
    need("Xvfb")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-auth", "/dev/null"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(tmp, "xvfb.log"), "w"))
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as r:
        while not number.endswith(b"\n"):
            chunk = r.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        raise Skip("Xvfb could not start here: " + open(os.path.join(tmp, "xvfb.log")).read()[-300:])
    return xvfb, ":" + number.decode().strip()


PROBE = r'''
import os, re, sys, termios, tty, select
modes = [int(m) for m in sys.argv[2].split(",")]
fd = os.open("/dev/tty", os.O_RDWR)
saved = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(fd, b"".join(b"\x1b[?%d$p" % m for m in modes) + b"\x1b[c")
    answer = b""
    while not re.search(rb"\x1b\[\?[0-9;]*c$", answer):
        r, _, _ = select.select([fd], [], [], 10)
        if not r:
            break
        answer += os.read(fd, 4096)
finally:
    termios.tcsetattr(fd, termios.TCSANOW, saved)
states = {}
for part in answer.split(b"\x1b[?")[1:]:
    if b"$y" in part:
        mode, _, value = part.split(b"$y")[0].partition(b";")
        states[int(mode)] = int(value)
stty = os.popen("stty -g </dev/tty").read().strip()
with open(sys.argv[1], "w") as f:
    f.write(repr((sorted(states.items()), stty)))
'''


def terminal_command(kind, wrapper, tmp):
    if kind == "xterm":
        need("xterm")
        return ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340",
                "-xrm", "XTerm*numColorRegisters: 256", "-geometry", "100x32+0+0",
                "-fa", "DejaVu Sans Mono", "-fs", "11", "-e", "sh", wrapper], {}
    if kind == "kitty":
        need("kitty")
        return ["kitty", "-o", "remember_window_size=no", "-o", "initial_window_width=100c",
                "-o", "initial_window_height=32c", "sh", wrapper], {"LIBGL_ALWAYS_SOFTWARE": "1"}
    raise SystemExit(f"unknown terminal {kind}")


class Session:
    def __init__(self, kind, program, example):
        self.kind, self.program = kind, program
        for tool in ("xdotool", "import", "convert", "compare", "xwininfo"):
            need(tool)
        self.tmp = tempfile.mkdtemp(prefix="perfo-realterm-")
        self.job = os.path.join(self.tmp, "JOB.PFG")
        shutil.copyfile(example, self.job)
        # A saved job: what the batch calculation filled in is in the file,
        # so the interactive calculation of it is the same layout again.
        run([program, "calc", "JOB.PFG", "--yes", "--save"], cwd=self.tmp)
        self.xvfb, display = start_xvfb(self.tmp)
        self.env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", HOME=self.tmp,
                        XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                        XDG_RUNTIME_DIR=self.tmp)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.screen = Screen(self.env)
        with open(os.path.join(self.tmp, "probe.py"), "w") as f:
            f.write(PROBE)
        wrapper = os.path.join(self.tmp, "run.sh")
        modes = ",".join(map(str, MODES))
        with open(wrapper, "w") as f:
            f.write(f'''cd "{self.tmp}"
/usr/bin/python3 probe.py before {modes}
"{program}" 2>program.err
echo $? >exit-code
/usr/bin/python3 probe.py after {modes}
touch finished
''')
        args, extra = terminal_command(kind, wrapper, self.tmp)
        self.env.update(extra)
        self.term = subprocess.Popen(args, cwd=self.tmp, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.tmp, "terminal.log"), "w"))
        try:
            self.wid = wait_for("the terminal's window", self.find_window, limit=30)
        except AssertionError:
            log = open(os.path.join(self.tmp, "terminal.log")).read()[-400:]
            raise Skip(f"{kind} did not open a window here: {log}")
        self.key()  # the focus first
        self.geometry()

    def find_window(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.term.pid)],
                           env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ids = r.stdout.split()
        if not ids:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            ids = r.stdout.split()
        return ids[-1].decode() if ids else None

    def geometry(self):
        self.x, self.y, self.width, self.height = window_geometry(self.env, self.wid)
        return self.x, self.y, self.width, self.height

    def key(self, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], env=self.env,
                       stderr=subprocess.DEVNULL)
        if keys:
            subprocess.run(["xdotool", "key", "--delay", "40", *keys], env=self.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", text], env=self.env, check=True)

    def cell(self, pixels, row, column, cols, rows, inset=(0, 0)):
        """The colour at the middle of a text cell (1-based row and column)."""
        cw = (self.width - 2 * inset[0]) / cols
        ch = (self.height - 2 * inset[1]) / rows
        x = int(self.x + inset[0] + (column - 0.5) * cw)
        y = int(self.y + inset[1] + (row - 0.5) * ch)
        return pixels.at(x, y)

    def close(self):
        for p in (self.term, self.xvfb):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


def picture_difference(shot_png, view_png, left, top):
    crop = shot_png + ".crop.png"
    run(["convert", shot_png, "-crop", f"640x480+{left}+{top}", "+repage", crop])
    r = subprocess.run(["compare", "-fuzz", "3%", "-metric", "AE", crop, view_png, "null:"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        return int(float(r.stderr.split()[0]))
    except (IndexError, ValueError):
        return 640 * 480


def check(kind, program, example):
    program, example = os.path.abspath(program), os.path.abspath(example)
    s = Session(kind, program, example)
    failures = []
    try:
        # The terminal's text area starts a few pixels inside the window;
        # pictures are drawn from its first pixel.
        inset = (2, 2) if kind == "xterm" else (0, 0)
        origin = 3 if kind == "xterm" else 0
        cols, rows = 100, 32
        wait_for("the menu bar", lambda: (p := s.screen.grab()) and
                 greyish(s.cell(p, 1, 78, cols, rows, inset)))

        # Get Input Data: the file selector's name field, then Calculate Pattern.
        s.key("F10", "g")
        time.sleep(0.2)
        s.type("JOB.PFG")
        s.key("Return")
        s.key("F10", "Right", "c")
        layout = os.path.join(s.tmp, "PERFOGRA.TMP")
        wait_for("the calculated layout",
                 lambda: os.path.exists(layout) and b"OTL" in open(layout, "rb").read()[-200:])
        s.key("Return")  # the results window's Ok

        view_png = os.path.join(s.tmp, "view.png")
        run([program, "view", "--png", view_png, "JOB.PFG"], cwd=s.tmp)

        # View Pattern: the 640 x 480 picture, 1:1 at the text area's corner.
        s.key("F10", "Right", "v")
        shot = os.path.join(s.tmp, "view-shot.png")
        left, top = s.x + origin, s.y + origin
        def matches():
            s.screen.png(shot)
            for dx, dy in ((0, 0), (-1, -1), (1, 1), (-1, 0), (0, -1), (1, 0), (0, 1)):
                if picture_difference(shot, view_png, left + dx, top + dy) <= 64:
                    return True
            return False
        try:
            wait_for("the picture to match view --png", matches, limit=30)
        except AssertionError as e:
            failures.append(f"{e} (see {shot})")
        # The graphics screen is black around the picture, also on a
        # terminal with a light default background.
        p = s.screen.grab()
        around = p.at(s.x + s.width - 20, s.y + s.height // 2)
        if around != BLACK:
            failures.append(f"the view's screen around the picture is {around}, not black")
        s.key("space")  # leaves the view
        wait_for("the text screen after the view", lambda: (p := s.screen.grab()) and
                 greyish(s.cell(p, 1, 78, cols, rows, inset)))

        # An 80 x 25 window: the picture is drawn to fit it, whole.
        cw, ch = (s.width - 2 * inset[0]) / 100, (s.height - 2 * inset[1]) / 32
        size = (int(80.5 * cw) + 2 * inset[0], int(25.5 * ch) + 2 * inset[1])
        subprocess.run(["xdotool", "windowsize", s.wid, *map(str, size)], env=s.env)
        cols, rows = 80, 25
        wait_for("the window to become 80 x 25", lambda: s.geometry()[2] < 100 * 8)
        time.sleep(0.5)
        s.key("F10", "Right", "v")
        # The tubesheet circle's shape at 1:1 (the mode's circle aspect makes
        # it a little wider than tall); a picture cut at an edge has another.
        ref = Pixels(run(["convert", view_png, "-depth", "8", "rgb:-"]).stdout, 640, 480)
        rl, rt, rr, rb = ref.box_of(TUBESHEET_RGB, 0, 0, 500, 480)
        shape = (rb - rt + 1) / (rr - rl + 1)
        def whole_circle():
            p = s.screen.grab()
            # The drawing lies left of the design-data panel (column 65 of 80).
            box = p and p.box_of(TUBESHEET_RGB, s.x, s.y, s.x + int(s.width * 0.75),
                                 min(p.height, s.y + s.height))
            if not box:
                return None
            w, h = box[2] - box[0] + 1, box[3] - box[1] + 1
            return box if w > 100 and abs(h - w * shape) <= max(4, w * 0.02) else None
        try:
            box = wait_for("the whole tubesheet circle inside the 80 x 25 window", whole_circle,
                           limit=30)
            if box[3] >= s.y + s.height or box[2] >= s.x + s.width:
                failures.append(f"the picture {box} runs past the window {s.geometry()}")
        except AssertionError as e:
            s.screen.png(os.path.join(s.tmp, "small-shot.png"))
            failures.append(str(e))
        s.key("space")
        wait_for("the text screen after the second view", lambda: (p := s.screen.grab()) and
                 greyish(s.cell(p, 1, 78, cols, rows, inset)))

        # Alt+F opens the Files menu: its grey pull-down covers the blue page
        # (the cell right of "Erase Input File").
        s.key("alt+f")
        try:
            wait_for("the Files menu after Alt+F", lambda: (p := s.screen.grab()) and
                     greyish(s.cell(p, 6, 21, cols, rows, inset)), limit=10)
            s.key("Escape")
        except AssertionError as e:
            failures.append(str(e))
            s.key("Escape")

        # Files / Exit, then the terminal's modes are as before the run.
        s.key("F10", "x")
        wait_for("the program's end", lambda: os.path.exists(os.path.join(s.tmp, "finished")))
        code = open(os.path.join(s.tmp, "exit-code")).read().strip()
        if code != "0":
            failures.append(f"the program exited with {code}: "
                            + open(os.path.join(s.tmp, "program.err")).read()[-300:])
        before = eval(open(os.path.join(s.tmp, "before")).read())
        after = eval(open(os.path.join(s.tmp, "after")).read())
        if before != after:
            failures.append(f"terminal modes before {before} and after {after} differ")
    finally:
        s.close()
    if failures:
        print(f"{kind}: FAILED (files in {s.tmp})")
        for f in failures:
            print("  " + f)
        return 1
    shutil.rmtree(s.tmp, ignore_errors=True)
    print(f"{kind}: picture matched view --png, fits an 80 x 25 window, Alt+F opened the Files "
          f"menu, modes restored")
    return 0


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    try:
        return check(*argv)
    except Skip as e:
        print(f"skipped: {e}")
        return SKIP


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
